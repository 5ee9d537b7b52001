#pragma once

#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Target.h"

#include <QPointF>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class Event;
class View;

// Recognises one gesture in the touches of its view (and the views inside it) and sends its
// actions as the gesture begins, changes and ends. Discrete gestures (tap, swipe) go from
// possible straight to recognised; continuous ones (long press, pinch, pan) go through began,
// changed and ended. When a recogniser starts, recognisers on the same touches that may not
// work alongside it fail, and (with cancelsTouchesInView) the views stop getting those
// touches and hear touchesCancelled. Timings run on the shared clock.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };
    using Action = std::function<void(GestureRecognizer* recognizer)>;

    GestureRecognizer() = default;
    GestureRecognizer(Target target, Action action); // initWithTarget:action:
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;
    virtual ~GestureRecognizer();

    void addTargetAction(Target target, Action action);
    void removeTargetAction(const Target& target);

    State state() const { return state_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool delays) { delaysTouchesBegan_ = delays; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool delays) { delaysTouchesEnded_ = delays; }
    std::weak_ptr<GestureRecognizerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

    // This recogniser waits until `other` has failed, and fails when `other` succeeds.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The centroid of the touches (or where the gesture last was), in `view` (null: window).
    virtual QPointF locationInView(const View* view) const;
    qsizetype numberOfTouches() const { return qsizetype(touches_.size()); }
    QPointF locationOfTouchInView(qsizetype index, const View* view) const;

    // Framework use: delivers a window's touches to the recognisers attached to them.
    static void deliverTouches(const TouchSet& touches, Event* event);

protected:
    void setState(State state);
    virtual void touchesBeganWithEvent(const TouchSet& touches, Event* event);
    virtual void touchesMovedWithEvent(const TouchSet& touches, Event* event);
    virtual void touchesEndedWithEvent(const TouchSet& touches, Event* event);
    virtual void touchesCancelledWithEvent(const TouchSet& touches, Event* event);
    virtual void reset();
    // A recogniser between touch sequences that still may recognise (a tap waiting for its
    // second tap) holds back the recognisers that require it to fail.
    virtual bool isAwaitingMoreTouches() const { return false; }

    const TouchSet& trackedTouches() const { return touches_; }
    QPointF centroidInWindow() const;
    QPointF lastLocation_; // window coordinates, kept after the touches are gone

private:
    friend class Application;
    friend class View;
    bool isTerminal() const;
    bool blocksDependents() const;
    bool canRecognizeAlongside(GestureRecognizer* other);
    std::vector<std::shared_ptr<GestureRecognizer>> recognizersSharingTouches();
    void transitionToRecognized(State state);
    void sendActions();
    void cancelTouchesInView();
    // The touch's view no longer shows what it pressed: the touch leaves this recogniser, and a
    // gesture it was part of fails (or, once begun, is cancelled).
    void abandonTouch(Touch* touch);
    void finish();
    void resolveDependents(bool succeeded);
    void doReset();

    struct Entry {
        Target target;
        Action action;
    };
    std::vector<Entry> actions_;
    View* view_ = nullptr;
    State state_ = State::Possible;
    State pendingState_ = State::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<std::weak_ptr<GestureRecognizer>> failureRequirements_;
    TouchSet touches_;
};

} // namespace ui
