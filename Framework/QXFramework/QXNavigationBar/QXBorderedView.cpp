/*
 * Draws a rounded box from four settings, each of which requests a redraw when set to something
 * new. Drawing reads the colours through their getters, so the defaults apply there too.
 */
#include "Framework/QXFramework/QXNavigationBar/QXBorderedView.h"

#include "platform/ui/GraphicsContext.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

QXBorderedView::QXBorderedView(const QRectF& frame) : ui::View(frame)
{
    setContentMode(ui::ContentMode::Redraw);
    setBackgroundColor(ui::Color::clearColor());
}

void QXBorderedView::setCornerRadius(qreal radius)
{
    // Clamped before the comparison, so a negative radius on an already square box causes no
    // redraw.
    radius = std::max<qreal>(0, radius);
    if (radius == cornerRadius_)
        return;
    cornerRadius_ = radius;
    setNeedsDisplay();
}

void QXBorderedView::setBorderWidth(qreal width)
{
    width = std::max<qreal>(0, width);
    if (width == borderWidth_)
        return;
    borderWidth_ = width;
    setNeedsDisplay();
}

ui::Color QXBorderedView::borderColor() const
{
    // An invalid colour means none is set, so setting one brings the default back at the next
    // read.
    if (!borderColor_.isValid())
        borderColor_ = ui::Color::redColor();
    return borderColor_;
}

void QXBorderedView::setBorderColor(const ui::Color& color)
{
    borderColor_ = color;
    setNeedsDisplay();
}

ui::Color QXBorderedView::fillColor() const
{
    if (!fillColor_.isValid())
        fillColor_ = ui::Color::blueColor();
    return fillColor_;
}

void QXBorderedView::setFillColor(const ui::Color& color)
{
    fillColor_ = color;
    setNeedsDisplay();
}

QRectF QXBorderedView::shapeRectForBorderWidth(const QRectF& rect, qreal borderWidth)
{
    // A stroke lies half on each side of its path, so the path moves inwards by half the width.
    // Width 3 gives f = 1 and m = 1: an inset of 1.5 and a size smaller by 3. Width 2 gives an
    // inset of 1.
    const qreal f = std::floor(borderWidth / 2);
    const qreal m = qreal(qint64(borderWidth) % 2);
    return QRectF(rect.x() + f + m * 0.5, rect.y() + f + m * 0.5, rect.width() - (2 * f + m),
                  rect.height() - (2 * f + m));
}

void QXBorderedView::drawRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    QPainterPath shape;
    shape.addRoundedRect(shapeRectForBorderWidth(rect, borderWidth_), cornerRadius_, cornerRadius_);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shape, fillColor().brush());
    // A pen of width 0 would still draw a hairline in Qt, so no border means no stroke at all.
    if (borderWidth_ > 0) {
        QPen pen(borderColor().brush(), borderWidth_);
        painter->strokePath(shape, pen);
    }
    painter->restore();
}
