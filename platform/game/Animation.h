#pragma once

#include "platform/game/SpriteFrame.h"

#include <QStringList>

#include <vector>

namespace game {

// The frames of a frame animation and the time each one shows.
class Animation {
public:
    Animation(std::vector<SpriteFrame> frames, double delay) : frames_(std::move(frames)), delay_(delay) {}

    // One frame per image file (through the texture cache); files that cannot be read are left out.
    static Animation animationWithFilesDelay(const QStringList& paths, double delay);

    const std::vector<SpriteFrame>& frames() const { return frames_; }
    double delay() const { return delay_; }
    double duration() const { return delay_ * double(frames_.size()); }

private:
    std::vector<SpriteFrame> frames_;
    double delay_;
};

} // namespace game
