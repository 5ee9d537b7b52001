/*
 * Implements the stored chat message: its conversions, its ordering, its lookups and its merging
 * with the server's copy. Attachments are converted inside the key-value accessors, so callers see
 * unsigned ids while the store holds signed ones. Changes of the read flag are passed on to the
 * chat, before and after, for its unread count. A message sent from here can be tested against an
 * incoming server copy and then take over that copy's ids, time and attachments; the time
 * comparison depends on whether the message already has a server id.
 */
#include "modules/chats/QXChatsMessage.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsInterlocutor.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXChatsStoreSupport.h"

#include "platform/store/Context.h"
#include "platform/store/Predicate.h"

namespace {

const QString kAttachments = QStringLiteral("attachments");
const QString kRead = QStringLiteral("read");
const QString kChat = QStringLiteral("chat");

// Attachment ids span the whole unsigned 64-bit range; the stored list keeps each as the signed
// number of the same bits, which every stored form carries exactly.
QVariantList attachmentsConverted(const QVariantList& attachments, bool toStored)
{
    QVariantList out;
    out.reserve(attachments.size());
    for (const QVariant& item : attachments) {
        QVariantMap map = item.toMap();
        const auto id = map.constFind(QXChatsMessage::kAttachmentIdKey);
        // An entry without an id, or with a null one, passes through with its other keys
        // unchanged.
        if (id != map.constEnd() && id->isValid() && !id->isNull()) {
            // The bits stay the same in both directions: 18446744073709551615 is stored as -1 and
            // read back as 18446744073709551615.
            if (toStored)
                map.insert(QXChatsMessage::kAttachmentIdKey, qlonglong(id->toULongLong()));
            else
                map.insert(QXChatsMessage::kAttachmentIdKey, qulonglong(id->toLongLong()));
        }
        out.append(map);
    }
    return out;
}

} // namespace

QXChatsMessage::QXChatsMessage()
{
    setNotifiesStoredChanges(true);
}

QVariantMap QXChatsMessage::attachment(const QString& content, std::uint64_t id)
{
    return {{kAttachmentContentKey, content}, {kAttachmentIdKey, qulonglong(id)}};
}

QVariant QXChatsMessage::valueForKey(const QString& key) const
{
    if (key == kAttachments) {
        const QVariant stored = QXProfileManagedObject::valueForKey(key);
        // Null is returned as it is, so that a message with no stored attachments stays distinct
        // from one with an empty list.
        return stored.isNull() ? stored : QVariant(attachmentsConverted(stored.toList(), false));
    }
    return QXProfileManagedObject::valueForKey(key);
}

void QXChatsMessage::setValueForKey(const QVariant& value, const QString& key)
{
    // Null skips the conversion, which would turn it into an empty list.
    if (key == kAttachments && !value.isNull() && value.isValid()) {
        QXProfileManagedObject::setValueForKey(attachmentsConverted(value.toList(), true), key);
        return;
    }
    QXProfileManagedObject::setValueForKey(value, key);
}

std::shared_ptr<QXChatsChat> QXChatsMessage::chat() const
{
    return objectForKeyAs<QXChatsChat>(kChat);
}

void QXChatsMessage::setChat(const std::shared_ptr<QXChatsChat>& chat)
{
    setObjectForKey(chat, kChat);
}

std::shared_ptr<QXChatsInterlocutor> QXChatsMessage::interlocutor() const
{
    return objectForKeyAs<QXChatsInterlocutor>(QStringLiteral("interlocutor"));
}

void QXChatsMessage::setInterlocutor(const std::shared_ptr<QXChatsInterlocutor>& interlocutor)
{
    setObjectForKey(interlocutor, QStringLiteral("interlocutor"));
}

std::weak_ordering QXChatsMessage::compareByTimestamp(const QXChatsMessage& other) const
{
    const QDateTime a = timestamp();
    const QDateTime b = other.timestamp();
    // A message without a valid time sorts before every message with one, and two such messages
    // are equivalent. Without this rule the order would rest on the milliseconds of an invalid
    // date.
    if (!a.isValid() || !b.isValid())
        return a.isValid() ? std::weak_ordering::greater
                           : (b.isValid() ? std::weak_ordering::less : std::weak_ordering::equivalent);
    return a.toMSecsSinceEpoch() <=> b.toMSecsSinceEpoch();
}

std::weak_ordering QXChatsMessage::compareByTimestampDescending(const QXChatsMessage& other) const
{
    // Swapping the operands reverses the whole order, so messages without a valid time come last
    // here.
    return other.compareByTimestamp(*this);
}

// The chat only when it is in memory: a chat nobody loaded keeps no count and has no observers.
std::shared_ptr<QXChatsChat> QXChatsMessage::registeredChat() const
{
    store::Context* context = managedObjectContext();
    // A message outside a context, or one that is still a fault, yields no chat, and the read
    // hooks then do nothing.
    if (!context || isFault())
        return nullptr;
    const store::ObjectID id = objectIDForKey(kChat);
    return id.isNull() ? nullptr : std::dynamic_pointer_cast<QXChatsChat>(context->objectRegisteredForID(id));
}

void QXChatsMessage::storedValueWillChangeForKey(const QString& key)
{
    if (key != kRead)
        return;
    // Must stay paired with the call in storedValueDidChangeForKey(), so that the chat hears of
    // the change on both sides of it.
    if (const auto chat = registeredChat())
        chat->willChangeUnreadMessagesCount();
}

void QXChatsMessage::storedValueDidChangeForKey(const QString& key)
{
    if (key != kRead)
        return;
    if (const auto chat = registeredChat())
        chat->didChangeUnreadMessagesCount();
}

void QXChatsMessage::forceFault()
{
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    // The chat is looked up before the message is refreshed, because registeredChat() gives null
    // once the message is a fault.
    if (const auto chat = registeredChat(); chat && !chat->isFault())
        chat->forceFault();
    context->refreshObjectMergeChanges(shared_from_this(), false);
}

std::vector<std::shared_ptr<QXChatsMessage>> QXChatsMessage::messagesWithTextInContext(const QString& text,
                                                                                       QXContextMutable& context)
{
    auto fetch = qxchats::fetchInContext<QXChatsMessage>(context);
    // An empty list therefore means either that no fetch could be set up or that nothing matched.
    if (!fetch)
        return {};
    // The stars on both sides let the text match anywhere in the body.
    fetch->request.setPredicate(store::like(store::key(QStringLiteral("body")), QLatin1Char('*') + text + QLatin1Char('*')));
    fetch->request.setReturnsObjectsAsFaults(false);
    fetch->request.setRelationshipKeyPathsForPrefetching({QStringLiteral("interlocutor")});
    return fetch->objects<QXChatsMessage>(QStringLiteral("Fetching message with  text."));
}

std::shared_ptr<QXChatsMessage> QXChatsMessage::messageForMidInContext(const QString& mid, QXContextMutable& context)
{
    auto fetch = qxchats::fetchInContext<QXChatsMessage>(context);
    if (!fetch)
        return nullptr;
    fetch->request.setPredicate(store::key(QStringLiteral("messageId")) == mid);
    // One match is enough; if several messages share the id, the first one the fetch yields is
    // returned.
    fetch->request.setFetchLimit(1);
    fetch->request.setReturnsObjectsAsFaults(false);
    fetch->request.setRelationshipKeyPathsForPrefetching({QStringLiteral("interlocutor")});
    const auto found = fetch->objects<QXChatsMessage>(QStringLiteral("Fetching message for id."));
    return found.empty() ? nullptr : found.front();
}

std::vector<std::shared_ptr<QXChatsMessage>> QXChatsMessage::waitingMessagesInContext(QXContextMutable& context)
{
    auto fetch = qxchats::fetchInContext<QXChatsMessage>(context);
    if (!fetch)
        return {};
    // Messages of all chats in the context are searched, not those of one chat.
    fetch->request.setPredicate(store::key(QStringLiteral("waiting")) == true);
    fetch->request.setReturnsObjectsAsFaults(false);
    return fetch->objects<QXChatsMessage>(QStringLiteral("Fetching waiting messages failed."));
}

void QXChatsMessage::takeServerCopy(const QString& messageId, const QString& conversationId, const QDateTime& serverTime,
                                    const QVariantList& attachments)
{
    // Once acked, the message is refused by mayBeServerCopy(), so a second copy with the same text
    // cannot be matched to it.
    setAcked(true);
    setWaiting(false);
    setMessageId(messageId);
    setConversationId(conversationId);
    // The server's list replaces the local one as a whole, even when it is empty.
    setAttachments(attachments);
    // Without a valid server time the message keeps its own. An equal time is not written again,
    // which spares a needless change to the record.
    if (serverTime.isValid() && serverTime != timestamp())
        setTimestamp(serverTime);
}

bool QXChatsMessage::mayBeServerCopy(qint64 ownNumber, qint64 sender, const QString& body, const QDateTime& serverTime,
                                     double serverTimeInterval) const
{
    // The server may hold a text a while before it takes it in.
    constexpr qint64 kLaterWindowSeconds = 3600;
    // Cheap tests come first. An own number of 0 means no known account, and without that test it
    // would match a sender of 0.
    if (acked() || sender != ownNumber || ownNumber == 0 || body != this->body() || !serverTime.isValid())
        return false;
    const auto author = std::dynamic_pointer_cast<QXChatsQXInterlocutor>(interlocutor());
    // The stored author must be the own number as well, so a partner's message with the same text
    // is not taken for ours. An author without a number compares unequal.
    if (!author || author->qxNumber() != std::optional<qint64>(ownNumber))
        return false;
    // The time read both ways, the device's and the server's by the measured offset: the
    // offset itself may be off (measured against another clock, or not yet at all).
    const auto within = [&](const QDateTime& sent) {
        // Positive when the server's time is later: sent at 12:00:00 and taken in at 12:59:00
        // gives 3540, which fits, while 13:01:00 gives 3660, which does not. secsTo() returns 0
        // for an invalid date, so the validity test is needed to keep an untimed message from
        // matching.
        const qint64 after = sent.secsTo(serverTime);
        return sent.isValid() && after >= -kCopyEarlierAllowanceSeconds && after <= kLaterWindowSeconds;
    };
    return within(timestamp()) || within(timestampOnServerClock(serverTimeInterval));
}

bool QXChatsMessage::hasMessageForMidFromInterlocutorInContext(const QString& mid,
                                                               const std::shared_ptr<QXChatsInterlocutor>& interlocutor,
                                                               QXContextMutable& context)
{
    if (!interlocutor)
        return false;
    auto fetch = qxchats::fetchInContext<QXChatsMessage>(context);
    if (!fetch)
        return false;
    // Both conditions must hold: the same id from another interlocutor does not count.
    fetch->request.setPredicate(store::key(QStringLiteral("messageId")) == mid
                                && store::key(QStringLiteral("interlocutor")) == interlocutor);
    fetch->request.setFetchLimit(1);
    return !fetch->objects<QXChatsMessage>(QStringLiteral("Fetching message for id and sender.")).empty();
}

bool QXChatsMessage::hasArchiveIds() const
{
    const QString id = messageId();
    const QString conversation = conversationId();
    // "0" is the text qxChatsIdText() gives for an id of 0 and counts as no id. Both ids must be
    // real.
    return !id.isEmpty() && !conversation.isEmpty() && id != QStringLiteral("0") && conversation != QStringLiteral("0");
}

bool QXChatsMessage::isStampedHere() const
{
    // A message without a real id has not taken a server copy, so its time is treated as read from
    // the device's clock.
    const QString id = messageId();
    return id.isEmpty() || id == QStringLiteral("0");
}

QDateTime QXChatsMessage::timestampOnServerClock(double serverTimeInterval) const
{
    const QDateTime time = timestamp();
    // A message with a server id already carries its final time; adding the offset would shift it
    // a second time.
    if (!time.isValid() || !isStampedHere())
        return time;
    // The interval is in seconds and is added: 1.5 moves the time 1500 milliseconds later, and a
    // negative interval moves it earlier.
    return time.addMSecs(qRound64(serverTimeInterval * 1000.0));
}
