#pragma once

#include <QRectF>
#include <QSizeF>

// Scaling of sizes and placing of rectangles, computed in single precision like the drawing
// code's geometry. Pure functions, safe on any thread.

// (w × s, h × s): a size in points turned into pixels with the screen scale.
QSizeF QXSizeScaledByFactor(const QSizeF& size, float factor);
// The size shrunk to fit `maximum`, keeping its proportions; never enlarged.
QSizeF QXSizeScaledToFitSize(const QSizeF& size, const QSizeF& maximum);
// `a` moved vertically (or horizontally) to the middle of `b`, rounded to whole points (halves
// away from zero); its other coordinate and its size are kept.
QRectF QXRectCenteredVerticallyInRect(const QRectF& a, const QRectF& b);
QRectF QXRectCenteredHorizontallyInRect(const QRectF& a, const QRectF& b);
// `a` placed in `b` at one of nine positions, row by row: 0 top left, 1 top centre, 2 top right,
// 3 middle left, 4 centre, 5 middle right, 6 bottom left, 7 bottom centre, 8 bottom right. `a`
// unchanged for 9 and above. The size of `a` never changes.
QRectF QXRectAlignedInRect(const QRectF& a, const QRectF& b, unsigned position);
