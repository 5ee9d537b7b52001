#include "shell/UIView_DrawRect.h"

#include "platform/ui/GraphicsContext.h"

#include <QPainter>
#include <QPainterPath>

void drawRectRedGreenBlue(const QRectF& rect, qreal red, qreal green, qreal blue)
{
    QPainter* context = ui::graphicsGetCurrentContext();
    if (!context)
        return;
    // The outline's last corner is taken at the rectangle's own y, as the other corners are not.
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(rect.width(), 0);
    path.lineTo(rect.width(), rect.height());
    path.lineTo(0, rect.y() + rect.height());
    path.closeSubpath();
    context->save();
    QPen pen(QColor::fromRgbF(float(red), float(green), float(blue), 1.0f));
    pen.setWidthF(3);
    context->setPen(pen);
    context->setBrush(Qt::NoBrush);
    context->drawPath(path);
    context->restore();
}
