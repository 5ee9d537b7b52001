#pragma once

#include "platform/game/Node.h"
#include "platform/game/TouchDelegate.h"

namespace game {

// A full-window node that can take touches. It is placed by its lower-left corner and scales
// and turns about its centre. With touches enabled it registers with the touch dispatcher while
// it is in the running scene, through registerWithTouchDispatcher: by default for standard
// touches (every finger as one set) at priority 0; a layer that wants single touches
// registers itself as targeted with its priority and swallowing.
class Layer : public Node, public TargetedTouchDelegate, public StandardTouchDelegate {
public:
    static std::shared_ptr<Layer> node();
    Layer();

    bool isTouchEnabled() const { return touchEnabled_; }
    void setIsTouchEnabled(bool enabled);
    virtual void registerWithTouchDispatcher();

    void onEnter() override;
    void onExit() override;

    bool touchBeganWithEvent(ui::Touch* touch, ui::Event* event) override;

protected:
    // This layer as a delegate, sharing its ownership (null for a layer not held by a shared pointer).
    std::shared_ptr<TargetedTouchDelegate> targetedDelegate();
    std::shared_ptr<StandardTouchDelegate> standardDelegate();

private:
    void unregister();

    bool touchEnabled_ = false;
};

} // namespace game
