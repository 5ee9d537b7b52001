#pragma once

#include "platform/ui/Responder.h"

namespace ui {
class Event;
class Touch;
} // namespace ui

namespace game {

// A receiver of single touches: it claims a touch by answering yes when it begins and then
// alone gets that touch's moves and end.
class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    virtual bool touchBeganWithEvent(ui::Touch* touch, ui::Event* event) = 0;
    virtual void touchMovedWithEvent(ui::Touch*, ui::Event*) {}
    virtual void touchEndedWithEvent(ui::Touch*, ui::Event*) {}
    virtual void touchCancelledWithEvent(ui::Touch*, ui::Event*) {}
};

// A receiver of every current touch of a phase as one set (several fingers at once).
class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual void touchesBeganWithEvent(const ui::TouchSet&, ui::Event*) {}
    virtual void touchesMovedWithEvent(const ui::TouchSet&, ui::Event*) {}
    virtual void touchesEndedWithEvent(const ui::TouchSet&, ui::Event*) {}
    virtual void touchesCancelledWithEvent(const ui::TouchSet&, ui::Event*) {}
};

} // namespace game
