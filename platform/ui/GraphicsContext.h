#pragma once

#include "platform/ui/Image.h"

#include <QPainter>
#include <QSizeF>

namespace ui {

// The current graphics context: the painter that drawRect, string drawing, image drawing and
// colour setting work on. Views push their painter around drawRect; image contexts push a
// painter on a bitmap. Main thread only, like all drawing.
QPainter* graphicsGetCurrentContext();
void graphicsPushContext(QPainter* painter);
void graphicsPopContext();

// Drawing into a new bitmap of `size` points (scale 0 means the main screen's scale).
void graphicsBeginImageContext(const QSizeF& size);
void graphicsBeginImageContextWithOptions(const QSizeF& size, bool opaque, qreal scale);
Image graphicsGetImageFromCurrentImageContext();
void graphicsEndImageContext();

// Fills `rect` with the current fill colour.
void rectFill(const QRectF& rect);

// Pushes a painter for the lifetime of the guard.
class GraphicsContextScope {
public:
    explicit GraphicsContextScope(QPainter* painter) { graphicsPushContext(painter); }
    ~GraphicsContextScope() { graphicsPopContext(); }
    GraphicsContextScope(const GraphicsContextScope&) = delete;
    GraphicsContextScope& operator=(const GraphicsContextScope&) = delete;
};

} // namespace ui
