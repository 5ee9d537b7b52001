#pragma once

#include <QPainterPath>
#include <QPointF>

// The arc operations of the phone's 2D drawing, on a QPainterPath in view coordinates (y down).
// Angles are in radians and measured as in those coordinates: 0 along +x, π/2 along +y.

// An arc of `radius` about `centre` from `startAngle` to `endAngle`: with `clockwise` false
// the angle grows from start to end, with true it shrinks. A line joins the path's current
// point to the arc's start (a path without one starts there).
void qxPathAddArc(QPainterPath& path, const QPointF& centre, qreal radius, qreal startAngle, qreal endAngle,
                  bool clockwise);

// The arc of `radius` tangent to the line from the current point to `corner` and to the line
// from `corner` to `towards`, joined to the current point by a line. A straight line to the
// corner when the three points are in line or the radius is 0.
void qxPathAddArcToPoint(QPainterPath& path, const QPointF& corner, const QPointF& towards, qreal radius);
