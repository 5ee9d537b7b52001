/*
 * Notes the node's opacity at the start and blends from it to the wanted value.
 */
#include "platform/game/FadeTo.h"

#include "platform/game/Node.h"

#include <cmath>

namespace game {

FadeTo::FadeTo(double duration, std::uint8_t opacity) : Action(duration), to_(opacity) {}

std::shared_ptr<FadeTo> FadeTo::actionWithDurationOpacity(double duration, std::uint8_t opacity)
{
    return std::shared_ptr<FadeTo>(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    from_ = target->opacity();
}

void FadeTo::update(double t)
{
    // The difference is an int, so it can be negative: 255 to 0 at 0.5 gives 127.5, rounded to
    // 128.
    if (target_)
        target_->setOpacity(std::uint8_t(std::lround(from_ + (int(to_) - int(from_)) * t)));
}

} // namespace game
