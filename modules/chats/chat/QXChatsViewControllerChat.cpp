#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/contacts/list/QXStatusView.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

QXChatsViewControllerChat::QXChatsViewControllerChat(std::shared_ptr<QXContextMutable> context)
    : QXModuleViewController(std::move(context))
{
}

QXChatsViewControllerChat::~QXChatsViewControllerChat()
{
    partnerObservations_.clear();
    notificationsObservation_.reset();
    destroyDetachedHeaderViews();
}

void QXChatsViewControllerChat::setupNavigationItem()
{
    QXModuleViewController::setupNavigationItem();
    if (!statusBar_)
        buildHeader();
}

void QXChatsViewControllerChat::viewDidLoad()
{
    QXModuleViewController::viewDidLoad();
    loadNavigationBar();
}

void QXChatsViewControllerChat::destroyDetachedHeaderViews()
{
    // Views in the screen's view go with it; those the header holds in reserve are the screen's.
    const std::vector<ui::View*> reserve{interlocutorView_,    conferenceStatusView_,     statusBar_,
                                         headerSlot_,          viewForChatButton_,        addContactButton_,
                                         inviteContactButton_, startGameButton_,          gameInProgressGameButton_,
                                         yourMoveButton_,      badgeButton_,              navigationBarContainerView_};
    std::vector<QPointer<ui::View>> detached;
    for (ui::View* view : reserve)
        if (view && !view->superview())
            detached.emplace_back(view);
    for (const auto& view : detached)
        delete view.data(); // a detached view may hold another; QPointer skips those gone already
}
