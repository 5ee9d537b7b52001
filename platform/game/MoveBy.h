#pragma once

#include "platform/game/MoveTo.h"

namespace game {

// Moves the node by an offset from where it is when the action starts.
class MoveBy : public MoveTo {
public:
    static std::shared_ptr<MoveBy> actionWithDurationPosition(double duration, const QPointF& delta);

    void startWithTarget(Node* target) override;

private:
    MoveBy(double duration, const QPointF& delta);

    QPointF delta_;
};

} // namespace game
