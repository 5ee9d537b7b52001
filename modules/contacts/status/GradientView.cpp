/*
 * Paints one vertical gradient over the whole bounds of a see-through view, so what lies behind
 * stays visible.
 */
#include "modules/contacts/status/GradientView.h"

#include "platform/ui/GraphicsContext.h"

#include <QLinearGradient>

GradientView::GradientView(const QRectF& frame) : ui::View(frame)
{
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
}

void GradientView::drawRect(const QRectF&)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    // Outside a drawing pass there may be no current painter, and then nothing is drawn.
    if (!painter)
        return;
    const QRectF area = bounds();
    QLinearGradient shade(QPointF(area.center().x(), area.top()), QPointF(area.center().x(), area.bottom()));
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.3));
    painter->fillRect(area, shade);
}
