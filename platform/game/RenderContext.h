#pragma once

#include <QPainter>
#include <QRectF>
#include <QTransform>

namespace game {

// What a frame is drawn with: the painter, and the window in engine points (origin at the
// bottom left) so that nodes can skip what lies outside it.
struct RenderContext {
    QPainter* painter = nullptr;
    QRectF window;       // engine points
    QRectF deviceWindow; // the same in the painter's device coordinates
};

// The painter transform for content drawn with y downwards (images, text) inside a node whose
// own space (y upwards) maps to the device through `nodeToDevice`: content of height h then
// spans y from -h to 0.
inline QTransform contentTransform(const QTransform& nodeToDevice)
{
    return QTransform::fromScale(1, -1) * nodeToDevice;
}

} // namespace game
