/*
 * Goes through a table's visible cells, picks out those with a swipe menu by a dynamic cast and
 * moves out the menus that are fully in; a null table is ignored.
 */
#include "Framework/QXFramework/QXTableViewCell/UITableView+QXSwipeMenuCategory.h"

#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuCell.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuView.h"

#include "platform/ui/TableView.h"

void hideAllSwipeMenusAnimated(ui::TableView* tableView, bool animated)
{
    if (!tableView)
        return;
    for (ui::TableViewCell* cell : tableView->visibleCells()) {
        auto* menuCell = dynamic_cast<QXTableViewSwipeMenuCell*>(cell);
        if (menuCell && menuCell->swipeMenuView()->isMovedIn())
            menuCell->swipeMenuView()->moveOutAnimated(animated);
    }
}
