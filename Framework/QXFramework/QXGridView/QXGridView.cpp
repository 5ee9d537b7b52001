/*
 * Keeps subviews in a flat array of cells and turns an array index into a position. Inserting,
 * removing and reserving share one path: drop a reserved cell, edit views_, call
 * updateContentSize(), then updatePositionsFromIndex() from the first cell affected. The size is
 * settled first because cellCenterWithIndex() reads rows_ and columns_, which growing may raise. A
 * null entry in views_ marks the reserved cell and preparedInsert_ holds its index or -1, so the
 * two must change together.
 */
#include "Framework/QXFramework/QXGridView/QXGridView.h"

#include <algorithm>
#include <cmath>

QXGridView::QXGridView(const QRectF& frame, const QSizeF& cellSize, std::int32_t rows, std::int32_t columns,
                       std::int32_t layout, std::int32_t grow)
    : ui::View(frame), cellSize_(cellSize), rows_(rows), columns_(columns), layout_(layout), grow_(grow)
{
    // Each dimension is raised to 0 first, since a negative product cast to size_t would ask for
    // an enormous buffer.
    views_.reserve(size_t(std::max(0, rows_) * std::max(0, columns_)));
    updateContentSize();
}

std::int32_t QXGridView::count() const
{
    return std::int32_t(views_.size()) - (preparedInsert_ != -1 ? 1 : 0);
}

ui::View* QXGridView::viewAtIndex(std::int32_t index) const
{
    // Skips the reserved cell: with cell 2 reserved, index 1 reads views_[1] and index 2 reads
    // views_[3].
    const std::int32_t at = (preparedInsert_ >= 0 && preparedInsert_ <= index) ? index + 1 : index;
    return at >= 0 && at < std::int32_t(views_.size()) ? views_[size_t(at)] : nullptr;
}

std::int32_t QXGridView::indexOfView(const ui::View* view) const
{
    if (!view)
        return -1;
    const auto found = std::find(views_.begin(), views_.end(), view);
    return found == views_.end() ? -1 : std::int32_t(found - views_.begin());
}

bool QXGridView::canInsert() const
{
    return grow_ != 0 || count() < rows_ * columns_;
}

void QXGridView::beginAnimation()
{
    ui::View::beginAnimationsContext(kAnimationID, nullptr);
    ui::View::setAnimationDuration(kAnimationDuration);
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseInOut);
}

QPointF QXGridView::cellCenterWithIndex(std::int32_t index) const
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    if (layout_ == 0) {
        // At least 1, so that a grid without columns does not divide by zero. With 4 columns,
        // index 6 falls in column 2 of row 1.
        const std::int32_t columns = std::max<std::int32_t>(1, columns_);
        column = index % columns;
        row = index / columns;
    } else {
        const std::int32_t rows = std::max<std::int32_t>(1, rows_);
        column = index / rows;
        row = index % rows;
    }
    // Adding 0.5 gives the middle of the cell: column 2 of 100-wide cells is centred on x = 250.
    const double x = (column + 0.5) * double(float(cellSize_.width()));
    const double y = (row + 0.5) * double(float(cellSize_.height()));
    return QPointF(float(x), float(y));
}

void QXGridView::updateContentSize()
{
    const std::int64_t n = std::int64_t(views_.size());
    // Only a growing grid adds cells; a fixed one keeps its size whatever it holds.
    if ((grow_ == 1 || grow_ == 2) && n > 0) {
        // The other dimension must hold at least one cell, or adding rows (columns) never helps.
        if (grow_ == 1 && columns_ <= 0)
            columns_ = 1;
        if (grow_ == 2 && rows_ <= 0)
            rows_ = 1;
        // A reserved cell counts in n, so it can add a row too. With grow 1, seven entries in 2
        // rows of 3 raise rows_ to 3; nothing here lowers it again after a removal.
        while (n > std::int64_t(rows_) * std::int64_t(columns_)) {
            if (grow_ == 1)
                ++rows_;
            else
                ++columns_;
        }
    }
    setFrame(QRectF(0, 0, float(cellSize_.width()) * float(columns_), float(cellSize_.height()) * float(rows_)));
}

void QXGridView::updatePositionsFromIndex(std::int32_t index)
{
    for (std::int32_t i = std::max<std::int32_t>(0, index); i < std::int32_t(views_.size()); ++i) {
        ui::View* view = views_[size_t(i)];
        if (!view)
            continue;
        view->setCenter(cellCenterWithIndex(i));
        // Centring can give half coordinates: a 50-wide view in a 75-wide cell starts at 12.5 and
        // is moved to 12, its size unchanged.
        QRectF f = view->frame();
        f.moveTo(std::floor(f.x()), std::floor(f.y()));
        view->setFrame(f);
    }
}

void QXGridView::addViewAnimated(ui::View* view, bool animated)
{
    // count() equals the array's length once the insert has dropped any reserved cell, so the view
    // lands at the end.
    insertViewAtIndexAnimated(view, count(), animated);
}

void QXGridView::insertViewAtIndexAnimated(ui::View* view, std::int32_t index, bool animated)
{
    if (animated)
        beginAnimation();
    // Must come before the clamp and the insert, because index counts real views. It is told not
    // to animate, as the block opened above already covers its moves.
    cancelPreparedInsertAnimated(false);
    addSubview(view);
    index = std::clamp<std::int32_t>(index, 0, std::int32_t(views_.size()));
    views_.insert(views_.begin() + index, view);
    updateContentSize();
    updatePositionsFromIndex(index);
    if (animated)
        ui::View::commitAnimations();
}

void QXGridView::takeViewAtIndex(std::int32_t index)
{
    if (index < 0 || index >= std::int32_t(views_.size()))
        return;
    ui::View* view = views_[size_t(index)];
    views_.erase(views_.begin() + index);
    if (view) {
        view->removeFromSuperview();
        delete view;
    }
}

void QXGridView::removeViewAtIndexAnimated(std::int32_t index, bool animated)
{
    if (animated)
        beginAnimation();
    cancelPreparedInsertAnimated(false);
    takeViewAtIndex(index);
    updateContentSize();
    updatePositionsFromIndex(index);
    if (animated)
        ui::View::commitAnimations();
}

void QXGridView::reserve(std::int32_t index)
{
    index = std::clamp<std::int32_t>(index, 0, std::int32_t(views_.size()));
    preparedInsert_ = index;
    views_.insert(views_.begin() + index, nullptr);
    updateContentSize();
    updatePositionsFromIndex(index + 1);
}

void QXGridView::prepareForInsertAtIndexAnimated(std::int32_t index, bool animated)
{
    if (animated)
        beginAnimation();
    cancelPreparedInsertAnimated(false);
    reserve(index);
    if (animated)
        ui::View::commitAnimations();
}

void QXGridView::cancelPreparedInsertAnimated(bool animated)
{
    if (preparedInsert_ == -1)
        return;
    if (animated)
        beginAnimation();
    const std::int32_t reserved = preparedInsert_;
    if (reserved < std::int32_t(views_.size()))
        views_.erase(views_.begin() + reserved);
    updateContentSize();
    updatePositionsFromIndex(reserved);
    preparedInsert_ = -1;
    if (animated)
        ui::View::commitAnimations();
}

void QXGridView::removeViewAndPrepareForInsertAtIndexAnimated(std::int32_t index, bool animated)
{
    if (animated)
        beginAnimation();
    cancelPreparedInsertAnimated(false);
    takeViewAtIndex(index);
    // Refills the gap just made, so later views keep their cells: removing view 2 of 0 to 4 leaves
    // the last two in cells 3 and 4.
    reserve(index);
    if (animated)
        ui::View::commitAnimations();
}
