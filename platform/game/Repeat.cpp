/*
 * Plays an inner action several times by turning the progress it receives into seconds and handing
 * them to the inner action's step. Each round starts the inner action, steps it until it is done,
 * stops it and counts it. Progress that falls back hands out no time.
 */
#include "platform/game/Repeat.h"

#include <algorithm>

namespace game {

Repeat::Repeat(std::shared_ptr<Action> action, unsigned times)
    : Action(action ? action->duration() * times : 0), inner_(std::move(action)), times_(inner_ ? times : 0)
{
}

std::shared_ptr<Repeat> Repeat::actionWithActionTimes(std::shared_ptr<Action> action, unsigned times)
{
    return std::shared_ptr<Repeat>(new Repeat(std::move(action), times));
}

void Repeat::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    done_ = 0;
    started_ = false;
    position_ = 0;
}

void Repeat::stop()
{
    if (started_)
        inner_->stop();
    started_ = false;
    Action::stop();
}

bool Repeat::isDone() const
{
    return done_ >= times_;
}

void Repeat::update(double t)
{
    auto self = shared_from_this();
    const double goal = t >= 1 ? duration_ : t * duration_;
    double delta = std::max(0.0, goal - position_);
    position_ = std::max(position_, goal);
    while (done_ < times_ && target_) {
        if (!started_) {
            inner_->startWithTarget(target_);
            started_ = true;
        }
        const double left = std::max(0.0, inner_->duration() - inner_->elapsed());
        // With an inner action of 2 s played three times, moving t from 0 to 0.5 gives a delta of
        // 3: the first round takes 2 and the second 1. At t = 1 each round gets all it still
        // needs, whatever rounding left in delta.
        const double give = t >= 1 ? left : std::min(delta, left);
        inner_->step(give);
        delta -= give;
        if (!target_ || !inner_->isDone())
            return;
        inner_->stop();
        started_ = false;
        ++done_;
    }
}

} // namespace game
