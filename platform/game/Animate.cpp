/*
 * Maps progress to a frame index and gives the sprite a new frame only when that index changes.
 * Targets that are not sprites are left alone.
 */
#include "platform/game/Animate.h"

#include "platform/game/Sprite.h"

#include <algorithm>

namespace game {

// The base is initialised first, so the duration is read before the animation is moved from.
Animate::Animate(Animation animation, bool restore)
    : Action(animation.duration()), animation_(std::move(animation)), restore_(restore)
{
}

std::shared_ptr<Animate> Animate::actionWithAnimationRestoreOriginalFrame(Animation animation, bool restore)
{
    return std::shared_ptr<Animate>(new Animate(std::move(animation), restore));
}

void Animate::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    // No frame has index -1, so the first update after a start sets one.
    shown_ = -1;
    if (auto* sprite = dynamic_cast<Sprite*>(target))
        original_ = sprite->displayFrame();
}

void Animate::stop()
{
    if (restore_ && !original_.isNull())
        if (auto* sprite = dynamic_cast<Sprite*>(target_))
            sprite->setDisplayFrame(original_);
    // Last, because it clears target_, which the restore above needs.
    Action::stop();
}

void Animate::update(double t)
{
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_.frames();
    if (!sprite || frames.empty())
        return;
    const auto count = std::ptrdiff_t(frames.size());
    // With 4 frames, t = 0.5 gives index 2; t = 1 would give 4 and is held at 3.
    const auto index = std::min(count - 1, std::ptrdiff_t(t * double(count)));
    if (index != shown_) {
        shown_ = index;
        sprite->setDisplayFrame(frames[std::size_t(index)]);
    }
}

} // namespace game
