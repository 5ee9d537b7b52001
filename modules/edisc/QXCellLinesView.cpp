/*
 * Paints two lines, each one point high, across the full width of the view, and asks for a redraw
 * when either color is set.
 */
#include "modules/edisc/QXCellLinesView.h"

#include "platform/ui/GraphicsContext.h"

QXCellLinesView::QXCellLinesView(const QRectF& frame)
    : ui::View(frame)
{
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

void QXCellLinesView::setTopLineColor(const ui::Color& color)
{
    topLineColor_ = color;
    setNeedsDisplay();
}

void QXCellLinesView::setBottomLineColor(const ui::Color& color)
{
    bottomLineColor_ = color;
    setNeedsDisplay();
}

void QXCellLinesView::drawRect(const QRectF& rect)
{
    ui::View::drawRect(rect);
    const QRectF area = bounds();
    topLineColor_.setFill();
    ui::rectFill(QRectF(0, 0, area.width(), 1));
    bottomLineColor_.setFill();
    // At a height of 44 this covers 43 to 44.
    ui::rectFill(QRectF(0, area.height() - 1, area.width(), 1));
}
