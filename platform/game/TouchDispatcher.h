#pragma once

#include "platform/game/TouchDelegate.h"

#include <memory>
#include <set>
#include <vector>

namespace game {

// Hands the engine view's touches to the registered delegates. Targeted delegates come
// first, by priority (lower first, equal ones in the order registered): each may claim a
// touch when it begins, and a delegate that swallows keeps its claimed touches from every
// delegate after it. Standard delegates then get, by priority, the touches nobody swallowed as
// one set. Delegates are only watched (weak); they may register and unregister, themselves
// too, while touches are being handed out.
class TouchDispatcher {
public:
    void addTargetedDelegate(const std::shared_ptr<TargetedTouchDelegate>& delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(const std::shared_ptr<StandardTouchDelegate>& delegate, int priority);
    void removeDelegate(const TargetedTouchDelegate* delegate);
    void removeDelegate(const StandardTouchDelegate* delegate);
    void removeAllDelegates();
    bool isDispatchEvents() const { return dispatchEvents_; }
    void setDispatchEvents(bool dispatch) { dispatchEvents_ = dispatch; }

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event);
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event);
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event);
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event);

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct Targeted {
        std::weak_ptr<TargetedTouchDelegate> delegate;
        const TargetedTouchDelegate* key = nullptr;
        int priority = 0;
        bool swallows = false;
        bool removed = false;
        std::set<const ui::Touch*> claimed;
    };
    struct Standard {
        std::weak_ptr<StandardTouchDelegate> delegate;
        const StandardTouchDelegate* key = nullptr;
        int priority = 0;
        bool removed = false;
    };
    void dispatch(const ui::TouchSet& touches, ui::Event* event, Phase phase);

    std::vector<std::shared_ptr<Targeted>> targeted_;
    std::vector<std::shared_ptr<Standard>> standard_;
    bool dispatchEvents_ = true;
};

} // namespace game
