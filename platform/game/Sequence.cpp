/*
 * Runs actions one after another, starting each only when the one before it is done. Frame time
 * from step and progress from update both end in advance, which hands time to the current action
 * and passes what is left to the next. index_ marks the current action, and started_ tells whether
 * it still needs starting or stopping.
 */
#include "platform/game/Sequence.h"

#include <algorithm>

namespace game {

namespace {

double totalDuration(const std::vector<std::shared_ptr<Action>>& actions)
{
    double total = 0;
    for (const auto& action : actions)
        total += action->duration();
    return total;
}

} // namespace

Sequence::Sequence(std::vector<std::shared_ptr<Action>> actions)
    : Action(0), actions_(std::move(actions))
{
    // Null entries must go first, since the duration sum and advance use every entry unchecked.
    actions_.erase(std::remove(actions_.begin(), actions_.end(), nullptr), actions_.end());
    duration_ = totalDuration(actions_);
}

std::shared_ptr<Sequence> Sequence::actions(std::vector<std::shared_ptr<Action>> actions)
{
    return std::shared_ptr<Sequence>(new Sequence(std::move(actions)));
}

void Sequence::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    index_ = 0;
    started_ = false;
    position_ = 0;
}

void Sequence::stop()
{
    if (started_ && index_ < actions_.size())
        actions_[index_]->stop();
    started_ = false;
    Action::stop();
}

void Sequence::step(double dt)
{
    dt = std::max(0.0, dt);
    elapsed_ += dt;
    advance(dt, false);
}

void Sequence::update(double t)
{
    // Progress from an easing wrapped around the sequence: only forwards.
    const double goal = t >= 1 ? duration_ : t * duration_;
    advance(std::max(0.0, goal - position_), t >= 1);
}

bool Sequence::isDone() const
{
    return index_ >= actions_.size();
}

bool Sequence::isUnbounded() const
{
    return std::any_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->isUnbounded(); });
}

void Sequence::advance(double delta, bool finish)
{
    auto self = shared_from_this(); // a call inside may stop this sequence
    position_ += delta;
    while (index_ < actions_.size() && target_) {
        Action& action = *actions_[index_];
        if (!started_) {
            action.startWithTarget(target_);
            started_ = true;
        }
        const double left = std::max(0.0, action.duration() - action.elapsed());
        // An unbounded action takes all the time there is, and a finishing sequence gives each
        // action what it still needs. Otherwise, for actions of 0.2 and 0.5 s and a delta of 0.3,
        // the first gets 0.2 and the second 0.1.
        const double give = action.isUnbounded() ? delta : finish ? left : std::min(delta, left);
        action.step(give);
        delta = std::max(0.0, delta - give);
        if (!target_ || !action.isDone())
            return;
        action.stop();
        started_ = false;
        ++index_;
    }
}

} // namespace game
