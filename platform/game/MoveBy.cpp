/*
 * Turns an offset into an end point at the start, leaving the movement to MoveTo.
 */
#include "platform/game/MoveBy.h"

#include "platform/game/Node.h"

namespace game {

MoveBy::MoveBy(double duration, const QPointF& delta) : MoveTo(duration, QPointF()), delta_(delta) {}

std::shared_ptr<MoveBy> MoveBy::actionWithDurationPosition(double duration, const QPointF& delta)
{
    return std::shared_ptr<MoveBy>(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target)
{
    MoveTo::startWithTarget(target);
    // Needs the start_ just read: (10, 20) plus (5, 0) ends at (15, 20).
    end_ = start_ + delta_;
}

} // namespace game
