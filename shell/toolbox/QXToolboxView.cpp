/*
 * Rebuilds the section's icon grid whenever setFrame() runs, the constructor's call included, so
 * icons must be added again afterwards.
 */
#include "shell/toolbox/QXToolboxView.h"

#include "Framework/QXFramework/QXGridView/QXGridView.h"

#include <cmath>

QXToolboxView::QXToolboxView(const QRectF& frame, int columns, int hiddenColumns)
    : ui::View(QRectF()), columns_(columns), hiddenColumns_(hiddenColumns)
{
    setFrame(frame);
}

void QXToolboxView::setFrame(const QRectF& frame)
{
    ui::View::setFrame(frame);
    // Walks a copy, because removing an icon changes the subview list.
    if (grid_) {
        // The icons belong to the toolbox's lists, not to the old grid: take them out first.
        for (ui::View* icon : std::vector<ui::View*>(grid_->subviews().begin(), grid_->subviews().end()))
            icon->removeFromSuperview();
        grid_->removeFromSuperview();
        delete grid_;
        grid_ = nullptr;
    }
    const qreal width = frame.width();
    // A width of 320 with five columns gives cells of 64 × 80; the guard avoids dividing by zero
    // columns.
    const QSizeF cell = width > 0 && columns_ > 0 ? QSizeF(std::floor(width / columns_), 80) : QSizeF();
    grid_ = new QXGridView(QRectF(0, 3, width, std::max<qreal>(0, frame.height() - 6)), cell, 0,
                           columns_ - hiddenColumns_, 0, 1);
    addSubview(grid_);
}
