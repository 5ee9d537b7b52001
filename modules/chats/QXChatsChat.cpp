#include "modules/chats/QXChatsChat.h"

#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXChatsStoreSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/store/Context.h"
#include "platform/store/Predicate.h"

#include <any>

namespace {

const QString kMessages = QStringLiteral("messages");
const QString kActiveOrLatest = QStringLiteral("activeOrLatest");
const QString kFirstMessage = QStringLiteral("firstMessage");
const QString kLastMessage = QStringLiteral("lastMessage");
const QString kInterlocutors = QStringLiteral("interlocutors");

// Dates that are missing come before every date.
std::weak_ordering compareDates(const QDateTime& a, const QDateTime& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() ? std::weak_ordering::greater
                           : (b.isValid() ? std::weak_ordering::less : std::weak_ordering::equivalent);
    const qint64 x = a.toMSecsSinceEpoch();
    const qint64 y = b.toMSecsSinceEpoch();
    return x < y ? std::weak_ordering::less : (x > y ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

std::weak_ordering reversed(std::weak_ordering order)
{
    return 0 <=> order;
}

QDateTime stateTimestamp(const QXChatsChat& chat)
{
    const auto state = chat.activeOrLatest();
    return state ? state->timestamp() : QDateTime();
}

} // namespace

QXChatsChat::QXChatsChat()
{
    setNotifiesStoredChanges(true);
}

std::shared_ptr<QXChatsChat> QXChatsChat::chatOfNotification(const fnd::Notification& notification)
{
    const auto* held = std::any_cast<std::shared_ptr<QXChatsChat>>(&notification.payload);
    return held ? *held : nullptr;
}

// ---- Stored ----

std::optional<bool> QXChatsChat::exportedToAOL() const
{
    const QVariant value = valueForKey(QStringLiteral("exportedToAOL"));
    if (value.isNull())
        return std::nullopt;
    return value.toBool();
}

void QXChatsChat::setExportedToAOL(std::optional<bool> exported)
{
    setValueForKey(exported ? QVariant(*exported) : QVariant(), QStringLiteral("exportedToAOL"));
}

QXChatsInterlocutorSet QXChatsChat::interlocutors() const
{
    return objectsForKeyAs<QXChatsInterlocutor>(kInterlocutors);
}

void QXChatsChat::setInterlocutors(const QXChatsInterlocutorSet& interlocutors)
{
    setObjectsForKey(std::vector<store::ObjectPtr>(interlocutors.begin(), interlocutors.end()), kInterlocutors);
}

void QXChatsChat::addInterlocutor(const std::shared_ptr<QXChatsInterlocutor>& interlocutor)
{
    addObjectForKey(interlocutor, kInterlocutors);
}

std::vector<std::shared_ptr<QXChatsMessage>> QXChatsChat::messages() const
{
    return objectsForKeyAs<QXChatsMessage>(kMessages);
}

void QXChatsChat::addMessage(const std::shared_ptr<QXChatsMessage>& message)
{
    addObjectForKey(message, kMessages);
}

std::shared_ptr<QXChatsMessage> QXChatsChat::firstMessage() const
{
    return objectForKeyAs<QXChatsMessage>(kFirstMessage);
}

void QXChatsChat::setFirstMessage(const std::shared_ptr<QXChatsMessage>& message)
{
    setObjectForKey(message, kFirstMessage);
}

std::shared_ptr<QXChatsMessage> QXChatsChat::lastMessage() const
{
    return objectForKeyAs<QXChatsMessage>(kLastMessage);
}

std::shared_ptr<QXChatsMessage> QXChatsChat::lastActivityMessage() const
{
    auto last = lastMessage();
    if (!last || !last->isUndelivered())
        return last;
    auto fetch = qxchats::fetchInObjectContext<QXChatsMessage>(*this);
    if (!fetch)
        return nullptr;
    using store::key;
    fetch->request.setPredicate(key(QStringLiteral("chat")) == objectID()
                                && (key(QStringLiteral("acked")) == true || key(QStringLiteral("waiting")) == true));
    fetch->request.setSortDescriptors({store::SortDescriptor(QStringLiteral("order"), false)});
    fetch->request.setFetchLimit(1);
    fetch->request.setReturnsObjectsAsFaults(false);
    const auto found = fetch->objects<QXChatsMessage>(QStringLiteral("Fetching the last delivered message failed."));
    return found.empty() ? nullptr : found.front();
}

void QXChatsChat::setLastMessage(const std::shared_ptr<QXChatsMessage>& message)
{
    setObjectForKey(message, kLastMessage);
}

std::shared_ptr<QXChatsChatState> QXChatsChat::activeOrLatest() const
{
    return objectForKeyAs<QXChatsChatState>(kActiveOrLatest);
}

void QXChatsChat::setActiveOrLatest(const std::shared_ptr<QXChatsChatState>& state)
{
    setObjectForKey(state, kActiveOrLatest);
}

// ---- Derived ----

int QXChatsChat::unreadMessagesCount() const
{
    if (unreadMessagesCountCache_ >= 0)
        return unreadMessagesCountCache_;
    auto fetch = qxchats::fetchInObjectContext<QXChatsMessage>(*this);
    if (!fetch)
        return 0;
    fetch->request.setPredicate(store::key(QStringLiteral("chat")) == objectID()
                                && store::key(QStringLiteral("read")) == false);
    const auto counted = fetch->count(QStringLiteral("Counting unread messages failed."));
    if (!counted)
        return 0;
    unreadMessagesCountCache_ = int(*counted);
    return unreadMessagesCountCache_;
}

QDateTime QXChatsChat::timestamp() const
{
    if (const auto last = lastActivityMessage())
        return last->timestamp();
    return stateTimestamp(*this);
}

bool QXChatsChat::isActive() const
{
    const auto state = activeOrLatest();
    return state && state->active().value_or(false);
}

qsizetype QXChatsChat::messagesCount() const
{
    return countForKey(kMessages);
}

std::vector<std::shared_ptr<QXChatsMessage>> QXChatsChat::messagesByOrder() const
{
    auto fetch = qxchats::fetchInObjectContext<QXChatsMessage>(*this);
    if (!fetch)
        return {};
    fetch->request.setPredicate(store::key(QStringLiteral("chat")) == objectID());
    fetch->request.setSortDescriptors({store::SortDescriptor(QStringLiteral("order"), true)});
    fetch->request.setRelationshipKeyPathsForPrefetching({QStringLiteral("interlocutor")});
    fetch->request.setReturnsObjectsAsFaults(false);
    return fetch->objects<QXChatsMessage>(QStringLiteral("Fetching chat messages ordered by order number failed."));
}

std::weak_ordering QXChatsChat::compareByTimestamp(const QXChatsChat& other) const
{
    const auto mine = firstMessage();
    const auto theirs = other.firstMessage();
    return compareDates(mine ? mine->timestamp() : QDateTime(), theirs ? theirs->timestamp() : QDateTime());
}

std::weak_ordering QXChatsChat::compareByTimestampDescending(const QXChatsChat& other) const
{
    return reversed(compareByTimestamp(other));
}

std::optional<qint64> QXChatsChat::anyQXNumber() const
{
    for (const auto& interlocutor : interlocutors()) {
        if (const auto qx = std::dynamic_pointer_cast<QXChatsQXInterlocutor>(interlocutor))
            return qx->qxNumber();
        return std::nullopt;
    }
    return std::nullopt;
}

QList<qint64> QXChatsChat::qxNumbers() const
{
    // One cast per member, without a set of interlocutors made first.
    const std::vector<store::ObjectPtr> members = objectsForKey(kInterlocutors);
    QList<qint64> numbers;
    numbers.reserve(qsizetype(members.size()));
    for (const auto& member : members)
        if (const auto* qx = dynamic_cast<const QXChatsQXInterlocutor*>(member.get()))
            if (const auto number = qx->qxNumber())
                numbers << *number;
    return numbers;
}

bool QXChatsChat::hasQXNumbers() const
{
    store::Context* context = managedObjectContext();
    if (!context)
        return false;
    for (const store::ObjectID& id : objectIDsForKey(kInterlocutors)) {
        const store::ObjectPtr member = context->objectWithID(id);
        if (const auto* qx = dynamic_cast<const QXChatsQXInterlocutor*>(member.get()); qx && qx->qxNumber())
            return true;
    }
    return false;
}

std::shared_ptr<const QXArchiveChatStateReading> QXChatsChat::activeOrLatestReading() const
{
    return activeOrLatest();
}

qsizetype QXChatsChat::findIndexForSelfInActiveChats(const QXChatsChats& chats) const
{
    const QDateTime mine = stateTimestamp(*this);
    for (std::size_t i = 0; i < chats.size(); ++i) {
        if (chats[i] && compareDates(stateTimestamp(*chats[i]), mine) <= 0)
            return qsizetype(i);
    }
    return qsizetype(chats.size());
}

// ---- Unread count ----

void QXChatsChat::willChangeUnreadMessagesCount()
{
    willChangeValueForKey(kUnreadMessagesCountKey);
}

void QXChatsChat::didChangeUnreadMessagesCount()
{
    unreadMessagesCountCache_ = -1;
    didChangeValueForKey(kUnreadMessagesCountKey);
    // Heard beyond the chat's own observers: whoever counts the chats with unread texts learns
    // of each chat that may have joined or left them without observing a thousand chats.
    if (const auto self = std::static_pointer_cast<QXChatsChat>(weak_from_this().lock()))
        fnd::NotificationCenter::defaultCenter().post(
            fnd::Notification{kQXChatsUnreadMessagesCountChangedNotification, this, {}, self});
}

void QXChatsChat::storedValueWillChangeForKey(const QString& key)
{
    if (key != kMessages)
        return;
    willChangeUnreadMessagesCount();
    unreadMessagesCountCache_ = -1;
}

void QXChatsChat::storedValueDidChangeForKey(const QString& key)
{
    if (key == kMessages)
        didChangeUnreadMessagesCount();
}

QVariant QXChatsChat::valueForKey(const QString& key) const
{
    if (key == kUnreadMessagesCountKey)
        return unreadMessagesCount();
    if (key == QLatin1String("hasUnreadMessages"))
        return hasUnreadMessages();
    if (key == QLatin1String("timestamp"))
        return timestamp();
    if (key == QLatin1String("isActive"))
        return isActive();
    if (key == QLatin1String("messagesCount"))
        return qlonglong(messagesCount());
    if (key == QLatin1String("conferenceActive"))
        return conferenceActive_;
    if (key == QLatin1String("shouldBeReloaded"))
        return shouldBeReloaded_;
    if (key == QLatin1String("hasNewMessages"))
        return hasNewMessages_;
    if (key == QLatin1String("hasNewMessagesTimestamp"))
        return hasNewMessagesTimestamp_;
    if (key == QLatin1String("activityTimestamp"))
        return activityTimestamp_;
    return QXProfileManagedObject::valueForKey(key);
}

// ---- Life cycle ----

void QXChatsChat::resetTransientValues()
{
    conferenceActive_ = false;
    shouldBeReloaded_ = false;
    unreadArchiveSpan_.reset();
    hasNewMessages_ = false;
    hasNewMessagesTimestamp_ = QDateTime();
    activityTimestamp_ = QDateTime();
    observesBotAutoMessage_ = false;
    unreadMessagesCountCache_ = -1;
}

void QXChatsChat::awakeFromInsert()
{
    QXProfileManagedObject::awakeFromInsert();
    resetTransientValues();
}

void QXChatsChat::awakeFromFetch()
{
    QXProfileManagedObject::awakeFromFetch();
    resetTransientValues();
    // What the store holds was written by an earlier run or session: the conversation may have
    // gone on meanwhile on the account's other devices, whose texts the server hands to no one
    // again. Shown, the chat compares itself with the archive's latest page first.
    shouldBeReloaded_ = true;
}

void QXChatsChat::didTurnIntoFault()
{
    QXProfileManagedObject::didTurnIntoFault();
    resetTransientValues();
}

void QXChatsChat::deleteProfileManagedObject()
{
    if (!managedObjectContext())
        return;
    if (!objectIDForKey(kActiveOrLatest).isNull()) {
        const auto self = std::static_pointer_cast<QXChatsChat>(shared_from_this());
        fnd::NotificationCenter::defaultCenter().post(
            fnd::Notification{kQXChatsChatRemovedFromActiveOrLatestsNotification, this, {}, self});
    }
    QXProfileManagedObject::deleteProfileManagedObject();
}

void QXChatsChat::forceFault()
{
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    const auto self = shared_from_this();
    const auto faultRegistered = [context](const store::ObjectID& id) {
        if (id.isNull())
            return;
        if (const auto object = context->objectRegisteredForID(id))
            context->refreshObjectMergeChanges(object, false);
    };
    if (!isFault()) {
        faultRegistered(objectIDForKey(kActiveOrLatest));
        if (!hasFaultForRelationshipNamed(kMessages)) {
            for (const store::ObjectID& id : objectIDsForKey(kMessages))
                faultRegistered(id);
        }
        faultRegistered(objectIDForKey(kFirstMessage));
        faultRegistered(objectIDForKey(kLastMessage));
        if (!hasFaultForRelationshipNamed(kInterlocutors)) {
            for (const store::ObjectID& id : objectIDsForKey(kInterlocutors))
                faultRegistered(id);
        }
    }
    context->refreshObjectMergeChanges(self, false);
}
