/*
 * Drives the recogniser state machine. deliverTouches hands touches to the recognisers listed on
 * them, their touch handlers are where a subclass calls setState, and setState either sends the
 * actions or lets transitionToRecognized decide whether the gesture may start. A start can be
 * parked in gWaiting until a required recogniser fails, and resolveDependents then resumes or
 * fails it. Finished gestures go through finish, which puts off the reset while a delivery runs so
 * that other recognisers can still see the final state. The file-level variables are shared
 * without a lock, so all of this must stay on one thread.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QPointer>

#include <algorithm>

namespace ui {

namespace {

// Counts nested deliverTouches calls. Resets wait until it is back at 0, so an action that
// delivers touches itself cannot reset a recogniser the outer loop is still visiting.
int gDispatchDepth = 0;
// Handed to views whose touches are cancelled; null when a gesture starts outside a delivery.
Event* gCurrentEvent = nullptr;
std::vector<std::weak_ptr<GestureRecognizer>> gPendingReset;
// Recognisers holding a recognition back until their failure requirements fail.
std::vector<std::weak_ptr<GestureRecognizer>> gWaiting;

bool contains(const TouchSet& set, const Touch* touch)
{
    return std::find(set.begin(), set.end(), touch) != set.end();
}

} // namespace

GestureRecognizer::GestureRecognizer(Target target, Action action)
{
    addTargetAction(std::move(target), std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTargetAction(Target target, Action action)
{
    // An empty action is dropped, since calling an empty std::function in sendActions would throw.
    if (action)
        actions_.push_back(Entry{std::move(target), std::move(action)});
}

void GestureRecognizer::removeTargetAction(const Target& target)
{
    // Removes all entries with an equal target, so a target added twice loses both actions.
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return e.target == target; }),
                   actions_.end());
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // A gesture under way is cancelled and its targets hear of it; one still possible is reset
    // silently, which also drops a parked start.
    if (!enabled) {
        if (state_ == State::Began || state_ == State::Changed)
            setState(State::Cancelled);
        else if (state_ == State::Possible)
            doReset();
    }
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    // A recogniser that required itself would block its own start while tracking touches.
    if (other && other.get() != this)
        failureRequirements_.push_back(other);
}

QPointF GestureRecognizer::centroidInWindow() const
{
    if (touches_.empty())
        return lastLocation_;
    QPointF sum;
    for (Touch* touch : touches_)
        sum += touch->locationInView(nullptr);
    // Touches at (10, 20) and (30, 40) give (20, 30).
    return sum / qreal(touches_.size());
}

QPointF GestureRecognizer::locationInView(const View* view) const
{
    const QPointF point = centroidInWindow();
    // Without a view on either side the point stays in window coordinates.
    if (!view || !view_)
        return point;
    Window* window = view_->window();
    return view->convertShownPointFromView(point, window);
}

QPointF GestureRecognizer::locationOfTouchInView(qsizetype index, const View* view) const
{
    if (index < 0 || index >= qsizetype(touches_.size()))
        return QPointF();
    return touches_[size_t(index)]->locationInView(view);
}

void GestureRecognizer::touchesBeganWithEvent(const TouchSet&, Event*) {}
void GestureRecognizer::touchesMovedWithEvent(const TouchSet&, Event*) {}
void GestureRecognizer::touchesEndedWithEvent(const TouchSet&, Event*) {}
void GestureRecognizer::touchesCancelledWithEvent(const TouchSet&, Event*) {}
void GestureRecognizer::reset() {}

// In a terminal state setState ignores further changes until doReset returns the recogniser to
// Possible.
bool GestureRecognizer::isTerminal() const
{
    return state_ == State::Ended || state_ == State::Cancelled || state_ == State::Failed;
}

// A recogniser with no touches that awaits none holds nobody back; otherwise a requirement on a
// view nobody pressed would stall the dependent.
bool GestureRecognizer::blocksDependents() const
{
    return state_ == State::Possible && enabled_ && view_ && (!touches_.empty() || isAwaitingMoreTouches());
}

// Each recogniser appears once even when several touches list it. The strong pointers keep them
// alive while transitionToRecognized calls delegates and handlers.
std::vector<std::shared_ptr<GestureRecognizer>> GestureRecognizer::recognizersSharingTouches()
{
    std::vector<std::shared_ptr<GestureRecognizer>> result;
    for (Touch* touch : touches_) {
        for (const auto& weak : touch->gestureRecognizers()) {
            auto other = weak.lock();
            if (!other || other.get() == this)
                continue;
            if (std::find(result.begin(), result.end(), other) == result.end())
                result.push_back(other);
        }
    }
    return result;
}

// One consenting delegate is enough; each is asked with its own recogniser as the first argument.
bool GestureRecognizer::canRecognizeAlongside(GestureRecognizer* other)
{
    if (auto d = delegate_.lock(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(this, other))
        return true;
    if (auto d = other->delegate_.lock(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other, this))
        return true;
    return false;
}

void GestureRecognizer::setState(State state)
{
    // Repeating a state does nothing, except Changed, which is reported anew for each update.
    if (state == state_ && state != State::Changed)
        return;
    if (isTerminal())
        return;
    // An action may release the last owner, and finish still has to run. This needs the recogniser
    // to be owned by a shared_ptr, or shared_from_this throws.
    auto keep = shared_from_this();
    switch (state) {
    case State::Possible:
        return;
    case State::Began:
    case State::Ended:
        // Leaving Possible must pass the arbitration, whether for Began or straight for Ended.
        // Once begun, Ended needs no permission.
        if (state_ == State::Possible) {
            transitionToRecognized(state);
            return;
        }
        if (state == State::Began)
            return;
        state_ = State::Ended;
        sendActions();
        finish();
        return;
    case State::Changed:
        if (state_ != State::Began && state_ != State::Changed)
            return;
        state_ = State::Changed;
        sendActions();
        return;
    case State::Cancelled:
        // A gesture that never began has nothing to cancel for its targets: it fails without
        // actions and releases its dependents.
        if (state_ != State::Began && state_ != State::Changed) {
            state_ = State::Failed;
            resolveDependents(false);
            finish();
            return;
        }
        state_ = State::Cancelled;
        sendActions();
        finish();
        return;
    case State::Failed:
        // Failing after the start is reported as Cancelled, so targets that saw Began also see an
        // end. Dependents were settled when the gesture started.
        if (state_ != State::Possible) {
            state_ = State::Cancelled;
            sendActions();
        } else {
            state_ = State::Failed;
            resolveDependents(false);
        }
        finish();
        return;
    }
}

void GestureRecognizer::transitionToRecognized(State state)
{
    auto fail = [this] {
        state_ = State::Failed;
        resolveDependents(false);
        finish();
    };
    if (!view_ || !enabled_) {
        fail();
        return;
    }
    for (const auto& weak : failureRequirements_) {
        auto required = weak.lock();
        if (!required)
            continue;
        // Ended can still be seen here during a delivery because finish postpones the reset.
        if (required->state_ == State::Began || required->state_ == State::Changed
            || (required->state_ == State::Ended && required->isTerminal())) {
            fail();
            return;
        }
        if (required->blocksDependents()) {
            // state_ stays Possible while pendingState_ remembers the wish. A single tap asking
            // for Ended while a required double tap awaits more touches parks Ended here; when the
            // double tap fails, resolveDependents calls transitionToRecognized(Ended) again.
            pendingState_ = state;
            auto self = weak_from_this();
            if (std::none_of(gWaiting.begin(), gWaiting.end(), [&](const auto& w) { return w.lock().get() == this; }))
                gWaiting.push_back(self);
            return;
        }
    }
    // Asked after the failure requirements, so a parked start reaches the delegate only when it is
    // resumed.
    if (auto d = delegate_.lock(); d && !d->gestureRecognizerShouldBegin(this)) {
        fail();
        return;
    }
    // The first pass only looks: a running rival fails this recogniser before any possible rival
    // has been failed on its account.
    const auto others = recognizersSharingTouches();
    for (const auto& other : others) {
        if ((other->state_ == State::Began || other->state_ == State::Changed) && !canRecognizeAlongside(other.get())) {
            fail();
            return;
        }
    }
    // Set before rivals are failed, because their failure may resume parked recognisers whose
    // checks read this state.
    state_ = state;
    pendingState_ = State::Possible;
    for (const auto& other : others) {
        if (other->state_ == State::Possible && !canRecognizeAlongside(other.get()))
            other->setState(State::Failed);
    }
    if (cancelsTouchesInView_)
        cancelTouchesInView();
    resolveDependents(true);
    sendActions();
    if (state == State::Ended)
        finish();
}

void GestureRecognizer::resolveDependents(bool succeeded)
{
    // Works on a copy, as the erase below and the nested transitions change gWaiting.
    const auto waiting = gWaiting;
    for (const auto& weak : waiting) {
        auto dependent = weak.lock();
        if (!dependent || dependent.get() == this)
            continue;
        const bool requiresThis = std::any_of(dependent->failureRequirements_.begin(), dependent->failureRequirements_.end(),
                                              [this](const auto& w) { return w.lock().get() == this; });
        // Possible as the pending state means the start was already settled, perhaps by a nested
        // call during this loop.
        if (!requiresThis || dependent->pendingState_ == State::Possible)
            continue;
        gWaiting.erase(std::remove_if(gWaiting.begin(), gWaiting.end(),
                                      [&](const auto& w) { return w.lock() == dependent || w.expired(); }),
                       gWaiting.end());
        // Cleared before resuming, since transitionToRecognized may park the dependent again on
        // another requirement.
        const State pending = dependent->pendingState_;
        dependent->pendingState_ = State::Possible;
        if (succeeded) {
            dependent->state_ = State::Failed;
            dependent->finish();
        } else if (dependent->state_ == State::Possible) {
            dependent->transitionToRecognized(pending);
        }
    }
}

void GestureRecognizer::sendActions()
{
    if (!touches_.empty())
        lastLocation_ = centroidInWindow();
    // Copied because an action may add or remove targets while the loop runs.
    const auto entries = actions_;
    auto keep = shared_from_this();
    for (const auto& entry : entries)
        if (entry.target.isAlive())
            entry.action(this);
}

void GestureRecognizer::cancelTouchesInView()
{
    for (Touch* touch : touches_) {
        if (!touch->deliveredToView_)
            continue;
        // Cleared before the call, so a second recogniser starting on the same touch does not
        // cancel it in the view twice.
        touch->deliveredToView_ = false;
        if (View* view = touch->view())
            view->touchesCancelledWithEvent(TouchSet{touch}, gCurrentEvent);
    }
}

void GestureRecognizer::abandonTouch(Touch* touch)
{
    const auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it == touches_.end())
        return;
    // setState runs while the touch is still tracked, so actions can use its location. It may also
    // reset the recogniser and empty touches_, which invalidates the iterator; hence the fresh
    // search below.
    auto keep = shared_from_this();
    if (!isTerminal())
        setState(state_ == State::Possible ? State::Failed : State::Cancelled);
    touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
}

void GestureRecognizer::finish()
{
    if (gDispatchDepth > 0)
        gPendingReset.push_back(weak_from_this());
    else
        doReset();
}

void GestureRecognizer::doReset()
{
    if (!touches_.empty())
        lastLocation_ = centroidInWindow();
    touches_.clear();
    state_ = State::Possible;
    pendingState_ = State::Possible;
    gWaiting.erase(std::remove_if(gWaiting.begin(), gWaiting.end(),
                                  [this](const auto& w) { return w.expired() || w.lock().get() == this; }),
                   gWaiting.end());
    // Runs last, so the subclass sees the base state already cleared.
    reset();
}

void GestureRecognizer::deliverTouches(const TouchSet& touches, Event* event)
{
    ++gDispatchDepth;
    Event* previousEvent = gCurrentEvent;
    gCurrentEvent = event;

    // Collected up front with strong pointers, because handlers may change the touches' lists or
    // release recognisers.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (Touch* touch : touches)
        for (const auto& weak : touch->gestureRecognizers())
            if (auto r = weak.lock(); r && std::find(recognizers.begin(), recognizers.end(), r) == recognizers.end())
                recognizers.push_back(r);

    for (const auto& r : recognizers) {
        // Picks the touches in one phase that list this recogniser at the time of the call. With
        // `tracked` it must also hold them already; began touches are the ones it does not hold
        // yet.
        const auto phaseSet = [&](Touch::Phase phase, bool tracked) {
            TouchSet set;
            for (Touch* touch : touches) {
                if (touch->phase() != phase)
                    continue;
                const bool listed = std::any_of(touch->gestureRecognizers().begin(), touch->gestureRecognizers().end(),
                                                [&](const auto& w) { return w.lock() == r; });
                if (!listed)
                    continue;
                if (tracked && !contains(r->touches_, touch))
                    continue;
                set.push_back(touch);
            }
            return set;
        };
        if (!r->enabled_ || !r->view_)
            continue;
        // Tested again before each phase: a recogniser that fails on a began touch gets no moves
        // from the same set.
        if (!r->isTerminal()) {
            TouchSet began = phaseSet(Touch::Phase::Began, false);
            if (!began.empty()) {
                // Tracked before the handler runs, so the touch count and centroid include the new
                // touches.
                for (Touch* t : began)
                    r->touches_.push_back(t);
                r->touchesBeganWithEvent(began, event);
            }
        }
        if (!r->isTerminal()) {
            TouchSet moved = phaseSet(Touch::Phase::Moved, true);
            if (!moved.empty())
                r->touchesMovedWithEvent(moved, event);
        }
        if (!r->isTerminal()) {
            TouchSet ended = phaseSet(Touch::Phase::Ended, true);
            if (!ended.empty())
                r->touchesEndedWithEvent(ended, event);
        }
        if (!r->isTerminal()) {
            TouchSet cancelled = phaseSet(Touch::Phase::Cancelled, true);
            if (!cancelled.empty())
                r->touchesCancelledWithEvent(cancelled, event);
        }
    }
    // Touches that are over leave every recogniser.
    for (const auto& r : recognizers) {
        // Done after all handlers, so that actions and the search for rivals still counted the
        // ending touches.
        auto& tracked = r->touches_;
        for (Touch* touch : touches) {
            if (touch->phase() == Touch::Phase::Ended || touch->phase() == Touch::Phase::Cancelled) {
                auto it = std::find(tracked.begin(), tracked.end(), touch);
                if (it != tracked.end()) {
                    r->lastLocation_ = touch->locationInView(nullptr);
                    tracked.erase(it);
                }
            }
        }
    }

    gCurrentEvent = previousEvent;
    if (--gDispatchDepth == 0) {
        // Moved out first, so a reset that leads to another delivery fills a fresh list. A
        // recogniser queued twice is reset once, being no longer terminal the second time.
        auto pending = std::move(gPendingReset);
        gPendingReset.clear();
        for (const auto& weak : pending)
            if (auto r = weak.lock(); r && r->isTerminal())
                r->doReset();
    }
}

} // namespace ui
