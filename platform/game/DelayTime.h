/*
 * Lets time pass without touching its node: the inherited update does nothing, and the duration
 * alone decides when it is done.
 */
#pragma once

#include "platform/game/Action.h"

namespace game {

// Waits (in a sequence).
class DelayTime : public Action {
public:
    static std::shared_ptr<DelayTime> actionWithDuration(double duration)
    {
        return std::shared_ptr<DelayTime>(new DelayTime(duration));
    }

private:
    explicit DelayTime(double duration) : Action(duration) {}
};

} // namespace game
