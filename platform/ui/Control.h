#pragma once

#include "platform/ui/Target.h"
#include "platform/ui/View.h"

#include <QFlags>

#include <functional>
#include <vector>

namespace ui {

class Touch;

enum class ControlStateFlag : unsigned {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2,
};
Q_DECLARE_FLAGS(ControlState, ControlStateFlag)

enum class ControlEvent : unsigned {
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x00000FFFu,
    AllEditingEvents = 0x000F0000u,
    AllEvents = 0xFFFFFFFFu,
};
Q_DECLARE_FLAGS(ControlEvents, ControlEvent)

enum class ControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into control events (touch down, up inside, drag exit, value
// changed, editing changed, …) and sends each event's actions to their targets. States:
// highlighted while a touch is on it, selected, disabled. A touch counts as inside while it
// stays within 70 points of the bounds.
class Control : public View {
public:
    using Action = std::function<void(Control* sender, Event* event)>;

    explicit Control(const QRectF& frame = QRectF());
    ~Control() override;

    // A control is told apart by what it is: this one (Button by its title).
    QString shownItem() const override;

    // The target is only watched: actions of a target that is gone are not sent.
    void addTargetActionForControlEvents(Target target, Action action, ControlEvents events);
    template <class T>
    void addTargetActionForControlEvents(const std::shared_ptr<T>& target, void (T::*method)(Control*),
                                         ControlEvents events)
    {
        std::weak_ptr<T> weak = target;
        addTargetActionForControlEvents(Target(target), [weak, method](Control* sender, Event*) {
            if (auto strong = weak.lock())
                ((*strong).*method)(sender);
        }, events);
    }
    // Removes the target's actions for `events` (all of them for AllEvents); a null target
    // removes every action for those events.
    void removeTargetActionForControlEvents(const Target& target, ControlEvents events);
    void sendActionsForControlEvents(ControlEvents events);
    ControlEvents allControlEvents() const;

    ControlState state() const;
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment a) { horizontalAlignment_ = a; setNeedsLayout(); }
    ControlContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment a) { verticalAlignment_ = a; setNeedsLayout(); }

    virtual bool beginTrackingWithTouchWithEvent(Touch* touch, Event* event);
    virtual bool continueTrackingWithTouchWithEvent(Touch* touch, Event* event);
    virtual void endTrackingWithTouchWithEvent(Touch* touch, Event* event);
    virtual void cancelTrackingWithEvent(Event* event);

    void touchesBeganWithEvent(const TouchSet& touches, Event* event) override;
    void touchesMovedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesEndedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, Event* event) override;

    static constexpr qreal touchInsideMargin = 70;

protected:
    void sendActionsForControlEventsWithEvent(ControlEvents events, Event* event);
    // Called after any state flag changed.
    virtual void stateDidChange() { setNeedsDisplay(); }
    bool isPointInsideForTracking(const QPointF& point) const;

private:
    struct Entry {
        Target target;
        Action action;
        ControlEvents events;
    };
    std::vector<Entry> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    Touch* trackingTouch_ = nullptr;
    ControlContentHorizontalAlignment horizontalAlignment_ = ControlContentHorizontalAlignment::Center;
    ControlContentVerticalAlignment verticalAlignment_ = ControlContentVerticalAlignment::Center;
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::ControlState)
Q_DECLARE_OPERATORS_FOR_FLAGS(ui::ControlEvents)
