#pragma once

#include "platform/game/FadeTo.h"

namespace game {

// Fades the node out to no opacity.
class FadeOut : public FadeTo {
public:
    static std::shared_ptr<FadeOut> actionWithDuration(double duration)
    {
        return std::shared_ptr<FadeOut>(new FadeOut(duration));
    }

private:
    explicit FadeOut(double duration) : FadeTo(duration, 0) {}
};

} // namespace game
