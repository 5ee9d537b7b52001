/*
 * Tracks the centroid of the fingers in window coordinates, derives translation and velocity from
 * it, and drives the recognizer's state. A pan begins once enough fingers have moved the centroid
 * far enough from the start point, changes with each later move and ends when the last fingers
 * lift. Callers read the vectors through toView, which turns them into a view's coordinates.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QLineF>

namespace ui {

QPointF PanGestureRecognizer::toView(const QPointF& windowVector, const View* view) const
{
    if (!view || !this->view())
        return windowVector;
    Window* window = this->view()->window();
    // A vector has no position, so the converted window origin is subtracted to cancel the view's
    // offset and leave only direction and length.
    const QPointF origin = view->convertShownPointFromView(QPointF(0, 0), window);
    return view->convertShownPointFromView(windowVector, window) - origin;
}

QPointF PanGestureRecognizer::translationInView(const View* view) const
{
    return toView(centroidInWindow() - start_, view);
}

void PanGestureRecognizer::setTranslationInView(const QPointF& translation, const View* view)
{
    // Moves the origin so that the present position reads as `translation` (views that take
    // pans are not scaled, so a view's vector is the window's).
    Q_UNUSED(view);
    start_ = centroidInWindow() - translation;
}

QPointF PanGestureRecognizer::velocityInView(const View* view) const
{
    return toView(velocity_, view);
}

void PanGestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, Event*)
{
    if (int(trackedTouches().size()) > maximumTouches_) {
        // One finger too many fails a pan that has not begun but ends one under way.
        setState(state() == State::Possible ? State::Failed : State::Ended);
        return;
    }
    start_ = centroidInWindow();
    lastPoint_ = start_;
    lastTime_ = touches.front()->timestamp();
}

void PanGestureRecognizer::touchesMovedWithEvent(const TouchSet& touches, Event*)
{
    const QPointF point = centroidInWindow();
    const double now = touches.front()->timestamp();
    if (now > lastTime_)
        velocity_ = (point - lastPoint_) / (now - lastTime_);
    lastPoint_ = point;
    lastTime_ = now;
    if (state() == State::Possible) {
        if (int(trackedTouches().size()) < minimumTouches_)
            return;
        // A move of (6, 8) has length 10 and is enough. start_ stays put, so the first translation
        // reported already includes this distance.
        if (QLineF(start_, point).length() < hysteresis)
            return;
        setState(State::Began);
        return;
    }
    setState(State::Changed);
}

void PanGestureRecognizer::touchesEndedWithEvent(const TouchSet& touches, Event*)
{
    if (state() == State::Possible) {
        // More tracked fingers than lifting ones means some are still down, and the recognizer
        // keeps waiting.
        if (trackedTouches().size() <= touches.size())
            setState(State::Failed);
        return;
    }
    if (trackedTouches().size() <= touches.size())
        setState(State::Ended);
}

void PanGestureRecognizer::touchesCancelledWithEvent(const TouchSet&, Event*)
{
    setState(state() == State::Possible ? State::Failed : State::Cancelled);
}

void PanGestureRecognizer::reset()
{
    velocity_ = QPointF();
}

} // namespace ui
