#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cmath>

namespace ui {

// Insets of a rectangle's four edges, in points (content insets, button insets, caps).
struct EdgeInsets {
    qreal top = 0;
    qreal left = 0;
    qreal bottom = 0;
    qreal right = 0;

    bool operator==(const EdgeInsets& other) const = default;
};

inline EdgeInsets edgeInsetsMake(qreal top, qreal left, qreal bottom, qreal right)
{
    return EdgeInsets{top, left, bottom, right};
}

inline QRectF edgeInsetsInsetRect(const QRectF& rect, const EdgeInsets& insets)
{
    return QRectF(rect.x() + insets.left, rect.y() + insets.top,
                  rect.width() - insets.left - insets.right, rect.height() - insets.top - insets.bottom);
}

// The smallest rectangle with whole-number coordinates that contains `rect`.
inline QRectF rectIntegral(const QRectF& rect)
{
    if (rect.isNull() && rect.topLeft().isNull())
        return rect;
    const qreal left = std::floor(rect.left());
    const qreal top = std::floor(rect.top());
    const qreal right = std::ceil(rect.right());
    const qreal bottom = std::ceil(rect.bottom());
    return QRectF(left, top, right - left, bottom - top);
}

// Halves away from zero, as the phone's geometry code rounds.
inline qreal roundPoint(qreal v)
{
    return std::round(v);
}

} // namespace ui
