/*
 * Connects the chat screen with what happens around it: notification changes, theme changes,
 * appearing and disappearing, memory warnings and unloading. startObservingEvents sets up two
 * observations whose handlers hold the screen weakly, and eventsWillBeDestroyed ends both and
 * removes the brand-new timer. The appearance hooks run the advertisement and open a game that was
 * asked for earlier through showGame_.
 */
#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/chats/chat/QXChatsViewControllerChatRegistration.h"

// The screen's inline accessors hand out its views: their classes are needed whole.
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/chats/page/QXChatsActiveChatPageControl.h"
#include "modules/contacts/list/QXStatusView.h"
#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsKeyboard.h"
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsView.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/contacts/QXContactDataModel.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXContextMutable.h"
#include "shell/QXAdView.h"
#include "platform/ui/Screen.h"

#include <array>

namespace {

// The top advertisement slot of a module screen.
constexpr int kChatAdLocationTop = 1;

} // namespace

void registerChatsViewControllerChat()
{
    QXModuleViewController::registerModuleViewController<QXChatsViewControllerChat>();
    // From the start: a file offered to the account comes into its chat whether or not this run
    // sent one.
    QXChatsViewControllerChat::installEdiscChatMessages();
}

void QXChatsViewControllerChat::startObservingEvents()
{
    const auto context = this->context();
    if (!context)
        return;
    // The screen holds the registrations, so a handler with a strong pointer to it could keep it
    // alive through its own member. The handlers lock this one at each event instead.
    const std::weak_ptr<QXChatsViewControllerChat> weak = sharedSelf();
    if (const auto center = context->notificationCenter())
        chatsModuleNotificationsObservation_ =
            center->observe(QXNotificationCenter::kChatsScheme, {}, [weak](const fnd::KeyValueChange&) {
                if (const auto screen = weak.lock())
                    screen->observeNotificationForChatModule();
            });
    const auto messages = context->messagesController();
    if (const auto serverNotifications = messages ? messages->serverNotifications() : nullptr) {
        const std::weak_ptr<QXContextMutable> weakContext = context;
        // Prior asks for a call before the change in addition to the one after it. Both calls try
        // to launch the brand-new timer, and the second does nothing if the first left a valid
        // one; the chats are told only after the change.
        serverNotificationsCountObservation_ = serverNotifications->observe(
            QXServerNotificationsController::kCountKey, fnd::ObservingOption::New | fnd::ObservingOption::Prior,
            [weak, weakContext](const fnd::KeyValueChange& change) {
                const auto screen = weak.lock();
                if (!screen)
                    return;
                screen->launchNotificationsPostponedTimer();
                // The chats read the list as it is after the change.
                const auto context = weakContext.lock();
                if (change.isPrior || !context)
                    return;
                for (const auto& chat : screen->dataSrcs_->activeChats())
                    chat->serverNotificationsCountChangedInContext(*context);
            });
    }
}

void QXChatsViewControllerChat::eventsViewDidLoad()
{
    loadAdViewAtLocationWithSize(kChatAdLocationTop, ui::Screen::mainScreen().bounds().size());
    if (const auto theme = QXAppDelegateServices::sharedThemeManager())
        view()->setBackgroundColor(theme->colorNamed(kQXThemeChatBackgroundColor));
}

void QXChatsViewControllerChat::updateTheme()
{
    // Before the view is loaded there is nothing to recolour. Afterwards each part is updated only
    // if it exists, and the base class gets its call in both cases.
    if (isViewLoaded()) {
        if (const auto theme = QXAppDelegateServices::sharedThemeManager()) {
            view()->setBackgroundColor(theme->colorNamed(kQXThemeChatBackgroundColor));
            if (ui::ScrollView* pages = horizScrollView())
                pages->setBackgroundColor(theme->colorNamed(kQXThemeChatBackgroundColor));
        }
        setPageColors();
        if (QXChatsChatMessageInputView* bar = inputView())
            bar->updateTheme();
        if (emoticonsKeyboard_ && emoticonsKeyboard_->emoticonsView())
            emoticonsKeyboard_->emoticonsView()->updateTheme();
        // Page views are found by the tags 0, 1 and 2; a tag with no view behind it is passed
        // over.
        for (int tag = 0; tag < 3; ++tag)
            if (QXChatsActiveChatView* page = chatViewWithTag(tag))
                page->updateTheme();
    }
    QXModuleViewController::updateTheme();
}

void QXChatsViewControllerChat::eventsViewDidAppear()
{
    if (QXAdView* ad = adView())
        ad->continueDisplay();
    if (!showGame_)
        return;
    // Cleared before the game is presented, because the view appears again when the game closes
    // and would otherwise open it a second time.
    showGame_ = false;
    // With no observed status the contact is null and no game opens, yet the request is used up.
    showGameViewWithContact(observedStatus_ ? observedStatus_->contact() : nullptr);
}

void QXChatsViewControllerChat::eventsViewWillDisappear()
{
    // Undone by continueDisplay when the view appears again.
    if (QXAdView* ad = adView())
        ad->pauseDisplay();
}

void QXChatsViewControllerChat::observeNotificationForChatModule()
{
    const auto context = this->context();
    const auto chat = dataSrcs_->currentChat();
    // The current chat's notification is withdrawn only while the user can see that chat. With the
    // screen hidden or the application inactive it stays, so the user still learns of the message.
    if (!viewVisible_ || !chat || !context)
        return;
    if (!isApplicationActive())
        return;
    if (const auto center = context->notificationCenter())
        center->removeNotificationWithURL(notificationURLForChat(chat));
}

void QXChatsViewControllerChat::showExtAppViewController(const std::shared_ptr<ui::ViewController>& controller)
{
    if (!controller)
        return;
    controller->setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
    presentModalViewControllerAnimated(controller, true);
}

void QXChatsViewControllerChat::closeExtAppViewControllerAndGotoRecent()
{
    // Leaves by the same route as a press on the badge button.
    badgeButtonPressed();
}

void QXChatsViewControllerChat::didReceiveMemoryWarning()
{
    // The lists on the page views are kept; the page model may drop the others.
    std::array<qsizetype, 3> used{-1, -1, -1};
    // A page view that is missing or has no list keeps -1. With lists tagged 4 and 5 on the first
    // two pages and none on the third, the page model receives 4, 5 and -1.
    for (int tag = 0; tag < 3; ++tag)
        if (QXChatsActiveChatView* page = chatViewWithTag(tag))
            if (const auto& list = page->dataSource())
                used[size_t(tag)] = list->tag();
    dataSrcs_->didReceiveMemoryWarningWithUsedDataSources(used[0], used[1], used[2]);
    QXModuleViewController::didReceiveMemoryWarning();
}

void QXChatsViewControllerChat::viewDidUnload()
{
    // The screen lets go of the observed status and its input view before the base class does its
    // own unloading.
    setObservedStatus(nullptr);
    inputViewDidUnload();
    QXModuleViewController::viewDidUnload();
}

void QXChatsViewControllerChat::eventsWillBeDestroyed()
{
    // The observations end before the timer is removed: a count change arriving in between would
    // launch the timer again.
    chatsModuleNotificationsObservation_.reset();
    serverNotificationsCountObservation_.reset();
    removeNotificationsPostponedTimer();
}
