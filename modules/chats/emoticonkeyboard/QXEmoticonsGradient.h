#pragma once

#include "platform/ui/Color.h"

#include <QLinearGradient>
#include <QPainter>

// The keyboard's surfaces are vertical two-colour gradients over the drawn rectangle, padded
// beyond both ends.
inline void qxFillVerticalGradient(QPainter& painter, const QRectF& rect, const ui::Color& top, const ui::Color& bottom)
{
    QLinearGradient gradient(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()));
    gradient.setColorAt(0, top.qColor());
    gradient.setColorAt(1, bottom.qColor());
    painter.fillRect(rect, gradient);
}
