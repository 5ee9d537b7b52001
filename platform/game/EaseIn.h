#pragma once

#include "platform/game/Action.h"

namespace game {

// Runs an action slow at first: its progress is t to the power of the rate.
class EaseIn : public Action {
public:
    static std::shared_ptr<EaseIn> actionWithActionRate(std::shared_ptr<Action> action, double rate);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

private:
    EaseIn(std::shared_ptr<Action> action, double rate);

    std::shared_ptr<Action> inner_;
    double rate_;
};

} // namespace game
