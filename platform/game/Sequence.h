#pragma once

#include "platform/game/Action.h"

#include <vector>

namespace game {

// Runs actions one after the other; time left over by one goes on to the next in the same
// frame, so a call after a delay happens in the frame the delay ends.
class Sequence : public Action {
public:
    static std::shared_ptr<Sequence> actions(std::vector<std::shared_ptr<Action>> actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(double dt) override;
    void update(double t) override;
    bool isDone() const override;
    bool isUnbounded() const override;

private:
    explicit Sequence(std::vector<std::shared_ptr<Action>> actions);
    // Runs the actions on by `delta` seconds; `finish` completes every bounded one.
    void advance(double delta, bool finish);

    std::vector<std::shared_ptr<Action>> actions_;
    std::size_t index_ = 0;
    bool started_ = false;
    double position_ = 0;
};

} // namespace game
