/*
 * Routes each phase of touches through two priority lists. The four public touch methods all end
 * in dispatch, which offers the touches one at a time to targeted delegates, takes out the
 * swallowed ones and gives the rest as a set to the standard delegates. Callbacks may change the
 * lists, so dispatch walks copies whose entries are shared with the originals, and the `removed`
 * flag on an entry tells a running loop to pass over it.
 */
#include "platform/game/TouchDispatcher.h"

#include <algorithm>

namespace game {

namespace {

template <class List, class Entry>
void insertByPriority(List& list, const std::shared_ptr<Entry>& entry)
{
    // upper_bound finds the place after equal priorities: adding 0 to 0, 0, 5 puts the new entry
    // third.
    auto at = std::upper_bound(list.begin(), list.end(), entry->priority,
                               [](int priority, const auto& e) { return priority < e->priority; });
    list.insert(at, entry);
}

} // namespace

void TouchDispatcher::addTargetedDelegate(const std::shared_ptr<TargetedTouchDelegate>& delegate, int priority,
                                          bool swallowsTouches)
{
    if (!delegate)
        return;
    // Registering again replaces the old entry, so a delegate is in the list once, with its new
    // priority and no claimed touches.
    removeDelegate(delegate.get());
    auto entry = std::make_shared<Targeted>();
    entry->delegate = delegate;
    entry->key = delegate.get();
    entry->priority = priority;
    entry->swallows = swallowsTouches;
    insertByPriority(targeted_, entry);
}

void TouchDispatcher::addStandardDelegate(const std::shared_ptr<StandardTouchDelegate>& delegate, int priority)
{
    if (!delegate)
        return;
    removeDelegate(delegate.get());
    auto entry = std::make_shared<Standard>();
    entry->delegate = delegate;
    entry->key = delegate.get();
    entry->priority = priority;
    insertByPriority(standard_, entry);
}

void TouchDispatcher::removeDelegate(const TargetedTouchDelegate* delegate)
{
    // Compared by the raw key, which still matches when the weak pointer has expired.
    auto it = std::find_if(targeted_.begin(), targeted_.end(), [&](const auto& e) { return e->key == delegate; });
    if (it == targeted_.end())
        return;
    (*it)->removed = true;
    // The flag set above outlives the erasing, as a running dispatch may still hold this entry in
    // its copy.
    targeted_.erase(it);
}

void TouchDispatcher::removeDelegate(const StandardTouchDelegate* delegate)
{
    auto it = std::find_if(standard_.begin(), standard_.end(), [&](const auto& e) { return e->key == delegate; });
    if (it == standard_.end())
        return;
    (*it)->removed = true;
    standard_.erase(it);
}

void TouchDispatcher::removeAllDelegates()
{
    for (const auto& e : targeted_)
        e->removed = true;
    for (const auto& e : standard_)
        e->removed = true;
    targeted_.clear();
    standard_.clear();
}

void TouchDispatcher::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    dispatch(touches, event, Phase::Began);
}

void TouchDispatcher::touchesMoved(const ui::TouchSet& touches, ui::Event* event)
{
    dispatch(touches, event, Phase::Moved);
}

void TouchDispatcher::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    dispatch(touches, event, Phase::Ended);
}

void TouchDispatcher::touchesCancelled(const ui::TouchSet& touches, ui::Event* event)
{
    dispatch(touches, event, Phase::Cancelled);
}

void TouchDispatcher::dispatch(const ui::TouchSet& touches, ui::Event* event, Phase phase)
{
    // Looked at once per call: a callback that turns dispatching off takes effect from the next
    // phase.
    if (!dispatchEvents_ || touches.empty())
        return;
    ui::TouchSet left = touches;

    // A delegate added by a callback is not in this copy and first hears of the next phase.
    const auto targeted = targeted_;
    for (const auto& entry : targeted) {
        if (left.empty())
            break;
        // Walks a copy, because swallowing a touch erases it from `left` inside the loop.
        for (ui::Touch* touch : ui::TouchSet(left)) {
            if (entry->removed)
                break;
            // The locked pointer keeps the delegate alive through its callback, even if that drops
            // the last other owner.
            auto delegate = entry->delegate.lock();
            if (!delegate)
                break;
            bool claimed = false;
            if (phase == Phase::Began) {
                claimed = delegate->touchBeganWithEvent(touch, event);
                // A delegate that removed itself while answering yes gets no claim recorded, but
                // its answer still counts for swallowing below.
                if (claimed && !entry->removed)
                    entry->claimed.insert(touch);
            } else if (entry->claimed.count(touch)) {
                claimed = true;
                if (phase == Phase::Moved) {
                    delegate->touchMovedWithEvent(touch, event);
                } else {
                    // The claim goes before the callback, so none is left to match a later touch
                    // at the same address.
                    entry->claimed.erase(touch);
                    if (phase == Phase::Ended)
                        delegate->touchEndedWithEvent(touch, event);
                    else
                        delegate->touchCancelledWithEvent(touch, event);
                }
            }
            // With touches A and B, a swallower that claims A leaves only B for those after it.
            // Without swallowing, a later delegate may claim A as well.
            if (claimed && entry->swallows)
                left.erase(std::remove(left.begin(), left.end(), touch), left.end());
        }
    }

    if (left.empty())
        return;
    // Copied only now, so a standard delegate added by a targeted callback still gets this phase.
    const auto standard = standard_;
    for (const auto& entry : standard) {
        if (entry->removed)
            continue;
        auto delegate = entry->delegate.lock();
        if (!delegate)
            continue;
        switch (phase) {
        case Phase::Began:
            delegate->touchesBeganWithEvent(left, event);
            break;
        case Phase::Moved:
            delegate->touchesMovedWithEvent(left, event);
            break;
        case Phase::Ended:
            delegate->touchesEndedWithEvent(left, event);
            break;
        case Phase::Cancelled:
            delegate->touchesCancelledWithEvent(left, event);
            break;
        }
    }
}

} // namespace game
