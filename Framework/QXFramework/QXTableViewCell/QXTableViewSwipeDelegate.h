#pragma once

#include "platform/ui/TableViewDelegate.h"

class QXTableViewSwipeCell;

// The table delegate that hears of sideways swipes on its swipe cells: when a touch begins on
// a cell, when it was recognised as a swipe and when it ended without one.
class QXTableViewSwipeDelegate : public ui::TableViewDelegate {
public:
    virtual void tableViewWillBeginSwipeRecognitionForCell(ui::TableView*, QXTableViewSwipeCell*) {}
    virtual void tableViewDidRecognizeSwipeForCell(ui::TableView*, QXTableViewSwipeCell*) {}
    virtual void tableViewDidNotRecognizeSwipeForCell(ui::TableView*, QXTableViewSwipeCell*) {}
};
