/*
 * Follows one touch at a time through began, moved, and ended or cancelled, and turns it into
 * state flags and control events. At each step the flags and highlight change first, then the
 * tracking hooks run, and the actions are sent last, except that beginning a touch asks the hook
 * before highlighting. Actions are kept as a list of target, function and event mask, and run in
 * the order they were added.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Touch.h"

#include <QPointer>

namespace ui {

Control::Control(const QRectF& frame) : View(frame) {}

Control::~Control() = default;

QString Control::shownItem() const
{
    // The address, in hexadecimal, tells apart live controls of the same class.
    return QStringLiteral("%1@%2").arg(className()).arg(quintptr(this), 0, 16);
}

void Control::addTargetActionForControlEvents(Target target, Action action, ControlEvents events)
{
    if (!action || !events)
        return;
    // Entries are not merged: adding the same action twice for an event sends it twice.
    actions_.push_back(Entry{std::move(target), std::move(action), events});
}

void Control::removeTargetActionForControlEvents(const Target& target, ControlEvents events)
{
    for (auto it = actions_.begin(); it != actions_.end();) {
        if (target.identity() == nullptr || it->target == target) {
            // Only the given bits go: an entry for TouchDown and TouchUpInside, removed for
            // TouchDown, still answers TouchUpInside.
            it->events &= ~events;
            if (!it->events) {
                // erase() returns the next entry, so the increment below must be skipped.
                it = actions_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

ControlEvents Control::allControlEvents() const
{
    ControlEvents all;
    for (const auto& entry : actions_)
        all |= entry.events;
    return all;
}

void Control::sendActionsForControlEvents(ControlEvents events)
{
    // Actions sent this way get a null event and must cope with it.
    sendActionsForControlEventsWithEvent(events, nullptr);
}

void Control::sendActionsForControlEventsWithEvent(ControlEvents events, Event* event)
{
    // Actions may remove targets or delete this control: send from a copy, stop when gone.
    const auto entries = actions_;
    QPointer<Control> self(this);
    for (const auto& entry : entries) {
        if (!self)
            return;
        // Any shared bit is enough, and an entry runs once per send however many bits match.
        // Liveness is checked just before each call, so a target destroyed by an earlier action is
        // skipped.
        if (!(entry.events & events) || !entry.target.isAlive())
            continue;
        entry.action(this, event);
    }
}

ControlState Control::state() const
{
    ControlState s = ControlStateFlag::Normal;
    if (highlighted_)
        s |= ControlStateFlag::Highlighted;
    if (!enabled_)
        s |= ControlStateFlag::Disabled;
    if (selected_)
        s |= ControlStateFlag::Selected;
    return s;
}

void Control::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // The flag is cleared directly, not through setHighlighted(), so that one stateDidChange()
    // covers both changes.
    if (!enabled)
        highlighted_ = false;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    stateDidChange();
}

bool Control::isPointInsideForTracking(const QPointF& point) const
{
    // A control 100 points wide accepts x from -70 to 170.
    const QRectF area = bounds().adjusted(-touchInsideMargin, -touchInsideMargin, touchInsideMargin, touchInsideMargin);
    return area.contains(point);
}

bool Control::beginTrackingWithTouchWithEvent(Touch*, Event*)
{
    // Returning false turns off the later tracking hooks for this touch, but highlighting and
    // control events go on, since they depend on trackingTouch_.
    return true;
}

bool Control::continueTrackingWithTouchWithEvent(Touch*, Event*)
{
    return true;
}

void Control::endTrackingWithTouchWithEvent(Touch*, Event*) {}

void Control::cancelTrackingWithEvent(Event*) {}

void Control::touchesBeganWithEvent(const TouchSet& touches, Event* event)
{
    if (!enabled_ || tracking_ || touches.empty())
        return;
    Touch* touch = touches.front();
    QPointer<Control> self(this);
    trackingTouch_ = touch;
    touchInside_ = true;
    tracking_ = beginTrackingWithTouchWithEvent(touch, event);
    if (!self)
        return;
    setHighlighted(true);
    // A second quick tap sends both bits in one call, so an action registered for both runs once.
    ControlEvents events = ControlEvent::TouchDown;
    if (touch->tapCount() > 1)
        events |= ControlEvent::TouchDownRepeat;
    sendActionsForControlEventsWithEvent(events, event);
}

void Control::touchesMovedWithEvent(const TouchSet& touches, Event* event)
{
    if (!trackingTouch_ || std::find(touches.begin(), touches.end(), trackingTouch_) == touches.end())
        return;
    QPointer<Control> self(this);
    const bool inside = isPointInsideForTracking(trackingTouch_->locationInView(this));
    // Read before it is overwritten, since the comparison below needs the previous position to
    // detect a crossing.
    const bool wasInside = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    if (tracking_) {
        tracking_ = continueTrackingWithTouchWithEvent(trackingTouch_, event);
        if (!self)
            return;
    }
    // A crossing sends two events in turn: leaving gives TouchDragExit, then TouchDragOutside. The
    // first one's actions may delete the control, hence the check between them.
    if (inside != wasInside) {
        sendActionsForControlEventsWithEvent(inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit, event);
        if (!self)
            return;
    }
    sendActionsForControlEventsWithEvent(inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside, event);
}

void Control::touchesEndedWithEvent(const TouchSet& touches, Event* event)
{
    if (!trackingTouch_ || std::find(touches.begin(), touches.end(), trackingTouch_) == touches.end())
        return;
    QPointer<Control> self(this);
    Touch* touch = trackingTouch_;
    const bool inside = isPointInsideForTracking(touch->locationInView(this));
    touchInside_ = inside;
    // The touch is let go before hooks and actions run; the local copy serves the end hook.
    trackingTouch_ = nullptr;
    // Done before the actions are sent, so they see the control no longer highlighted.
    setHighlighted(false);
    if (tracking_)
        endTrackingWithTouchWithEvent(touch, event);
    tracking_ = false;
    if (!self)
        return;
    sendActionsForControlEventsWithEvent(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside, event);
    // Reset only after sending, so actions can still ask isTouchInside() where the touch ended.
    if (self)
        touchInside_ = false;
}

void Control::touchesCancelledWithEvent(const TouchSet& touches, Event* event)
{
    if (!trackingTouch_ || std::find(touches.begin(), touches.end(), trackingTouch_) == touches.end())
        return;
    QPointer<Control> self(this);
    trackingTouch_ = nullptr;
    // Unlike a normal end, a cancelled touch counts as outside before the actions run, and no
    // touch-up event is sent.
    touchInside_ = false;
    setHighlighted(false);
    if (tracking_)
        cancelTrackingWithEvent(event);
    tracking_ = false;
    if (!self)
        return;
    sendActionsForControlEventsWithEvent(ControlEvent::TouchCancel, event);
}

} // namespace ui
