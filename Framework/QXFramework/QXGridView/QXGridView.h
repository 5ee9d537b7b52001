#pragma once

#include "platform/ui/View.h"

#include <QSizeF>

#include <cstdint>
#include <vector>

// A view that lays its subviews out in equal cells, row by row (layout 0) or column by column
// (any other layout), and grows by rows (grow 1) or columns (grow 2) as views are added; with
// grow 0 it keeps its size. It always sits at its superview's origin, as large as its cells.
// An empty cell can be reserved for a coming insert. Inserts and removals can glide the views
// to their new cells. Indexes are not checked: callers pass indexes of existing views (at most
// count() for an insert) and insert into a grid that does not grow only while canInsert().
class QXGridView : public ui::View {
public:
    static inline const QString kAnimationID = QStringLiteral("QXGridViewAnimation");
    static constexpr double kAnimationDuration = 0.25;

    QXGridView(const QRectF& frame, const QSizeF& cellSize, std::int32_t rows, std::int32_t columns,
               std::int32_t layout, std::int32_t grow);

    QSizeF cellSize() const { return cellSize_; }
    std::int32_t rows() const { return rows_; }
    std::int32_t columns() const { return columns_; }
    std::int32_t layout() const { return layout_; }
    std::int32_t grow() const { return grow_; }
    std::int32_t preparedInsert() const { return preparedInsert_; }

    // The views, not counting a reserved cell.
    std::int32_t count() const;
    ui::View* viewAtIndex(std::int32_t index) const;
    // The view's position among the cells (a reserved cell before it counts); -1 when absent.
    std::int32_t indexOfView(const ui::View* view) const;
    bool canInsert() const;

    void addViewAnimated(ui::View* view, bool animated);
    // The grid takes the view.
    void insertViewAtIndexAnimated(ui::View* view, std::int32_t index, bool animated);
    // The view is deleted.
    void removeViewAtIndexAnimated(std::int32_t index, bool animated);
    void prepareForInsertAtIndexAnimated(std::int32_t index, bool animated);
    void cancelPreparedInsertAnimated(bool animated);
    void removeViewAndPrepareForInsertAtIndexAnimated(std::int32_t index, bool animated);

    QPointF cellCenterWithIndex(std::int32_t index) const;
    void updateContentSize();
    void updatePositionsFromIndex(std::int32_t index);
    void beginAnimation();

private:
    void takeViewAtIndex(std::int32_t index);
    void reserve(std::int32_t index);

    QSizeF cellSize_;
    std::int32_t rows_;
    std::int32_t columns_;
    std::int32_t layout_;
    std::int32_t grow_;
    std::int32_t preparedInsert_ = -1;
    std::vector<ui::View*> views_; // null: the reserved cell
};
