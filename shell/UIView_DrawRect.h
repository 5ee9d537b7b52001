#pragma once

#include <QRectF>

// drawRect:red:green:blue: of every view: strokes, in the current graphics context, the outline
// of `rect` 3 points wide in the colour (components 0 to 1, fully opaque). A debugging aid.
void drawRectRedGreenBlue(const QRectF& rect, qreal red, qreal green, qreal blue);
