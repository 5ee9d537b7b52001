#pragma once

#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeDelegate.h"

class QXTableViewSwipeMenuCell;

// The table delegate told which button of a row's swipe menu was tapped.
class QXTableViewSwipeMenuDelegate : public QXTableViewSwipeDelegate {
public:
    virtual void tableViewDidTapButtonAtIndexForCell(ui::TableView* tableView, int index, QXTableViewSwipeMenuCell* cell) = 0;
};
