/*
 * Ages the brand-new mark on server notifications from the partner whose chat is on show. A first
 * pass stamps the partner's items with the current time and starts a one-shot timer; when that
 * fires, a second pass clears the marks whose time has come and rearms the timer if a stamp still
 * lies ahead. The passes and the removal of the timer share screenLock_.
 */
#include "modules/chats/chat/QXChatsViewControllerChat.h"

// The screen's inline accessors hand out its views: their classes are needed whole.
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/chats/page/QXChatsActiveChatPageControl.h"
#include "modules/contacts/list/QXStatusView.h"
#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Application.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXBaseModuleController.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleHost.h"

#include <optional>

namespace {

// How long the partner's notifications stay brand-new once the chat shows them.
constexpr qint64 kBrandNewPostponeMilliseconds = 2000;

// Only these states may lose the brand-new mark here; the others belong to the list.
bool brandNewMarkClearable(const QXServerNotification& item)
{
    // An item with no state entry may be cleared; one with a state must be received or viewed.
    if (!item.contains(QXServerNotification::kState))
        return true;
    const QString state = item.state();
    return state == QXServerNotification::kStateReceived || state == QXServerNotification::kStateViewed;
}

} // namespace

bool QXChatsViewControllerChat::isApplicationActive()
{
    // The application delegate's answer wins; the platform's application state is asked only when
    // there is no delegate.
    if (const auto delegate = QXAppDelegate::sharedAppDelegate())
        return delegate->isApplicationActive();
    return ui::Application::sharedApplication().applicationState() == ui::Application::State::Active;
}

bool QXChatsViewControllerChat::isShownInActiveModule() const
{
    // Being on top of its own module is not enough: that module must also be the root's active one
    // and the application active, or marks would age unseen.
    auto* module = moduleController();
    if (!module || module->topViewController().get() != this)
        return false;
    const auto root = module->rootViewController();
    return root && root->activeModule() == module && isApplicationActive();
}

void QXChatsViewControllerChat::launchNotificationsPostponedTimer()
{
    // The pass called below takes screenLock_ again on the same thread, so the mutex has to be
    // recursive.
    std::lock_guard lock(screenLock_);
    // A timer that fired while the pass could not run is not pending any more.
    if (!notificationPostponeTimoutTimer_ || !notificationPostponeTimoutTimer_->isValid())
        launchPostponedNotificationsAndPostponeTimedOut(false);
}

void QXChatsViewControllerChat::launchPostponedNotificationsAndPostponeTimedOut(bool timedOut)
{
    std::lock_guard lock(screenLock_);
    if (!isShownInActiveModule())
        return;
    const auto context = this->context();
    const auto messages = context ? context->messagesController() : nullptr;
    const auto controller = messages ? messages->serverNotifications() : nullptr;
    const auto partner = partnerNumberOfChat(dataSrcs_->currentChat());
    if (!controller || !partner)
        return;
    // Read once, so that the stamps, the comparisons and the timer's delay all use the same
    // moment.
    const QDateTime now = fnd::Clock::shared()->now();
    std::optional<QDateTime> next;
    // A copy: clearing takes the item out of the list being read.
    const auto brandNew = controller->brandNewNotifications();
    for (const auto& item : brandNew) {
        if (item->value(QXServerNotification::kSender).toMap().value(QXServerNotification::kId).toLongLong() != *partner)
            continue;
        if (!timedOut) {
            item->setIsBrandNewTimestamp(now);
            next = now.addMSecs(kBrandNewPostponeMilliseconds);
            continue;
        }
        const QDateTime due = item->isBrandNewTimestamp();
        // A stamp still ahead keeps its mark, and the earliest one sets the next firing: at
        // 10:00:02, stamps of 10:00:03 and 10:00:05 give a delay of one second. An invalid stamp
        // counts as due.
        if (due.isValid() && due > now) {
            if (!next || due < *next)
                next = due;
        } else if (brandNewMarkClearable(*item)) {
            controller->clearBrandNewNotification(item);
        }
    }
    auto* module = moduleController();
    if (next && module && module->topViewController().get() == this) {
        const auto self = sharedSelf();
        // Without this the replaced timer could still fire and start an extra pass.
        if (notificationPostponeTimoutTimer_)
            notificationPostponeTimoutTimer_->invalidate();
        // Dividing as double keeps fractions of a second: 1500 ms become 1.5 s, not 1.
        notificationPostponeTimoutTimer_ = fnd::Timer::scheduled(fnd::seconds(double(now.msecsTo(*next)) / 1000.0), false,
                                                                 self, &QXChatsViewControllerChat::notificactionsPostponed);
    } else {
        notificationPostponeTimoutTimer_.reset();
    }
}

void QXChatsViewControllerChat::notificactionsPostponed(fnd::Timer&)
{
    launchPostponedNotificationsAndPostponeTimedOut(true);
}

void QXChatsViewControllerChat::removeNotificationsPostponedTimer()
{
    std::lock_guard lock(screenLock_);
    if (notificationPostponeTimoutTimer_)
        notificationPostponeTimoutTimer_->invalidate();
    notificationPostponeTimoutTimer_.reset();
}
