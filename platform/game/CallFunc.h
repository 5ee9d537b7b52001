#pragma once

#include "platform/game/Action.h"

#include <functional>

namespace game {

// Calls a handler once, with or without the node it runs on.
class CallFunc : public Action {
public:
    static std::shared_ptr<CallFunc> actionWithHandler(std::function<void()> handler);
    static std::shared_ptr<CallFunc> actionWithNodeHandler(std::function<void(Node* node)> handler);

    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    explicit CallFunc(std::function<void(Node*)> handler);

    std::function<void(Node*)> handler_;
    bool called_ = false;
};

} // namespace game
