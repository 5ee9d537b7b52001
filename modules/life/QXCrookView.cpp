/*
 * Draws two lines one unit high, in separately settable colours, on a clear background. Each
 * constructor ends up in the one taking a style, which picks the starting colours, and each colour
 * change asks for a redraw.
 */
#include "modules/life/QXCrookView.h"

#include "platform/ui/GraphicsContext.h"

QXCrookView::QXCrookView(const QRectF& frame) : QXCrookView(frame, 0) {}

QXCrookView::QXCrookView(const QRectF& frame, int style) : ui::View(frame)
{
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
    setContentMode(ui::ContentMode::Redraw);
    setStyle(style);
}

QXCrookView::QXCrookView(const QRectF& frame, const ui::Color& topLineColor, const ui::Color& bottomLineColor)
    : QXCrookView(frame, 0)
{
    // Style 0 has already set both colours by now, so these calls replace them.
    setTopLineColor(topLineColor);
    setBottomLineColor(bottomLineColor);
}

void QXCrookView::setStyle(int style)
{
    const ui::Color grey = ui::Color::colorWithWhiteAlpha(200.0 / 255.0, 1);
    if (style == 1) {
        setTopLineColor(grey);
        setBottomLineColor(ui::Color::whiteColor());
    } else {
        setTopLineColor(ui::Color::whiteColor());
        setBottomLineColor(grey);
    }
}

void QXCrookView::setTopLineColor(const ui::Color& color)
{
    topLineColor_ = color;
    setNeedsDisplay();
}

void QXCrookView::setBottomLineColor(const ui::Color& color)
{
    bottomLineColor_ = color;
    setNeedsDisplay();
}

void QXCrookView::drawRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    painter->fillRect(QRectF(rect.x(), rect.y(), rect.width(), 1), topLineColor_.brush());
    // QRectF's bottom() is y plus height, so for y 0 and height 44 this fills 43 to 44, the last
    // unit inside the rectangle.
    painter->fillRect(QRectF(rect.x(), rect.bottom() - 1, rect.width(), 1), bottomLineColor_.brush());
}
