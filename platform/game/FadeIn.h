#pragma once

#include "platform/game/FadeTo.h"

namespace game {

// Fades the node to full opacity.
class FadeIn : public FadeTo {
public:
    static std::shared_ptr<FadeIn> actionWithDuration(double duration)
    {
        return std::shared_ptr<FadeIn>(new FadeIn(duration));
    }

private:
    explicit FadeIn(double duration) : FadeTo(duration, 255) {}
};

} // namespace game
