/*
 * Notes the node's position at the start and sets points on the straight line to the end.
 */
#include "platform/game/MoveTo.h"

#include "platform/game/Node.h"

namespace game {

MoveTo::MoveTo(double duration, const QPointF& position) : Action(duration), end_(position) {}

std::shared_ptr<MoveTo> MoveTo::actionWithDurationPosition(double duration, const QPointF& position)
{
    return std::shared_ptr<MoveTo>(new MoveTo(duration, position));
}

void MoveTo::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    start_ = target->position();
}

void MoveTo::update(double t)
{
    // Going from x 10 to 30, a t of 0.25 gives 15.
    if (target_)
        target_->setPosition(start_ + (end_ - start_) * t);
}

} // namespace game
