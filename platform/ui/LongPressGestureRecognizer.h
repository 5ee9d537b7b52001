/*
 * Declares the hold recogniser: its settings can be changed between presses, while the start point
 * and the timer belong to the press in progress and are dropped or replaced for the next one.
 */
#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognises fingers held still (within the allowable movement) for the minimum press
// duration; it then follows their moves until they lift.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    qreal allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(qreal points) { allowableMovement_ = points; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    // Zero and negative counts become 1, so a press needs at least one finger.
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = std::max(1, touches); }

protected:
    void touchesBeganWithEvent(const TouchSet& touches, Event* event) override;
    void touchesMovedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesEndedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, Event* event) override;
    void reset() override;

private:
    void cancelTimer();

    // In seconds; read when the timer is armed, so a change does not affect a press already being
    // timed.
    double minimumPressDuration_ = 0.5;
    qreal allowableMovement_ = 10;
    int touchesRequired_ = 1;
    QPointF start_;
    fnd::Clock::TaskId timer_ = 0;
    // The clock that issued timer_, kept so that the task is cancelled on the same clock it was
    // scheduled on.
    std::shared_ptr<fnd::Clock> timerClock_;
};

} // namespace ui
