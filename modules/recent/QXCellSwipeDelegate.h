#pragma once

class QXChatsListTableViewCell;

// Told of a sideways swipe on a chat list row; the owner decides what it does.
class QXCellSwipeDelegate {
public:
    virtual ~QXCellSwipeDelegate() = default;
    virtual void swipedOnCell(QXChatsListTableViewCell* cell) = 0;
};
