/*
 * Ends the highlight of new messages in the recent list after a fixed time. Each highlighted chat
 * or server notification carries its own end time, while one timer serves them all;
 * hasNewMessagesTimoutTimer_ is 0 when none is set. A new message or the list's reset calls push
 * end times ahead and start the timer, and when it fires resetHasNewMessages clears what has run
 * out and sets it again for the earliest time left. The timer field is read and changed under
 * highlightLock_.
 */
#include "modules/recent/QXRecentViewControllerIndex.h"

#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "accounts/QXContextMutable.h"
#include "platform/ui/Application.h"
#include "shell/QXBaseModuleController.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleHost.h"

#include <QVariantList>

namespace {

// Null when there is no context, no messages controller or no notifications controller, so callers
// have one pointer to test.
std::shared_ptr<QXServerNotificationsController> serverNotificationsOf(const std::shared_ptr<QXContextMutable>& context)
{
    const auto messages = context ? context->messagesController() : nullptr;
    return messages ? messages->serverNotifications() : nullptr;
}

} // namespace

// Takes no lock itself: its callers here already hold highlightLock_. It overwrites the timer
// field without cancelling, so the earlier timer has to be absent, cancelled or already fired.
void QXRecentViewControllerIndex::scheduleHighlightTimer(fnd::Duration delay)
{
    const std::weak_ptr<int> alive = anchor_;
    hasNewMessagesTimoutTimer_ = fnd::Clock::shared()->schedule(delay, [this, alive] {
        // The timer can fire after the screen is gone; the weak anchor is tested before anything
        // of this object is touched.
        if (!alive.expired())
            resetHasNewMessages();
    });
}

void QXRecentViewControllerIndex::resetHasNewMessagesTimerForChat(const std::shared_ptr<QXChatsChat>& chat)
{
    // A hidden list is left alone altogether: neither the end time nor the order of rows changes.
    if (!visible_ || !chat)
        return;
    std::lock_guard lock(highlightLock_);
    if (chat->hasNewMessages()) {
        chat->setHasNewMessagesTimestamp(fnd::Clock::shared()->now().addMSecs(
            std::chrono::duration_cast<std::chrono::milliseconds>(kHighlightDuration).count()));
        // A running timer is not moved. Were the duration 10 s, with the timer started at 0 s and
        // this chat renewed at 4 s, the timer would fire at 10 s, find the chat's end at 14 s and
        // be set again for 4 s.
        if (hasNewMessagesTimoutTimer_ == 0)
            scheduleHighlightTimer(kHighlightDuration);
    }
    // At the top at once, wherever the order would put it, in place of any row of the same
    // conversation.
    const QString conversation = chat->conversationKey();
    // Keys are compared rather than pointers, so a placeholder or another chat object of the
    // conversation goes too.
    std::erase_if(latestChats_, [&](const Chat& listed) { return listed->conversationKey() == conversation; });
    latestChats_.insert(latestChats_.begin(), chat);
    reloadTable();
}

void QXRecentViewControllerIndex::resetHasNewMessagesTimer()
{
    std::lock_guard lock(highlightLock_);
    // The old timer is cancelled first, as it would otherwise fire alongside the one set below.
    if (hasNewMessagesTimoutTimer_ != 0)
        fnd::Clock::shared()->cancel(hasNewMessagesTimoutTimer_);
    hasNewMessagesTimoutTimer_ = 0;
    const QDateTime until = fnd::Clock::shared()->now().addMSecs(
        std::chrono::duration_cast<std::chrono::milliseconds>(kHighlightDuration).count());
    // Placeholders are not QXChatsChat objects, so the cast skips them. Everything highlighted
    // gets the same end time and runs out together.
    for (const Chat& chat : latestChats_)
        if (const auto stored = std::dynamic_pointer_cast<QXChatsChat>(chat); stored && stored->hasNewMessages())
            stored->setHasNewMessagesTimestamp(until);
    if (const auto notifications = serverNotificationsOf(context()))
        for (const auto& item : notifications->brandNewNotifications())
            item->setIsBrandNewTimestamp(until);
    // Set even if nothing is highlighted; the firing then finds no end time ahead and puts the
    // field back to 0.
    scheduleHighlightTimer(kHighlightDuration);
}

void QXRecentViewControllerIndex::resetHasNewMessagesTimerForNotifications()
{
    if (!visible_)
        return;
    std::lock_guard lock(highlightLock_);
    const auto notifications = serverNotificationsOf(context());
    // Only starts a timer where none is set; the notifications keep the end times they have.
    if (hasNewMessagesTimoutTimer_ == 0 && notifications && !notifications->brandNewNotifications().empty())
        scheduleHighlightTimer(kHighlightDuration);
}

void QXRecentViewControllerIndex::resetHasNewMessages()
{
    std::lock_guard lock(highlightLock_);
    // Only while the list is what the user sees; the field keeps the spent timer, so the
    // highlight waits for the next appearance to start again.
    QXModuleController* module = moduleController();
    const auto host = root();
    if (!module || module->topViewController().get() != this || !host
        || host->activeModule() != static_cast<QXBaseModuleController*>(module)
        || ui::Application::sharedApplication().applicationState() != ui::Application::State::Active || loadingDataSource_)
        return;
    // Read once, so that every end time and the next delay are measured from the same moment.
    const QDateTime now = fnd::Clock::shared()->now();
    QDateTime earliest;
    const auto& profileContext = context();
    const auto center = profileContext ? profileContext->notificationCenter() : nullptr;
    const auto caller = QXChatsCaller::caller();
    for (const Chat& chat : latestChats_) {
        const auto stored = std::dynamic_pointer_cast<QXChatsChat>(chat);
        if (!stored || !stored->hasNewMessages())
            continue;
        const QDateTime until = stored->hasNewMessagesTimestamp();
        if (until <= now) {
            stored->setHasNewMessages(false);
            // The highlight ends; the record counts the conversation among the profile's
            // notifications for as long as its row shows unread texts (reading them in the chat
            // removes it).
            if (center && caller && !stored->hasUnreadMessages()) {
                // The record is removed by its URL, so that is built from what identifies the
                // chat: the conference id, or a list holding the one partner's number.
                const QUrl url = stored->isConference()
                    ? caller->activeChatURLWithConferenceId(stored->conferenceId())
                    : caller->activeChatURLWithInterlocutors(QVariantList{QVariant(stored->anyQXNumber().value_or(0))});
                center->removeNotificationWithURL(url);
            }
        } else if (!earliest.isValid() || until < earliest) {
            earliest = until;
        }
    }
    if (const auto notifications = serverNotificationsOf(profileContext)) {
        // A list of its own, since clearing a notification inside the loop may change the
        // controller's.
        const auto brandNew = notifications->brandNewNotifications();
        for (const auto& item : brandNew) {
            const QDateTime until = item->isBrandNewTimestamp();
            if (until <= now)
                notifications->clearBrandNewNotification(item);
            else if (!earliest.isValid() || until < earliest)
                earliest = until;
        }
    }
    reloadTable();
    if (isViewLoaded())
        showOrHideNoChatsView();
    // With ends at 12 s and 15 s and now at 10 s, the next timer waits 2000 ms; that firing leaves
    // 15 s as the earliest and sets 3000 ms. When nothing is left, 0 lets the next new message
    // start a timer.
    if (earliest.isValid())
        scheduleHighlightTimer(std::chrono::milliseconds(now.msecsTo(earliest)));
    else
        hasNewMessagesTimoutTimer_ = 0;
}

void QXRecentViewControllerIndex::destroyHasNewMessagesTimer()
{
    // Only the timer goes: flags and end times stay on the chats and notifications, to be dealt
    // with once a timer runs again.
    std::lock_guard lock(highlightLock_);
    if (hasNewMessagesTimoutTimer_ != 0)
        fnd::Clock::shared()->cancel(hasNewMessagesTimoutTimer_);
    hasNewMessagesTimoutTimer_ = 0;
}
