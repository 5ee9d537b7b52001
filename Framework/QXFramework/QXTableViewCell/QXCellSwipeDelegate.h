#pragma once

namespace ui {
class TableViewCell;
}

// The owner to which a list cell reports a swipe on it.
class QXCellSwipeDelegate {
public:
    virtual ~QXCellSwipeDelegate() = default;
    virtual void swipedOnCell(ui::TableViewCell* cell) = 0;
};
