#pragma once

#include <QPainterPath>
#include <QRectF>

// The speech bubble of the status-text controls: a rounded body over a bottom strip of 10
// points that holds a small curved tail at the lower left.
namespace qxcloud {

inline constexpr qreal kTailHeight = 10;

// The body (rounded by `radius`) and the tail, as two closed sub-paths filled non-zero.
QPainterPath cloudPath(const QRectF& bounds, qreal radius);
// Where the inner text sits: inside the body by the radius on every side.
QRectF contentRect(const QRectF& bounds, qreal radius);

} // namespace qxcloud
