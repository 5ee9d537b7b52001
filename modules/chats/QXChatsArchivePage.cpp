/*
 * Turns one answer of the archive into entries ordered oldest first and pairs the chat's
 * unconfirmed texts with them. The constructor fills the entries and the set of their ids
 * together, and the matching and the time check both rely on that order and on each id occurring
 * once. Matching changes the message objects in place and reports which it changed; saving is left
 * to the caller.
 */
#include "modules/chats/QXChatsArchivePage.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// An archive id (hexadecimal) as the store writes ids: unsigned decimal; none when it is not one.
std::optional<QString> decimalOfHex(const QVariant& value)
{
    // Base 16 parsing makes "1F" and "001f" both "31", so ids compare equal however they were
    // padded or cased. Text that is not hexadecimal, or exceeds 64 bits, gives none.
    bool ok = false;
    const quint64 number = value.toString().trimmed().toULongLong(&ok, 16);
    return ok ? std::optional<QString>(QString::number(number)) : std::nullopt;
}

} // namespace

QXChatsArchivePage::Interlocutor QXChatsArchivePage::interlocutorOfChat(const QXChatsChat& chat)
{
    // A conference id wins even when the chat also lists interlocutors; otherwise the first one
    // with a number is used.
    if (!chat.conferenceId().isEmpty())
        return {chat.conferenceId(), 2};
    for (const auto& person : chat.interlocutors()) {
        const auto qx = std::dynamic_pointer_cast<QXChatsQXInterlocutor>(person);
        if (qx && qx->qxNumber())
            return {QString::number(*qx->qxNumber()), 1};
    }
    return {};
}

QXChatsArchivePage::QXChatsArchivePage(const QVariantList& answer)
{
    // An answer with fewer than two elements reads as empty lists here, so it makes an empty page.
    const QVariantList fetched = answer.value(0).toList();
    const QVariantList attachments = answer.value(1).toList();
    // Walking backwards puts the answer's last element first, which spansTimeOf needs to find the
    // oldest entry at the front.
    for (auto value = fetched.crbegin(); value != fetched.crend(); ++value) {
        const QVariantMap entry = value->toMap();
        const auto id = decimalOfHex(entry.value(QStringLiteral("qxMessageID")));
        if (!id || ids_.contains(*id))
            continue;
        ids_.insert(*id);
        QVariantList own;
        for (const QVariant& attachment : attachments) {
            const QVariantMap map = attachment.toMap();
            // Both ids are compared as the archive wrote them; only the stored attachment gets the
            // converted number.
            if (map.value(QStringLiteral("qxMessageID")) == entry.value(QStringLiteral("qxMessageID")))
                own << QXChatsMessage::attachment(map.value(QStringLiteral("content")).toString(), id->toULongLong());
        }
        const qint64 sent = entry.value(QStringLiteral("sentTime")).toLongLong();
        entries_.push_back({*id, decimalOfHex(entry.value(QStringLiteral("conversationID"))).value_or(QStringLiteral("0")),
                            QDateTime::fromSecsSinceEpoch(sent, Qt::UTC), entry, own});
    }
}

QString QXChatsArchivePage::bodyOfEntry(const QVariantMap& entry)
{
    return entry.value(QStringLiteral("content")).toString().replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

qint64 QXChatsArchivePage::senderOfEntry(const QVariantMap& entry)
{
    return entry.value(QStringLiteral("senderID")).toString().toLongLong();
}

QSet<const QXChatsMessage*> QXChatsArchivePage::settleOwnTexts(QXChatsChat& chat, qint64 ownNumber,
                                                              double serverTimeInterval) const
{
    // A message whose id is on the page is already held, acknowledged or not, so it is no
    // candidate and its entry is skipped below.
    QSet<QString> held;
    std::vector<std::shared_ptr<QXChatsMessage>> unconfirmed;
    for (const auto& message : chat.messages()) {
        if (const QString id = message->messageId(); !id.isEmpty() && ids_.contains(id))
            held.insert(id);
        else if (!message->acked())
            unconfirmed.push_back(message);
    }
    // Sorted so that equal texts pair off in sequence: with "hi" waiting at orders 4 and 7 and two
    // matching entries, the older entry takes 4 and the newer takes 7.
    std::sort(unconfirmed.begin(), unconfirmed.end(), [](const auto& a, const auto& b) { return a->order() < b->order(); });
    QSet<const QXChatsMessage*> settled;
    for (const Entry& item : entries_) {
        if (held.contains(item.id))
            continue;
        const qint64 sender = senderOfEntry(item.entry);
        const QString body = bodyOfEntry(item.entry);
        const auto local = std::find_if(unconfirmed.begin(), unconfirmed.end(), [&](const auto& candidate) {
            return !settled.contains(candidate.get()) && candidate->mayBeServerCopy(ownNumber, sender, body, item.sent, serverTimeInterval);
        });
        if (local == unconfirmed.end())
            continue;
        settled.insert(local->get());
        (*local)->takeServerCopy(item.id, item.conversation, item.sent, item.attachments);
    }
    return settled;
}

bool QXChatsArchivePage::spansTimeOf(const QXChatsMessage& text, double serverTimeInterval) const
{
    // Also keeps an empty page from reaching front() below.
    if (entries_.size() < std::size_t(kPageSize))
        return true;
    const QDateTime onServer = text.timestampOnServerClock(serverTimeInterval);
    // The earlier of the two clock readings is the stricter test; without a valid server time the
    // text's own timestamp stands alone.
    const QDateTime earliest = std::min(text.timestamp(), onServer.isValid() ? onServer : text.timestamp());
    const QDateTime oldest = entries_.front().sent;
    return earliest.isValid() && oldest.isValid()
           && oldest.secsTo(earliest) >= QXChatsMessage::kCopyEarlierAllowanceSeconds;
}
