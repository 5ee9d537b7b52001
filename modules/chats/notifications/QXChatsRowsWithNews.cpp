#include "modules/chats/notifications/QXChatsRowsWithNews.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsStoreSupport.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/store/Context.h"
#include "platform/store/Predicate.h"

namespace {

using store::key;

// Whether the chat has a row on the recent list: one deleted, or whose state went, without a
// word shows none all the same.
bool hasRow(const QXChatsChat& chat)
{
    return chat.managedObjectContext() && !chat.isDeleted() && chat.activeOrLatest();
}

// Whether the chat shows on the recent list with its unread badge.
bool showsUnread(const QXChatsChat& chat)
{
    return hasRow(chat) && chat.unreadMessagesCount() > 0;
}

} // namespace

QXChatsRowsWithNews::QXChatsRowsWithNews(std::weak_ptr<QXContextMutable> context) : context_(std::move(context))
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    for (const QString& name : {kQXChatsUnreadMessagesCountChangedNotification, kQXChatsActiveChatWasCreatedNotification,
                                kQXChatsLatestChatWasCreatedNotification, kQXChatsChatRemovedFromActiveOrLatestsNotification,
                                kQXChatsActiveChatMovedToLatestNotification})
        chatObservations_.emplace_back(
            center, center.addObserver(name, nullptr, [this](const fnd::Notification& n) { chatMayHaveChanged(n); }));
    const auto profileContext = context_.lock();
    if (const QXProfile* profile = profileContext ? profileContext->profile().get() : nullptr)
        storeOpenObservation_ = fnd::ObserverRegistration(
            center, center.addObserver(kQXProfileStoreDidOpenNotification, profile, [this](const fnd::Notification&) {
                settleLater();
            }));
}

QXChatsRowsWithNews::~QXChatsRowsWithNews() = default;

void QXChatsRowsWithNews::setServerNotifications(const std::shared_ptr<QXServerNotificationsController>& serverNotifications)
{
    serverNotifications_ = serverNotifications;
    brandNewObservation_.reset();
    if (serverNotifications)
        brandNewObservation_ = serverNotifications->observe(QXServerNotificationsController::kBrandNewNotificationsKey, {},
                                                            [this](const fnd::KeyValueChange&) { announceIfChanged(); });
    announceIfChanged();
}

store::Context* QXChatsRowsWithNews::storeContext() const
{
    const auto context = context_.lock();
    const auto profile = context ? context->profile() : nullptr;
    return profile ? profile->managedObjectContextInitIfNotPresent(false).get() : nullptr;
}

void QXChatsRowsWithNews::chatMayHaveChanged(const fnd::Notification& notification)
{
    const auto chat = QXChatsChat::chatOfNotification(notification);
    // Chats of other profiles' stores are not this list's.
    if (!chat || !chat->managedObjectContext() || chat->managedObjectContext() != storeContext())
        return;
    marked_[chat.get()] = chat;
    settleLater();
}

void QXChatsRowsWithNews::settleLater()
{
    if (settling_)
        return;
    // Looked at once the work that changed it is done: a thousand texts taken in at once change
    // the chat a thousand times, and its store may be in the middle of a change (or opening).
    settling_ = true;
    const std::weak_ptr<int> alive = anchor_;
    fnd::dispatchMain([this, alive] {
        if (!alive.expired())
            settle();
    });
}

void QXChatsRowsWithNews::readFromStoreWhenNew()
{
    store::Context* store = storeContext();
    const auto readFrom = readFrom_.lock();
    if (read_ && readFrom.get() == store)
        return;
    unreadChats_.clear();
    marked_.clear();
    read_ = store != nullptr;
    readFrom_ = store ? store->shared_from_this() : nullptr;
    const auto context = context_.lock();
    if (!store || !context)
        return;
    auto fetch = qxchats::fetchInContext<QXChatsChat>(*context);
    if (!fetch)
        return;
    fetch->request.setPredicate(key(QStringLiteral("activeOrLatest")) != nullptr
                                && store::Expression::subqueryCount(QStringLiteral("messages"),
                                                                    key(QStringLiteral("read")) == false)
                                    > 0);
    for (auto& chat : fetch->objects<QXChatsChat>(QStringLiteral("Fetching chats with unread messages failed.")))
        if (chat)
            unreadChats_.emplace(chat.get(), std::move(chat));
}

void QXChatsRowsWithNews::settle()
{
    settling_ = false;
    readFromStoreWhenNew();
    const auto marked = std::exchange(marked_, {});
    for (const auto& entry : marked) {
        const auto chat = entry.second.lock();
        if (!chat)
            continue;
        if (showsUnread(*chat))
            unreadChats_.emplace(chat.get(), chat);
        else
            unreadChats_.erase(chat.get());
    }
    dropChatsGone();
    announceIfChanged();
}

int QXChatsRowsWithNews::brandNewCount() const
{
    const auto notifications = serverNotifications_.lock();
    return notifications ? int(notifications->brandNewNotifications().size()) : 0;
}

int QXChatsRowsWithNews::currentCount() const
{
    return int(unreadChats_.size()) + brandNewCount();
}

void QXChatsRowsWithNews::dropChatsGone()
{
    std::erase_if(unreadChats_, [](const auto& entry) { return !hasRow(*entry.second); });
}

int QXChatsRowsWithNews::count()
{
    if (!marked_.empty()) {
        settle();
    } else {
        readFromStoreWhenNew();
        dropChatsGone();
    }
    return currentCount();
}

void QXChatsRowsWithNews::announceIfChanged()
{
    readFromStoreWhenNew();
    const int now = currentCount();
    if (now == announced_)
        return;
    willChangeValueForKey(kCountKey);
    announced_ = now;
    didChangeValueForKey(kCountKey);
}

QVariant QXChatsRowsWithNews::valueForKey(const QString& key) const
{
    if (key == kCountKey)
        return announced_;
    return fnd::Observable::valueForKey(key);
}
