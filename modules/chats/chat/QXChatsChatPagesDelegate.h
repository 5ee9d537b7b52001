#pragma once

#include "modules/chats/page/QXChatsActiveChatViewOwner.h"

#include "platform/ui/TableViewDelegate.h"

#include <memory>

class QXChatsViewControllerChat;

// The chat screen as delegate of its paged view, of the page tables and as owner of the page
// views: hands each report to the screen while it lives, without keeping it alive.
class QXChatsChatPagesDelegate : public ui::TableViewDelegate, public QXChatsActiveChatViewOwner {
public:
    explicit QXChatsChatPagesDelegate(std::weak_ptr<QXChatsViewControllerChat> screen);

    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView* scrollView) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView* tableView, ui::TableViewCell* cell,
                                                   const ui::IndexPath& indexPath) override;

    void updateScrollInChatView(QXChatsActiveChatView* view) override;
    std::shared_ptr<QXContextMutable> context() override;
    bool isAwaitingAcknowledgement(const QXChatsMessage& message) override;

private:
    std::weak_ptr<QXChatsViewControllerChat> screen_;
};
