/*
 * Turns a hold into a gesture with a timer. Once the required fingers are down the timer is armed;
 * too much movement or a lift before it fires fails the gesture, and its callback moves the state
 * from Possible to Began. From then on moves report Changed and a lift reports Ended.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/ui/Touch.h"

#include <QLineF>

namespace ui {

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    cancelTimer();
}

void LongPressGestureRecognizer::cancelTimer()
{
    if (timer_ && timerClock_)
        timerClock_->cancel(timer_);
    timer_ = 0;
    timerClock_.reset();
}

void LongPressGestureRecognizer::touchesBeganWithEvent(const TouchSet&, Event*)
{
    // One finger too many fails a press still waiting, but cancels one that has already begun.
    if (int(trackedTouches().size()) > touchesRequired_) {
        setState(state() == State::Possible ? State::Failed : State::Cancelled);
        return;
    }
    start_ = centroidInWindow();
    if (int(trackedTouches().size()) < touchesRequired_)
        return;
    cancelTimer();
    // The task holds a weak reference, so a pending press neither keeps the recogniser alive nor
    // reaches it after its end.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timerClock_ = fnd::Clock::shared();
    timer_ = timerClock_->schedule(fnd::seconds(minimumPressDuration_), [weak] {
        if (auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock())) {
            // Forgotten first, so cancelTimer does not cancel a task that has already run.
            self->timer_ = 0;
            if (self->state() == State::Possible && !self->trackedTouches().empty())
                self->setState(State::Began);
        }
    });
}

void LongPressGestureRecognizer::touchesMovedWithEvent(const TouchSet&, Event*)
{
    if (state() == State::Possible) {
        if (QLineF(start_, centroidInWindow()).length() > allowableMovement_)
            setState(State::Failed);
        return;
    }
    setState(State::Changed);
}

void LongPressGestureRecognizer::touchesEndedWithEvent(const TouchSet&, Event*)
{
    if (state() == State::Possible)
        setState(State::Failed);
    else
        setState(State::Ended);
}

void LongPressGestureRecognizer::touchesCancelledWithEvent(const TouchSet&, Event*)
{
    setState(state() == State::Possible ? State::Failed : State::Cancelled);
}

void LongPressGestureRecognizer::reset()
{
    cancelTimer();
}

} // namespace ui
