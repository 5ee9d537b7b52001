#pragma once

#include "platform/game/Action.h"

namespace game {

// Runs an action again and again until it is stopped.
class RepeatForever : public Action {
public:
    static std::shared_ptr<RepeatForever> actionWithAction(std::shared_ptr<Action> action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(double dt) override;
    bool isDone() const override { return false; }
    bool isUnbounded() const override { return true; }

private:
    explicit RepeatForever(std::shared_ptr<Action> action);

    std::shared_ptr<Action> inner_;
    bool started_ = false;
};

} // namespace game
