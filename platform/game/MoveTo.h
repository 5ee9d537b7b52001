#pragma once

#include "platform/game/Action.h"

#include <QPointF>

namespace game {

// Moves the node's position to a point.
class MoveTo : public Action {
public:
    static std::shared_ptr<MoveTo> actionWithDurationPosition(double duration, const QPointF& position);

    void startWithTarget(Node* target) override;
    void update(double t) override;

protected:
    MoveTo(double duration, const QPointF& position);

    QPointF start_;
    QPointF end_;
};

} // namespace game
