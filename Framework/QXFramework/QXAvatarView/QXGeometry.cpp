/*
 * Computes sizes and positions in float and returns them as Qt types. Alignment splits its
 * position number into a row and a column, and reuses the two centring functions for the middle
 * ones.
 */
#include "Framework/QXFramework/QXAvatarView/QXGeometry.h"

#include <algorithm>
#include <cmath>

QSizeF QXSizeScaledByFactor(const QSizeF& size, float factor)
{
    return QSizeF(float(size.width()) * factor, float(size.height()) * factor);
}

QSizeF QXSizeScaledToFitSize(const QSizeF& size, const QSizeF& maximum)
{
    const float w = float(size.width());
    const float h = float(size.height());
    // The larger ratio decides, so both sides fit: 200 by 100 into 50 by 50 gives r = 4 and a
    // result of 50 by 25. At r = 1 or below the size is kept.
    const float r = std::max(w / float(maximum.width()), h / float(maximum.height()));
    if (r > 1.0f) {
        const float inverse = 1.0f / r;
        return QSizeF(w * inverse, h * inverse);
    }
    return QSizeF(w, h);
}

QRectF QXRectCenteredVerticallyInRect(const QRectF& a, const QRectF& b)
{
    // Only the offset is rounded: heights 25 and 10 give 7.5, hence 8, and a b.y() of 0.5 leads to
    // 8.5.
    const float offset = std::round((float(b.height()) - float(a.height())) / 2.0f);
    return QRectF(a.x(), float(b.y()) + offset, a.width(), a.height());
}

QRectF QXRectCenteredHorizontallyInRect(const QRectF& a, const QRectF& b)
{
    const float offset = std::round((float(b.width()) - float(a.width())) / 2.0f);
    return QRectF(float(b.x()) + offset, a.y(), a.width(), a.height());
}

QRectF QXRectAlignedInRect(const QRectF& a, const QRectF& b, unsigned position)
{
    if (position >= 9)
        return a;
    QRectF placed = a;
    // The quotient is the row and the remainder the column: 5 gives row 1, column 2, which is
    // middle right.
    switch (position / 3) {
    case 0:
        placed.moveTop(b.y());
        break;
    case 1:
        placed = QXRectCenteredVerticallyInRect(placed, b);
        break;
    default:
        placed.moveTop(float(b.y()) + float(b.height()) - float(a.height()));
        break;
    }
    switch (position % 3) {
    case 0:
        placed.moveLeft(b.x());
        break;
    case 1:
        placed = QXRectCenteredHorizontallyInRect(placed, b);
        break;
    default:
        placed.moveLeft(float(b.x()) + float(b.width()) - float(a.width()));
        break;
    }
    return placed;
}
