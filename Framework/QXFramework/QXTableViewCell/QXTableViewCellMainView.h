#pragma once

#include "platform/ui/View.h"

class QXTableViewCell;
namespace ui {
class TableView;
}

// The one view that draws a whole table row: its drawRect asks its cell to draw through the
// cell's drawContentRect hook. Takes no touches (they go to the cell).
class QXTableViewCellMainView : public ui::View {
public:
    explicit QXTableViewCellMainView(const QRectF& frame = QRectF());

    void drawRect(const QRectF& rect) override;
    // Its superview, as the cell it draws for (null when it is not in a QXTableViewCell).
    QXTableViewCell* superCellView() const;
    ui::TableView* superTableView() const;
    // Subclasses that keep state reset it here; the cell calls it when it is reused.
    virtual void prepareForReuse() {}
};
