/*
 * Judges a stroke by how far the centroid of the tracked touches has moved since touch-down.
 * Nothing is decided until the longer axis reaches minimumDistance; then a single check of
 * direction, straightness and time ends in Recognized or Failed.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <cmath>

namespace ui {

void SwipeGestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, Event*)
{
    if (int(trackedTouches().size()) > touchesRequired_) {
        setState(State::Failed);
        return;
    }
    // Each further finger shifts the centroid, so its landing restarts both the position and the
    // time.
    start_ = centroidInWindow();
    startTime_ = touches.front()->timestamp();
}

void SwipeGestureRecognizer::touchesMovedWithEvent(const TouchSet& touches, Event*)
{
    if (int(trackedTouches().size()) != touchesRequired_)
        return;
    const QPointF delta = centroidInWindow() - start_;
    const double elapsed = touches.front()->timestamp() - startTime_;
    const qreal dx = delta.x(), dy = delta.y();
    const bool horizontal = std::abs(dx) >= std::abs(dy);
    const qreal along = horizontal ? std::abs(dx) : std::abs(dy);
    const qreal across = horizontal ? std::abs(dy) : std::abs(dx);
    if (along < minimumDistance)
        return;
    DirectionFlag moved = horizontal ? (dx > 0 ? Right : Left) : (dy > 0 ? Down : Up);
    // A move of 40 right and 15 down passes as Right; 25 down fails, being over half of 40.
    if (!direction_.testFlag(moved) || across > along / 2 || elapsed > maximumDuration) {
        setState(State::Failed);
        return;
    }
    setState(State::Recognized);
}

void SwipeGestureRecognizer::touchesEndedWithEvent(const TouchSet&, Event*)
{
    setState(State::Failed);
}

void SwipeGestureRecognizer::touchesCancelledWithEvent(const TouchSet&, Event*)
{
    setState(State::Failed);
}

} // namespace ui
