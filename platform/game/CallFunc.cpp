/*
 * Runs a handler as an action of duration 0: the first step reaches progress 1 and calls it, and
 * called_ blocks further calls until the action is started again.
 */
#include "platform/game/CallFunc.h"

namespace game {

CallFunc::CallFunc(std::function<void(Node*)> handler) : Action(0), handler_(std::move(handler)) {}

std::shared_ptr<CallFunc> CallFunc::actionWithHandler(std::function<void()> handler)
{
    return std::shared_ptr<CallFunc>(new CallFunc([handler = std::move(handler)](Node*) {
        if (handler)
            handler();
    }));
}

std::shared_ptr<CallFunc> CallFunc::actionWithNodeHandler(std::function<void(Node*)> handler)
{
    return std::shared_ptr<CallFunc>(new CallFunc(std::move(handler)));
}

void CallFunc::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    called_ = false;
}

void CallFunc::update(double)
{
    if (called_ || !handler_)
        return;
    // Set before the call, so that a handler which steps this action again does not call itself.
    called_ = true;
    // Keep this action alive even when the handler stops every action of its node.
    auto self = shared_from_this();
    handler_(target_);
}

} // namespace game
