/*
 * Runs the chat screen's life from construction to destruction and calls the screen's other parts
 * (pages, menus, events, input) at each stage. The page model is handed from one screen to the
 * next: the destructor leaves it in the module's context and the constructor takes it out again.
 * The header and the observers are set up once, with the navigation item, while the views follow
 * in viewDidLoad(). viewVisible_ is true between viewDidAppear() and viewDidDisappear() and keeps
 * either from running twice in a row.
 */
#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/contacts/list/QXStatusView.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "accounts/QXContextMutable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace {

// Gives null for a null context, so both users test the result before they touch it.
std::shared_ptr<QXContextMutable::ModuleContext> chatsModuleContext(const std::shared_ptr<QXContextMutable>& context)
{
    return context ? context->contextForModuleScheme(QXMessagesController::kChatsScheme) : nullptr;
}

} // namespace

// Opens on the first chat of the list, or on an empty list without a context. The context is
// copied here, not moved, because the second argument reads it too.
QXChatsViewControllerChat::QXChatsViewControllerChat(std::shared_ptr<QXContextMutable> context)
    : QXChatsViewControllerChat(context,
                                context ? QXChatsChat::chatsByStateTimestampWithActiveAndLatestInContext(*context)
                                        : std::vector<std::shared_ptr<QXChatsChat>>{},
                                0)
{
}

// The context parameter is moved into the base class, so the body has to ask this->context()
// instead.
QXChatsViewControllerChat::QXChatsViewControllerChat(std::shared_ptr<QXContextMutable> context,
                                                     const std::vector<std::shared_ptr<QXChatsChat>>& activeAndLatestChats,
                                                     qsizetype current)
    : QXModuleViewController(std::move(context))
{
    // The page model outlives the screen: its lists and scroll memory wait in the module's
    // context, following the chats by themselves, until the next chat screen takes them.
    if (const auto kept = chatsModuleContext(this->context())) {
        const auto parked = kept->find(kQXChatsChatDataSourcesArrayKey);
        if (parked != kept->end()) {
            // This form of any_cast gives null for a value of another type instead of throwing.
            // The pointer leads into the entry, so the model is copied out before the entry is
            // erased.
            if (const auto* model = std::any_cast<std::shared_ptr<QXChatsActiveChatsDataSourcesArray>>(&parked.value()))
                dataSrcs_ = *model;
            kept->erase(parked);
        }
    }
    if (dataSrcs_) {
        // Ends the mode the destructor began. A model taken over keeps its own chats: the list
        // passed in is not used, only the index.
        dataSrcs_->endAutoMode();
        dataSrcs_->setCurrentChatIdx(current);
    } else {
        dataSrcs_ = QXChatsActiveChatsDataSourcesArray::initWithContextActiveAndLatestChatsCurrent(
            this->context(), activeAndLatestChats, current);
    }
}

QXChatsViewControllerChat::~QXChatsViewControllerChat()
{
    eventsWillBeDestroyed();
    // The observations go before the model is parked, since it lives on and keeps changing after
    // this object has gone.
    partnerObservations_.clear();
    notificationsObservation_.reset();
    centerObservations_.clear();
    chatObservations_.clear();
    if (const auto kept = chatsModuleContext(context()); kept && dataSrcs_) {
        kept->insert(kQXChatsChatDataSourcesArrayKey, dataSrcs_);
        dataSrcs_->beginAutoMode();
    }
    destroyDetachedHeaderViews();
}

void QXChatsViewControllerChat::setupNavigationItem()
{
    QXModuleViewController::setupNavigationItem();
    // statusBar_ marks a header already built, so later calls do not add a second set of observers
    // or another client delegate.
    if (!statusBar_) {
        buildHeader();
        startObserving();
        startObservingEvents();
        inputScreenDidInit();
    }
}

void QXChatsViewControllerChat::viewDidLoad()
{
    QXModuleViewController::viewDidLoad();
    loadNavigationBar();
    pagesViewDidLoad();
    menusViewDidLoad();
    eventsViewDidLoad();
    loadInputView();
}

void QXChatsViewControllerChat::viewWillAppear(bool animated)
{
    QXModuleViewController::viewWillAppear(animated);
    menusViewWillAppear();
    // Must come before inputViewWillAppear(): it marks the draft as owed to the partner, and that
    // mark is then carried over the restart of the typing timer, which would clear it.
    interlocutorDidChange();
    pagesViewWillAppear();
    inputViewWillAppear();
}

void QXChatsViewControllerChat::viewDidAppear(bool animated)
{
    if (viewVisible_)
        return;
    QXModuleViewController::viewDidAppear(animated);
    viewVisible_ = true;
    pagesViewDidAppear();
    // Has no effect while the application is inactive; the chat then stays unread although the
    // screen is up.
    if (const auto chat = dataSrcs_->currentChat())
        markChatAsRead(chat);
    eventsViewDidAppear();
}

void QXChatsViewControllerChat::viewWillDisappear(bool animated)
{
    QXModuleViewController::viewWillDisappear(animated);
    pagesViewWillDisappear();
    eventsViewWillDisappear();
    inputViewWillDisappear();
    setObservedStatus(nullptr);
}

void QXChatsViewControllerChat::viewDidDisappear(bool animated)
{
    if (!viewVisible_)
        return;
    QXModuleViewController::viewDidDisappear(animated);
    viewVisible_ = false;
    // The user left the screen: an ended conversation kept on it goes.
    dropEndedChat();
    pagesViewDidDisappear();
    // interlocutorDidChange() started this timer; stopped here, it cannot fire for a screen nobody
    // sees.
    removeNotificationsPostponedTimer();
}

void QXChatsViewControllerChat::destroyDetachedHeaderViews()
{
    // Views in the screen's view go with it; those the header holds in reserve are the screen's.
    const std::vector<ui::View*> reserve{interlocutorView_,    conferenceStatusView_,     statusBar_,
                                         headerSlot_,          viewForChatButton_,        addContactButton_,
                                         inviteContactButton_, startGameButton_,          gameInProgressGameButton_,
                                         yourMoveButton_,      badgeButton_,              navigationBarContainerView_};
    // The detached views are all picked out before the first is deleted, as deleting one may take
    // others along and superview() must not be asked of those. The members are not reset, so this
    // belongs at the very end of the destructor.
    std::vector<QPointer<ui::View>> detached;
    for (ui::View* view : reserve)
        if (view && !view->superview())
            detached.emplace_back(view);
    for (const auto& view : detached)
        delete view.data(); // a detached view may hold another; QPointer skips those gone already
}
