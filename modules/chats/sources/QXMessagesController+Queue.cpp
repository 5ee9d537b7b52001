// The messages the root store queued for the profile, moved into its chats once, when the
// messages controller is made.
#include "modules/chats/messages/QXMessagesController.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsHTMLMessage.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXChatsRichTextMessage.h"
#include "modules/chats/QXConference.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXMessageModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Clock.h"
#include "platform/store/Context.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

using Record = std::shared_ptr<QXMessageModel>;

// The records of one chat in queue order. Key and flag together name the chat, so a conference
// whose id reads "42" stays apart from the person 42.
struct Group {
    QString key;
    bool conference = false;
    std::vector<Record> records;
};

bool isConference(const QXMessageModel& record)
{
    return record.valueForKey(QStringLiteral("isConference")).toBool();
}

bool isOutgoing(const QXMessageModel& record)
{
    return record.valueForKey(QStringLiteral("outgoing")).toBool();
}

// The chat a record belongs under: its conference, or the other party; none when the record
// names none.
QString groupKey(const QXMessageModel& record)
{
    if (isConference(record))
        return record.stringForKey(QStringLiteral("conferenceId"));
    // The other party is the recipient of an outgoing record and the sender of an incoming one, so
    // the user's message from 7 to 42 and the reply from 42 to 7 both get the key "42". A missing
    // or zero number gives the empty key, and handleChangeInMessagesQueue then leaves the record
    // in the queue.
    const QVariant party = isOutgoing(record) ? record.to() : record.from();
    return party.isValid() && !party.isNull() && party.toLongLong() != 0 ? QString::number(party.toLongLong()) : QString();
}

QString giftBody(const QXMessageModel& record)
{
    // An empty text is written as JSON null, not as an empty string.
    const QString plain = record.plainText();
    QJsonObject body{{QStringLiteral("plainText"), plain.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(plain)},
                     {QStringLiteral("imageURL"), record.stringForKey(QStringLiteral("giftImageURL"))},
                     {QStringLiteral("signature"), record.stringForKey(QStringLiteral("giftSignature"))},
                     {QStringLiteral("giftSecret"), QJsonValue::fromVariant(record.valueForKey(QStringLiteral("giftSecret")))}};
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace

// A gift image decides first, then plain text; HTML is used only when there is no plain text. Null
// means that no message was made, and the caller then keeps the queued record.
std::shared_ptr<QXChatsMessage> QXMessagesController::chatMessageWithMessageInterlocutor(
    const QXMessageModel& record, const std::shared_ptr<QXChatsQXInterlocutor>& author)
{
    const auto context = context_.lock();
    if (!context)
        return nullptr;
    std::shared_ptr<QXChatsMessage> message;
    const QString plain = record.plainText();
    const QString html = record.stringForKey(QStringLiteral("htmlText"));
    if (!record.stringForKey(QStringLiteral("giftImageURL")).isEmpty()) {
        message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsRichTextMessage>(*context);
        if (message)
            message->setBody(giftBody(record));
    } else if (!plain.isEmpty() || html.isEmpty()) {
        message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
        // A record with neither text nor HTML still becomes a message, with a single space as its
        // body.
        if (message)
            message->setBody(plain.isEmpty() ? QStringLiteral(" ") : plain);
    } else {
        message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsHTMLMessage>(*context);
        if (message)
            message->setBody(html);
    }
    if (!message)
        return nullptr;
    message->setInterlocutor(author);
    message->setAcked(true);
    message->setWaiting(false);
    message->setRead(isOutgoing(record));
    message->setTimestamp(record.sendTime());
    message->setMessageId(record.stringForKey(QStringLiteral("messageId")));
    message->setConversationId(record.stringForKey(QStringLiteral("conversationId")));
    message->setAttachments(record.valueForKey(QStringLiteral("attachments")).toList());
    return message;
}

// Works in a fixed order: sort the waiting records, group them by chat, get all chats and authors,
// then insert the messages and delete their records, and save last. Without the root context
// nothing happens.
void QXMessagesController::handleChangeInMessagesQueue()
{
    const auto context = context_.lock();
    const auto profile = context ? context->profile() : nullptr;
    const auto model = profile ? profile->model() : nullptr;
    const auto root = model ? model->managedObjectContext() : nullptr;
    if (!root)
        return;
    std::vector<Record> waiting;
    std::vector<Record> held;
    // Records ordered 0 and up are moved now. Negative ones are held back: they stay in the root
    // store and are only renumbered below, and not even that when nothing is waiting.
    for (const auto& record : model->messages()) {
        if (!record)
            continue;
        (record->order().toLongLong() >= 0 ? waiting : held).push_back(record);
    }
    if (waiting.empty())
        return;
    // Grouping keeps this order, so each chat gets its messages by rising order; equal orders keep
    // the model's sequence.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const Record& a, const Record& b) { return a->order().toLongLong() < b->order().toLongLong(); });

    // Records that name no chat stay in the root store as they are: nothing is lost.
    std::vector<Group> groups;
    for (const auto& record : waiting) {
        const QString key = groupKey(*record);
        if (key.isEmpty())
            continue;
        const bool conference = isConference(*record);
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.key == key && g.conference == conference; });
        if (found == groups.end())
            found = groups.insert(groups.end(), Group{key, conference, {}});
        found->records.push_back(record);
    }

    std::map<qint64, std::shared_ptr<QXChatsQXInterlocutor>> interlocutors;
    std::map<qint64, std::shared_ptr<QXChatsChat>> personChats;
    std::map<QString, std::shared_ptr<QXChatsChat>> conferenceChats;
    const auto interlocutorFor = [&](qint64 number) {
        auto& cached = interlocutors[number];
        if (!cached)
            cached = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context);
        return cached;
    };
    // Every chat and author is found or made before the first message is inserted: a look-up
    // in the store writes out the unsaved changes first, so looking up while thousands of new
    // messages wait would write them all again for each group.
    std::vector<std::shared_ptr<QXChatsChat>> chats;
    chats.reserve(groups.size());
    for (const Group& group : groups) {
        std::shared_ptr<QXChatsChat> chat;
        // The records of a group agree on the flag, so the first speaks for all. A key that
        // conferenceForIdString knows makes the group a conference even when its records do not
        // say so; the map keyed by id then lets two such groups share one chat.
        const bool conference = conferenceForIdString(group.key) || group.records.front()->valueForKey(QStringLiteral("isConference")).toBool();
        if (conference) {
            auto& cached = conferenceChats[group.key];
            if (!cached) {
                // An existing conference chat is preferred, and an inactive one is made active
                // again; only when none is found is a new active one asked for.
                cached = QXChatsChat::chatWithConferenceInContext(group.key, *context);
                if (cached && !cached->isActive())
                    cached->moveLatestToActive();
                if (!cached)
                    cached = QXChatsChat::activeChatWithConferenceInContext(group.key, *context);
            }
            chat = cached;
            // Only a chat without members is filled, from the own number and the authors of the
            // records.
            if (chat && chat->interlocutors().empty()) {
                chat->addInterlocutor(interlocutorFor(ownNumber()));
                for (const auto& record : group.records)
                    chat->addInterlocutor(interlocutorFor(record->from().toLongLong()));
            }
        } else {
            const qint64 number = group.key.toLongLong();
            auto& cached = personChats[number];
            if (!cached || !cached->isActive())
                cached = QXChatsChat::activeChatWithInterlocutorsInContext({interlocutorFor(number)}, *context);
            chat = cached;
        }
        // The result is dropped on purpose: this fills the map with the group's authors, so the
        // insert loop below needs no look-up in the store for them.
        if (chat)
            for (const auto& record : group.records)
                interlocutorFor(record->from().toLongLong());
        // A null chat is stored too, so that chats[g] belongs to groups[g]; the records of such a
        // group stay queued.
        chats.push_back(std::move(chat));
    }

    const QDateTime now = fnd::Clock::shared()->now();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        const auto& chat = chats[g];
        if (!chat)
            continue;
        if (!chat->activityTimestamp().isValid())
            chat->setActivityTimestamp(now);
        std::vector<std::shared_ptr<QXChatsMessage>> messages;
        bool allOutgoing = true;
        for (const auto& record : group.records) {
            auto message = chatMessageWithMessageInterlocutor(*record, interlocutorFor(record->from().toLongLong()));
            if (!message)
                continue;
            allOutgoing = allOutgoing && isOutgoing(*record);
            messages.push_back(std::move(message));
            // Deleted only once its message exists, so a record that could not be turned into one
            // stays in the queue.
            root->deleteObject(record);
        }
        chat->appendMessages(messages);
        keepRecentChat(chat);
        // A group of own messages alone gives the user nothing to read; one received message
        // leaves the mark as appendMessages set it.
        if (allOutgoing)
            chat->setHasNewMessages(false);
        chat->setActivityTimestamp(now);
    }

    // The held records are numbered afresh without gaps, nearest to zero first: orders -7, -2 and
    // -5 sort to -2, -5, -7 and become -1, -2, -3.
    std::stable_sort(held.begin(), held.end(),
                     [](const Record& a, const Record& b) { return a->order().toLongLong() > b->order().toLongLong(); });
    qint64 next = -1;
    for (const auto& record : held)
        record->setValueForKey(next--, QStringLiteral("order"));
    // The deletions and new orders sit in the root context and the messages in the profile's, so
    // each needs its own save.
    root->save();
    saveStore();
}
