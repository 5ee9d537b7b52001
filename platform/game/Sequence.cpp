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

void Sequence::update(double t)
{
    auto self = shared_from_this(); // a call inside may stop this sequence
    const double goal = t >= 1 ? duration_ : t * duration_;
    double delta = std::max(0.0, goal - position_);
    position_ = std::max(position_, goal);
    while (index_ < actions_.size() && target_) {
        Action& action = *actions_[index_];
        if (!started_) {
            action.startWithTarget(target_);
            started_ = true;
        }
        const double give = t >= 1 ? action.duration() - action.elapsed()
                                   : std::min(delta, std::max(0.0, action.duration() - action.elapsed()));
        action.step(give);
        delta -= give;
        if (!target_ || !action.isDone())
            return;
        action.stop();
        started_ = false;
        ++index_;
    }
}

} // namespace game
