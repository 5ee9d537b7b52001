/*
 * Computes the bubble's outline and the rectangle for its content from the same bounds and radius,
 * both leaving kTailHeight free at the bottom, so the two agree when given equal arguments.
 */
#include "Framework/QXFramework/QXStatusText/QXCloudShape.h"

#include "Framework/QXFramework/QXDrawing/QXPathArcs.h"

namespace qxcloud {

QPainterPath cloudPath(const QRectF& bounds, qreal radius)
{
    const QRectF body(bounds.x(), bounds.y(), bounds.width(), bounds.height() - kTailHeight);
    // Its edges mark where the straight sides meet the corner arcs.
    const QRectF inner = body.adjusted(radius, radius, -radius, -radius);
    QPainterPath path;
    path.moveTo(inner.left(), body.top());
    qxPathAddArcToPoint(path, body.topLeft(), QPointF(body.left(), inner.top()), radius);
    path.lineTo(body.left(), inner.bottom());
    qxPathAddArcToPoint(path, body.bottomLeft(), QPointF(inner.left(), body.bottom()), radius);
    path.lineTo(inner.right(), body.bottom());
    qxPathAddArcToPoint(path, body.bottomRight(), QPointF(body.right(), inner.bottom()), radius);
    path.lineTo(body.right(), inner.top());
    qxPathAddArcToPoint(path, body.topRight(), QPointF(inner.right(), body.top()), radius);
    path.lineTo(inner.left(), body.top());
    path.closeSubpath();

    // The tail hangs from the body's bottom edge, placed from the end of the left corner: with
    // bounds at x 0 and radius 10, l is 10 and the tail meets the body between 20 and 29.
    const qreal l = inner.left();
    const qreal t = body.bottom();
    QPainterPath tail;
    tail.moveTo(l + 19, t);
    qxPathAddArcToPoint(tail, QPointF(l + 19, t + 10), QPointF(l + 10, t + 10), 10);
    qxPathAddArcToPoint(tail, QPointF(l + 10, t + 10), QPointF(l + 10, t), 10);
    tail.lineTo(l + 19, t);
    tail.closeSubpath();
    path.addPath(tail);
    path.setFillRule(Qt::WindingFill);
    return path;
}

QRectF contentRect(const QRectF& bounds, qreal radius)
{
    // Bounds of 100 by 60 with radius 10 give 80 by 30 at (10, 10). Bounds under two radii wide,
    // or under that plus the tail in height, give a negative size.
    return QRectF(bounds.x() + radius, bounds.y() + radius, bounds.width() - 2 * radius,
                  bounds.height() - 2 * radius - kTailHeight);
}

} // namespace qxcloud
