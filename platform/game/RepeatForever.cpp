/*
 * Restarts an inner action each time it finishes, carrying leftover frame time into the next round
 * so that the loop keeps its pace. It overrides step rather than update, because it has no
 * duration of its own to measure progress against.
 */
#include "platform/game/RepeatForever.h"

#include <algorithm>

namespace game {

RepeatForever::RepeatForever(std::shared_ptr<Action> action) : Action(0), inner_(std::move(action)) {}

std::shared_ptr<RepeatForever> RepeatForever::actionWithAction(std::shared_ptr<Action> action)
{
    return std::shared_ptr<RepeatForever>(new RepeatForever(std::move(action)));
}

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    started_ = false;
}

void RepeatForever::stop()
{
    if (started_ && inner_)
        inner_->stop();
    started_ = false;
    Action::stop();
}

void RepeatForever::step(double dt)
{
    if (!inner_)
        return;
    auto self = shared_from_this();
    elapsed_ += std::max(0.0, dt);
    double delta = std::max(0.0, dt);
    // An action without duration runs once a frame rather than without end.
    for (bool first = true; target_ && (first || delta > 0); first = false) {
        if (!started_) {
            inner_->startWithTarget(target_);
            started_ = true;
        }
        // With an inner action of 0.3 s and a frame of 0.5 s, the first round takes 0.3 and the
        // next starts in the same frame with the remaining 0.2.
        const double give = std::min(delta, std::max(0.0, inner_->duration() - inner_->elapsed()));
        inner_->step(give);
        delta -= give;
        if (!target_ || !inner_->isDone())
            return;
        inner_->stop();
        started_ = false;
        if (inner_->duration() <= 0)
            return;
    }
}

} // namespace game
