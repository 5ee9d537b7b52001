/*
 * Translates centre-based and tangent arcs into QPainterPath calls. The tangent form works out the
 * circle's centre and its two touching points, then hands the angles to the centre-based form,
 * which draws the joining line and the arc.
 */
#include "Framework/QXFramework/QXDrawing/QXPathArcs.h"

#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kTwoPi = 2 * M_PI;

qreal arcsDegrees(qreal radians)
{
    return radians * 180.0 / M_PI;
}

} // namespace

void qxPathAddArc(QPainterPath& path, const QPointF& centre, qreal radius, qreal startAngle, qreal endAngle,
                  bool clockwise)
{
    // The sign of the sweep must match the direction. From 0 to -π/2 with clockwise false, -π/2
    // grows by 2π to 3π/2, the long way round.
    qreal sweep = endAngle - startAngle;
    if (!clockwise) {
        while (sweep < 0)
            sweep += kTwoPi;
    } else {
        while (sweep > 0)
            sweep -= kTwoPi;
    }
    const QPointF start(centre.x() + radius * std::cos(startAngle), centre.y() + radius * std::sin(startAngle));
    if (path.elementCount() == 0)
        path.moveTo(start);
    else
        path.lineTo(start);
    // Qt measures angles counter-clockwise on a y-down screen: the opposite sign.
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    path.arcTo(box, -arcsDegrees(startAngle), -arcsDegrees(sweep));
}

void qxPathAddArcToPoint(QPainterPath& path, const QPointF& corner, const QPointF& towards, qreal radius)
{
    // An empty path has no current point; using the corner makes lu zero, so the path merely
    // starts there.
    const QPointF current = path.elementCount() ? path.currentPosition() : corner;
    const QPointF u = current - corner;
    const QPointF v = towards - corner;
    const qreal lu = std::hypot(u.x(), u.y());
    const qreal lv = std::hypot(v.x(), v.y());
    const qreal cross = u.x() * v.y() - u.y() * v.x();
    // Also keeps out the cases where the divisions below would have a zero divisor.
    if (radius <= 0 || lu == 0 || lv == 0 || std::abs(cross) < 1e-12) {
        if (path.elementCount() == 0)
            path.moveTo(corner);
        else
            path.lineTo(corner);
        return;
    }
    const QPointF du = u / lu;
    const QPointF dv = v / lv;
    // Rounding can push the product just past 1, for which acos gives NaN.
    const qreal cosTheta = std::clamp(du.x() * dv.x() + du.y() * dv.y(), -1.0, 1.0);
    const qreal theta = std::acos(cosTheta); // angle between the two legs at the corner
    // For a right angle and radius 10, tan(π/4) = 1 puts the tangent points 10 from the corner,
    // and the centre lies 10 / sin(π/4) ≈ 14.14 away.
    const qreal tangentDistance = radius / std::tan(theta / 2);
    const QPointF t1 = corner + du * tangentDistance;
    const QPointF t2 = corner + dv * tangentDistance;
    // The centre lies on the bisector, at radius from both legs.
    QPointF bisector = du + dv;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (radius / std::sin(theta / 2));
    const qreal a1 = std::atan2(t1.y() - centre.y(), t1.x() - centre.x());
    const qreal a2 = std::atan2(t2.y() - centre.y(), t2.x() - centre.x());
    // The short way round, which is the side the corner lies on.
    qreal sweep = a2 - a1;
    // atan2 jumps at ±π: a1 = 3 and a2 = -3 differ by -6, which becomes about 0.28.
    while (sweep > M_PI)
        sweep -= kTwoPi;
    while (sweep < -M_PI)
        sweep += kTwoPi;
    // The direction follows the sweep's sign, so qxPathAddArc leaves the sweep unchanged.
    qxPathAddArc(path, centre, radius, a1, a1 + sweep, sweep < 0);
}
