#pragma once

#include "platform/game/Action.h"

#include <cstdint>

namespace game {

// Changes the node's opacity to a value.
class FadeTo : public Action {
public:
    static std::shared_ptr<FadeTo> actionWithDurationOpacity(double duration, std::uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(double t) override;

protected:
    FadeTo(double duration, std::uint8_t opacity);

private:
    std::uint8_t from_ = 255;
    std::uint8_t to_;
};

} // namespace game
