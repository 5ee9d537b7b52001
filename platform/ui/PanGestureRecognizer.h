#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <climits>

namespace ui {

// Recognises fingers dragged more than 10 points; follows them until they lift. The
// translation is measured from where the fingers went down.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    int minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(int touches) { minimumTouches_ = std::max(1, touches); }
    int maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(int touches) { maximumTouches_ = touches; }

    QPointF translationInView(const View* view) const;
    void setTranslationInView(const QPointF& translation, const View* view);
    QPointF velocityInView(const View* view) const; // points per second

    static constexpr qreal hysteresis = 10;

protected:
    void touchesBeganWithEvent(const TouchSet& touches, Event* event) override;
    void touchesMovedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesEndedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, Event* event) override;
    void reset() override;

private:
    QPointF toView(const QPointF& windowVector, const View* view) const;

    int minimumTouches_ = 1;
    int maximumTouches_ = INT_MAX;
    QPointF start_;        // window coordinates
    QPointF lastPoint_;
    QPointF velocity_;     // window points per second
    double lastTime_ = 0;
};

} // namespace ui
