/*
 * Runs another action over the same duration, handing it each progress value bent by a power
 * curve.
 */
#include "platform/game/EaseIn.h"

#include <cmath>

namespace game {

// The base is built first, so the duration is read before the pointer is moved away.
EaseIn::EaseIn(std::shared_ptr<Action> action, double rate)
    : Action(action ? action->duration() : 0), inner_(std::move(action)), rate_(rate)
{
}

std::shared_ptr<EaseIn> EaseIn::actionWithActionRate(std::shared_ptr<Action> action, double rate)
{
    return std::shared_ptr<EaseIn>(new EaseIn(std::move(action), rate));
}

void EaseIn::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    if (inner_)
        inner_->startWithTarget(target);
}

void EaseIn::stop()
{
    if (inner_)
        inner_->stop();
    Action::stop();
}

void EaseIn::update(double t)
{
    // With rate 2, a t of 0.5 reaches the inner action as 0.25.
    if (inner_)
        inner_->update(std::pow(t, rate_));
}

} // namespace game
