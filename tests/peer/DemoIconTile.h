#pragma once

#include <QColor>
#include <QImage>

#include <functional>

class QPainter;

namespace peer {

// The demo's icons as an icon set would draw them: a rounded tile in one colour, lit at the
// top, with a white mark drawn on a 100-point square.
class DemoIconTile {
public:
    // The tile `inset` points in from the square's edges, at `size` pixels square; `mark`
    // paints with a white brush and no pen.
    static QImage picture(QColor colour, int size, qreal inset, const std::function<void(QPainter&)>& mark);
    // A game pad's white body, its cross and buttons cut out in `colour`.
    static void drawGamePad(QPainter& painter, QColor colour);
};

} // namespace peer
