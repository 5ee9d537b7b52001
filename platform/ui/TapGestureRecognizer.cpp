/*
 * Counts fingers and completed taps from touch events and moves the recogniser to Recognized or
 * Failed. Touches going down raise the finger count, and a tap is complete when the last finger
 * lifts. Between taps a timer on the shared clock waits for the next one, and any new touch stops
 * it.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <QLineF>

namespace ui {

TapGestureRecognizer::~TapGestureRecognizer()
{
    cancelTimer();
}

void TapGestureRecognizer::cancelTimer()
{
    // The task is cancelled on the clock that scheduled it, which is why that clock is kept beside
    // the id.
    if (timer_ && timerClock_)
        timerClock_->cancel(timer_);
    timer_ = 0;
    timerClock_.reset();
}

void TapGestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, Event*)
{
    cancelTimer();
    if (fingersDown_ == 0)
        fingersInTap_ = 0;
    fingersDown_ += int(touches.size());
    // Keeps the peak, because fingers may lift in separate events: with two fingers the count goes
    // 2, 1, 0, and the tap is still judged as 2.
    fingersInTap_ = std::max(fingersInTap_, fingersDown_);
    if (fingersDown_ > touchesRequired_) {
        setState(State::Failed);
        return;
    }
    if (taps_ == 0 || fingersDown_ == int(touches.size()))
        start_ = centroidInWindow();
    if (taps_ > 0 && QLineF(start_, centroidInWindow()).length() > allowableMovement * 4)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesMovedWithEvent(const TouchSet& touches, Event*)
{
    for (Touch* touch : touches) {
        const QLineF moved(touch->locationInView(nullptr), start_);
        // The allowance grows with the fingers required: 10 points for one, 20 for two.
        if (moved.length() > allowableMovement * std::max(1, touchesRequired_)) {
            setState(State::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEndedWithEvent(const TouchSet& touches, Event*)
{
    fingersDown_ -= int(touches.size());
    if (fingersDown_ > 0)
        return;
    fingersDown_ = 0;
    if (fingersInTap_ != touchesRequired_) {
        setState(State::Failed);
        return;
    }
    ++taps_;
    if (taps_ >= tapsRequired_) {
        setState(State::Recognized);
        return;
    }
    // Wait for the next tap; without one in time the gesture fails.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timerClock_ = fnd::Clock::shared();
    // The task holds only a weak pointer, so a pending wait does not keep the recogniser alive.
    // Clearing the id first marks the task as already run.
    timer_ = timerClock_->schedule(fnd::seconds(maximumTapInterval), [weak] {
        if (auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock())) {
            self->timer_ = 0;
            self->setState(State::Failed);
        }
    });
}

void TapGestureRecognizer::touchesCancelledWithEvent(const TouchSet&, Event*)
{
    setState(State::Failed);
}

void TapGestureRecognizer::reset()
{
    cancelTimer();
    taps_ = 0;
    fingersDown_ = 0;
    fingersInTap_ = 0;
}

} // namespace ui
