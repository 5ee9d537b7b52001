#pragma once

#include "platform/game/Action.h"
#include "platform/game/Animation.h"

namespace game {

// Shows the frames of an animation on a sprite, each for the animation's delay; optionally puts
// the sprite's original frame back when done (or stopped).
class Animate : public Action {
public:
    static std::shared_ptr<Animate> actionWithAnimationRestoreOriginalFrame(Animation animation, bool restore);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

private:
    Animate(Animation animation, bool restore);

    Animation animation_;
    bool restore_;
    SpriteFrame original_;
    std::ptrdiff_t shown_ = -1;
};

} // namespace game
