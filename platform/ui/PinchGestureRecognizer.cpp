/*
 * Turns the distance between two tracked fingers into a scale and its rate of change. When the
 * second finger lands, the distance and the scale so far become the base, and later moves multiply
 * that base scale by the ratio of distances. reset puts the scale back to 1 for the next pinch.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <QLineF>

namespace ui {

qreal PinchGestureRecognizer::currentDistance() const
{
    const TouchSet& touches = trackedTouches();
    if (touches.size() < 2)
        return 0;
    return QLineF(touches[0]->locationInView(nullptr), touches[1]->locationInView(nullptr)).length();
}

void PinchGestureRecognizer::setScale(qreal scale)
{
    // Later moves scale relative to this value.
    const qreal distance = currentDistance();
    if (distance > 0) {
        // Going from 100 to 150 points reads as 1.5; after setScale(1) the base distance is 150,
        // and 300 points read as 2.
        startDistance_ = distance;
        baseScale_ = scale;
    }
    scale_ = scale;
}

void PinchGestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, Event*)
{
    if (trackedTouches().size() > 2) {
        setState(state() == State::Possible ? State::Failed : State::Ended);
        return;
    }
    if (trackedTouches().size() == 2) {
        startDistance_ = currentDistance();
        baseScale_ = scale_;
        lastTime_ = touches.front()->timestamp();
    }
}

void PinchGestureRecognizer::touchesMovedWithEvent(const TouchSet& touches, Event*)
{
    // A base distance of 0, as reset leaves it, would divide by zero below.
    if (trackedTouches().size() != 2 || startDistance_ <= 0)
        return;
    const qreal distance = currentDistance();
    const qreal scale = baseScale_ * distance / startDistance_;
    const double now = touches.front()->timestamp();
    if (now > lastTime_)
        velocity_ = (scale - scale_) / (now - lastTime_);
    lastTime_ = now;
    if (state() == State::Possible) {
        // Either direction counts, by at least 8 points: 100 to 92 begins the pinch with a scale
        // of 0.92 when the base is 1.
        if (std::abs(distance - startDistance_) < hysteresis)
            return;
        scale_ = scale;
        setState(State::Began);
        return;
    }
    scale_ = scale;
    setState(State::Changed);
}

void PinchGestureRecognizer::touchesEndedWithEvent(const TouchSet&, Event*)
{
    if (state() == State::Possible) {
        if (trackedTouches().size() <= 2)
            setState(State::Failed);
        return;
    }
    // Either finger lifting ends the pinch, as one finger has no distance to measure.
    setState(State::Ended);
}

void PinchGestureRecognizer::touchesCancelledWithEvent(const TouchSet&, Event*)
{
    setState(state() == State::Possible ? State::Failed : State::Cancelled);
}

void PinchGestureRecognizer::reset()
{
    startDistance_ = 0;
    baseScale_ = 1;
    scale_ = 1;
    velocity_ = 0;
}

} // namespace ui
