#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <QFlags>

namespace ui {

// Recognises a quick stroke in one of the allowed directions: at least 30 points along it,
// at most half as far across it, within half a second of touch-down.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    enum DirectionFlag { Right = 1 << 0, Left = 1 << 1, Up = 1 << 2, Down = 1 << 3 };
    Q_DECLARE_FLAGS(Direction, DirectionFlag)

    using GestureRecognizer::GestureRecognizer;

    Direction direction() const { return direction_; }
    void setDirection(Direction direction) { direction_ = direction; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = std::max(1, touches); }

    static constexpr qreal minimumDistance = 30;
    static constexpr double maximumDuration = 0.5;

protected:
    void touchesBeganWithEvent(const TouchSet& touches, Event* event) override;
    void touchesMovedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesEndedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, Event* event) override;

private:
    Direction direction_ = Right;
    int touchesRequired_ = 1;
    QPointF start_;
    double startTime_ = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SwipeGestureRecognizer::Direction)

} // namespace ui
