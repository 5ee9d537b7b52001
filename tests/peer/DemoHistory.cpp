/*
 * Writes the demo's past talks into the archive service and keeps the list of last conversations
 * in step with it. Two seeding methods build whole histories relative to a given time, one small
 * and varied, the other of any size, and hand each service finished lists. Later texts, from a
 * contact or a conference, go through one shared method that appends to the archive and then moves
 * the conversation's time. Contents depend only on positions and the given time, so the same input
 * gives the same talks.
 */
#include "tests/peer/DemoHistory.h"

#include "tests/peer/ArchiveService.h"
#include "tests/peer/LastConversationsService.h"

#include <QStringList>

#include <algorithm>

namespace peer {

namespace {

// What the demo people said, by turns (the account's lines at odd places).
const QStringList kLines = {
    QStringLiteral("Cześć! Jak się masz?"),
    QStringLiteral("Dobrze, dzięki. A Ty?"),
    QStringLiteral("Też dobrze. Widzimy się w sobotę?"),
    QStringLiteral("Jasne, o której?"),
    QStringLiteral("Może o 18:00 pod kinem?"),
    QStringLiteral("Pasuje, do zobaczenia :)"),
    QStringLiteral("Wysłałam Ci zdjęcia z wycieczki."),
    QStringLiteral("Super, zaraz zobaczę."),
    QStringLiteral("Pamiętasz, jak się nazywała ta kawiarnia?"),
    QStringLiteral("Chyba „Pod Zegarem”."),
    QStringLiteral("Dzięki! Miłego wieczoru."),
    QStringLiteral("Nawzajem!"),
};

constexpr qint64 kDay = 24 * 3600;

} // namespace

DemoHistory::DemoHistory(ArchiveService& archive, LastConversationsService& conversations, QString ownNumber)
    : archive_(archive), conversations_(conversations), own_(std::move(ownNumber))
{
}

// Spreads the texts evenly over the contacts, one minute apart, with the account and the contact
// speaking by turns. No contacts or no texts leaves both services untouched.
void DemoHistory::seedAtScale(const QList<std::int32_t>& contacts, int texts, qint64 now)
{
    if (contacts.isEmpty() || texts <= 0)
        return;
    QList<LastConversationsService::Entry> entries;
    for (qsizetype c = 0; c < contacts.size(); ++c) {
        const QString contact = QString::number(contacts.at(c));
        // The remainder goes one each to the first contacts: 10 texts over 3 contacts give 4, 3
        // and 3. With fewer texts than contacts the last ones get none and are skipped.
        const int count = texts / int(contacts.size()) + (c < texts % contacts.size() ? 1 : 0);
        if (count == 0)
            continue;
        archive_.addInterlocutor(contact, 1);
        QList<ArchiveService::ArchivedMessage> history;
        history.reserve(count);
        // Counts back so that the last text falls a day and a minute before now, whatever the
        // count. Each further contact is a second older, which gives the list a definite order.
        qint64 time = now - kDay - qint64(count) * 60 - c;
        quint64 conversation = 0;
        for (int i = 0; i < count; ++i) {
            // A new conversation starts every 20 texts, so 45 texts make conversations of 20, 20
            // and 5. The preview uses the same index as the text below, so it matches the
            // conversation's first line.
            if (i % 20 == 0) {
                conversation = nextConversation_++;
                archive_.setContentPreview(conversation, kLines.at(int((c + i) % kLines.size())));
            }
            ArchiveService::ArchivedMessage m;
            m.id = nextMessageId();
            m.conversation = conversation;
            m.sentTime = time;
            m.senderId = i % 2 ? own_ : contact;
            m.content = kLines.at(int((c + i) % kLines.size()));
            history << m;
            time += 60;
        }
        entries.append({1, contact, history.last().sentTime});
        archive_.setHistory(contact, history);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.lastMessageTime > b.lastMessageTime; });
    conversations_.setConversations(entries);
}

void DemoHistory::seed(const QList<std::int32_t>& contacts, qint64 now)
{
    struct Last {
        int type;
        QString id;
        qint64 time;
    };
    // Gathered over contacts and the conference together, since they can only be sorted once all
    // the histories are made.
    QList<Last> lasts;
    for (qsizetype c = 0; c < contacts.size(); ++c) {
        const QString contact = QString::number(contacts.at(c));
        archive_.addInterlocutor(contact, 1);
        QList<ArchiveService::ArchivedMessage> history;
        // One conversation every few days over about three weeks, the newest a day or more ago.
        for (qint64 daysAgo = 21 - (c % 4); daysAgo >= 1 + (c % 3); daysAgo -= 3 + (c % 3)) {
            // The first contact gets conversations 21, 18, 15, 12, 9, 6 and 3 days ago; the second
            // 20, 16, 12, 8 and 4; the third 19, 14, 9 and 4.
            const quint64 conversation = nextConversation_++;
            // Shifts the hour by contact: 0, 4 and 8 hours for the first three, never more than
            // 10. The newest talk is at least a day back, so it still ends before now.
            qint64 time = now - daysAgo * kDay + (c * 37 % 11) * 3600;
            // Between 4 and 8 texts, so the file at index 2 below fits in any conversation. For
            // the first contact 21 days ago, 21 % 5 = 1 gives 5 texts.
            const int count = 4 + int((daysAgo + c) % 5);
            for (int i = 0; i < count; ++i) {
                ArchiveService::ArchivedMessage m;
                m.id = nextMessageId();
                m.conversation = conversation;
                m.sentTime = time;
                m.senderId = i % 2 ? own_ : contact;
                m.content = kLines.at(int((daysAgo + c + i) % kLines.size()));
                // Holds for the second contact's conversations 20, 16 and 12 days ago. Index 2 is
                // even, so the contact is the sender.
                if (c == 1 && i == 2 && daysAgo > 10) {
                    // A file sent through the e-disc, shown as its link: one the demo e-disc
                    // holds, so that a tap on it opens it.
                    m.messageType = 6;
                    m.content.clear();
                    m.fileName = QStringLiteral("plan.txt");
                    // The byte size of the plan.txt that DemoEdisc stores: 32 characters, of which
                    // ł and ś take two bytes each in UTF-8. A change to that text must be made
                    // here too.
                    m.fileSize = 34;
                    m.fileUrl = QStringLiteral("drive://me/file/user/Dokumenty/plan.txt");
                    // The archive keeps the file as the message's attachment too: the client
                    // draws the file where the message's link and the attachment's agree.
                    archive_.setConversationAttachments(conversation, {{m.id, m.fileUrl, m.fileName, m.fileSize}});
                }
                if (c == 2 && i == 0)
                    m.messageType = 3; // a text that came from a phone
                history << m;
                // The gaps vary but stay positive, so times rise within a conversation: 60 s after
                // the first text, 113 s after the second.
                time += 60 + (i * 53 % 240);
            }
            // What the conversation began with, as the archive names its conversations (a
            // file has no text to show).
            const auto firstText = std::find_if(history.cend() - count, history.cend(),
                                                [](const ArchiveService::ArchivedMessage& m) { return !m.content.isEmpty(); });
            // The search starts count texts from the end, because history already holds this
            // contact's earlier conversations.
            if (firstText != history.cend())
                archive_.setContentPreview(conversation, firstText->content);
        }
        if (history.isEmpty())
            continue;
        lasts.append({1, contact, history.last().sentTime});
        archive_.setHistory(contact, history);
    }

    // The members are the contacts at positions 1 and 2, hence at least three contacts.
    if (contacts.size() >= 3) {
        // A conference of the account and two contacts, a week ago.
        const QString first = QString::number(contacts.at(1));
        const QString second = QString::number(contacts.at(2));
        archive_.addInterlocutor(kConferenceId, 2, QStringList{own_, first, second}.join(QLatin1Char(',')));
        QList<ArchiveService::ArchivedMessage> history;
        const quint64 conversation = nextConversation_++;
        qint64 time = now - 7 * kDay;
        const QStringList lines = {QStringLiteral("Kto idzie w piątek na kręgle?"), QStringLiteral("Ja!"),
                                   QStringLiteral("Ja też, rezerwuję tor."), QStringLiteral("To do piątku!")};
        const QStringList senders = {first, own_, second, first};
        for (qsizetype i = 0; i < lines.size(); ++i) {
            ArchiveService::ArchivedMessage m;
            m.id = nextMessageId();
            m.conversation = conversation;
            // Adds before assigning, so the texts fall 2, 4, 6 and 8 minutes after the start.
            m.sentTime = time += 120;
            m.senderId = senders.at(i);
            m.senderType = senders.at(i) == own_ ? 1 : 2;
            m.content = lines.at(i);
            history << m;
        }
        archive_.setContentPreview(conversation, lines.first());
        archive_.setHistory(kConferenceId, history);
        lasts.append({2, kConferenceId, history.last().sentTime});
    }

    // Newest first, as the list is handed over whole; equal times keep the order in which they
    // were added.
    std::stable_sort(lasts.begin(), lasts.end(), [](const Last& a, const Last& b) { return a.time > b.time; });
    QList<LastConversationsService::Entry> entries;
    for (const Last& last : lasts)
        entries.append({last.type, last.id, last.time});
    conversations_.setConversations(entries);
}

void DemoHistory::addText(std::int32_t contact, const QString& senderId, const QString& text, qint64 time,
                          quint64 messageId, quint64 conversation, const QStringList& links)
{
    // Ids come from the caller here, while the seeding methods draw their own. A contact has no
    // participant list, so that argument is empty.
    append(1, QString::number(contact), QString(), senderId, text, time, messageId, conversation);
    // Links are attached after the text is in the archive, tied to it by the message id, with no
    // file name and a size of 0.
    for (const QString& link : links)
        archive_.addConversationAttachment(conversation, {messageId, link, QString(), 0});
}

void DemoHistory::addConferenceText(const QString& conferenceId, const QString& participants, const QString& senderId,
                                    const QString& text, qint64 time, quint64 messageId, quint64 conversation)
{
    append(2, conferenceId, participants, senderId, text, time, messageId, conversation);
}

void DemoHistory::append(int type, const QString& id, const QString& participants, const QString& senderId,
                         const QString& text, qint64 time, quint64 messageId, quint64 conversation)
{
    ArchiveService::ArchivedMessage m;
    m.id = messageId;
    m.conversation = conversation;
    m.sentTime = time;
    m.senderId = senderId;
    // In a conference, the account's own texts are told from its members' ones.
    m.senderType = type == 2 && senderId != own_ ? 2 : 1;
    m.content = text;
    // Called for every text, so the first one from somebody not seeded has an entry before its
    // history is appended to.
    archive_.addInterlocutor(id, type, participants);
    // Only a conversation without a preview gets one, so it keeps showing its opening text and not
    // the latest.
    if (!archive_.hasContentPreview(conversation))
        archive_.setContentPreview(conversation, text);
    archive_.appendToHistory(id, m);
    // Keeps the last conversations in step with the archive; without it a new text would be stored
    // but the talk would keep its old time in the list.
    conversations_.touch(type, id, time);
}

} // namespace peer
