/*
 * Passes scroll, table and page-owner calls on to the chat screen through a weak pointer. Each
 * method locks the pointer first, and the locked copy keeps the screen alive until the forwarded
 * call returns. Once the screen is gone, reports are dropped and questions get a neutral answer: a
 * height of 0, a null context or false.
 */
#include "modules/chats/chat/QXChatsChatPagesDelegate.h"

#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/chats/QXChatsModuleController.h"

// The screen's header hands out these views inline, so their types are needed wherever it is used.
#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/contacts/list/QXStatusView.h"
#include "platform/ui/ImageView.h"

// Holds the screen weakly, so a screen that owns this object forms no ownership cycle with it.
QXChatsChatPagesDelegate::QXChatsChatPagesDelegate(std::weak_ptr<QXChatsViewControllerChat> screen) : screen_(std::move(screen))
{
}

void QXChatsChatPagesDelegate::scrollViewDidScroll(ui::ScrollView* scrollView)
{
    if (const auto screen = screen_.lock())
        screen->scrollViewDidScroll(scrollView);
}

void QXChatsChatPagesDelegate::scrollViewWillBeginDragging(ui::ScrollView* scrollView)
{
    if (const auto screen = screen_.lock())
        screen->scrollViewWillBeginDragging(scrollView);
}

void QXChatsChatPagesDelegate::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate)
{
    if (const auto screen = screen_.lock())
        screen->scrollViewDidEndDraggingWillDecelerate(scrollView, decelerate);
}

void QXChatsChatPagesDelegate::scrollViewDidEndDecelerating(ui::ScrollView* scrollView)
{
    if (const auto screen = screen_.lock())
        screen->scrollViewDidEndDecelerating(scrollView);
}

void QXChatsChatPagesDelegate::scrollViewDidEndScrollingAnimation(ui::ScrollView* scrollView)
{
    if (const auto screen = screen_.lock())
        screen->scrollViewDidEndScrollingAnimation(scrollView);
}

qreal QXChatsChatPagesDelegate::tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    const auto screen = screen_.lock();
    // Without a screen there is nothing to measure, so the row gets no height.
    return screen ? screen->tableViewHeightForRowAtIndexPath(tableView, indexPath) : 0;
}

void QXChatsChatPagesDelegate::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView* tableView, ui::TableViewCell* cell,
                                                                         const ui::IndexPath& indexPath)
{
    if (const auto screen = screen_.lock())
        screen->tableViewWillDisplayCellForRowAtIndexPath(tableView, cell, indexPath);
}

void QXChatsChatPagesDelegate::updateScrollInChatView(QXChatsActiveChatView* view)
{
    if (const auto screen = screen_.lock())
        screen->updateScrollInChatView(view);
}

std::shared_ptr<QXContextMutable> QXChatsChatPagesDelegate::context()
{
    const auto screen = screen_.lock();
    // Callers have to be ready for null, which also comes back when a living screen has no
    // context.
    return screen ? screen->context() : nullptr;
}

bool QXChatsChatPagesDelegate::isAwaitingAcknowledgement(const QXChatsMessage& message)
{
    const auto screen = screen_.lock();
    // The cast gives null for a missing module as well as for a controller of another class, so a
    // screen outside the chats module answers false, just like one that is gone.
    const auto* module = screen ? dynamic_cast<QXChatsModuleController*>(screen->moduleController()) : nullptr;
    return module && module->isAwaitingAcknowledgement(message);
}
