#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognises two fingers moving apart or together; `scale` is the distance between them
// relative to where they started (or to where setScale last put it).
class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    qreal scale() const { return scale_; }
    void setScale(qreal scale);
    qreal velocity() const { return velocity_; } // scale per second

    static constexpr qreal hysteresis = 8;

protected:
    void touchesBeganWithEvent(const TouchSet& touches, Event* event) override;
    void touchesMovedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesEndedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, Event* event) override;
    void reset() override;

private:
    qreal currentDistance() const;

    qreal startDistance_ = 0;
    qreal baseScale_ = 1;
    qreal scale_ = 1;
    qreal velocity_ = 0;
    double lastTime_ = 0;
};

} // namespace ui
