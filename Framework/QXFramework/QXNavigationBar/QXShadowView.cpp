/*
 * Fills the rectangle given to drawRect with a vertical fade in black, from alpha 128 to alpha 0.
 */
#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"

#include "platform/ui/GraphicsContext.h"

#include <QLinearGradient>

QXShadowView::QXShadowView(const QRectF& frame) : ui::View(frame)
{
    // A clear, non-opaque background lets whatever lies behind show through the fading part.
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
}

void QXShadowView::drawRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    QLinearGradient shadow(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()));
    shadow.setColorAt(0, QColor(0, 0, 0, 128));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter->fillRect(rect, shadow);
}
