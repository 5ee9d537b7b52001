/*
 * Declares an action that plays another a set number of times, tracking finished rounds and the
 * progress passed on.
 */
#pragma once

#include "platform/game/Action.h"

namespace game {

// Runs an action a number of times.
class Repeat : public Action {
public:
    static std::shared_ptr<Repeat> actionWithActionTimes(std::shared_ptr<Action> action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;
    bool isDone() const override;

private:
    Repeat(std::shared_ptr<Action> action, unsigned times);

    // Must stay declared before times_, whose initialiser tests it so that a null action gives
    // zero rounds.
    std::shared_ptr<Action> inner_;
    unsigned times_;
    unsigned done_ = 0;
    bool started_ = false;
    double position_ = 0;
};

} // namespace game
