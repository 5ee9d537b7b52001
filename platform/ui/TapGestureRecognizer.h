#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognises one or more taps of one or more fingers: each tap lifts within 10 points of where
// it went down, and the next tap comes within 0.35 s.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = std::max(1, taps); }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = std::max(1, touches); }

    static constexpr qreal allowableMovement = 10;
    static constexpr double maximumTapInterval = 0.35;

protected:
    void touchesBeganWithEvent(const TouchSet& touches, Event* event) override;
    void touchesMovedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesEndedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, Event* event) override;
    void reset() override;
    bool isAwaitingMoreTouches() const override { return taps_ > 0 && trackedTouches().empty(); }

private:
    void cancelTimer();

    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    int fingersDown_ = 0;
    int fingersInTap_ = 0;
    QPointF start_;
    fnd::Clock::TaskId timer_ = 0;
    std::shared_ptr<fnd::Clock> timerClock_;
};

} // namespace ui
