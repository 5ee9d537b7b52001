#pragma once

#include "platform/foundation/Clock.h"

#include <QImage>
#include <QPointF>

#include <vector>

namespace game {

class Node;

// What tests of the games use: fingers at engine points (origin at the bottom left) on the
// director's engine view, through the view layer's real touch delivery; the running scene
// rendered offscreen; nodes found by their tags.
class TestDriver {
public:
    // The engine point in the engine view's coordinates.
    static QPointF viewPoint(const QPointF& enginePoint);

    static void tap(const QPointF& enginePoint);
    // A finger held for `seconds` on the manual clock before it lifts.
    static void press(const QPointF& enginePoint, fnd::ManualClock& clock, double seconds);
    static void drag(const QPointF& from, const QPointF& to, int steps = 6);
    static void touchDown(const QPointF& enginePoint, int finger = 0);
    static void touchMove(const QPointF& enginePoint, int finger = 0);
    static void touchUp(const QPointF& enginePoint, int finger = 0);
    // Two fingers on a horizontal line through `center`, moving from one distance to the other.
    static void pinch(const QPointF& center, qreal fromDistance, qreal toDistance, int steps = 6);

    static QImage renderRunningScene(qreal scale = 1);

    // Follows the tags from `root` child by child; null where one is missing.
    static Node* nodeForTagPath(Node* root, const std::vector<int>& tags);
};

} // namespace game
