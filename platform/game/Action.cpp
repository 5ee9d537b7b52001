/*
 * Turns elapsed time into progress for subclasses: step adds up the time and hands update the
 * share of the duration, held at 1 when a late frame overshoots.
 */
#include "platform/game/Action.h"

#include <algorithm>

namespace game {

Action::Action(double duration) : duration_(std::max(0.0, duration)) {}

void Action::startWithTarget(Node* target)
{
    target_ = target;
    elapsed_ = 0;
}

void Action::stop()
{
    target_ = nullptr;
}

void Action::step(double dt)
{
    elapsed_ += std::max(0.0, dt);
    update(duration_ > 0 ? std::min(1.0, elapsed_ / duration_) : 1.0);
}

void Action::update(double) {}

bool Action::isDone() const
{
    // Frame times are whole nanoseconds; durations decimal seconds.
    return elapsed_ + 1e-9 >= duration_;
}

} // namespace game
