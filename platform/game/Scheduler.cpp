/*
 * Keeps one entry per node with its timers, update flag and paused flag, and runs them from tick.
 * entries_ finds an entry by node while order_ fixes the running order; a node joins both in
 * entryFor and leaves both in dropIfEmpty. Removals and pauses made by a running handler count
 * within the same frame, because tick checks entries and timers again just before using them.
 */
#include "platform/game/Scheduler.h"

#include "platform/game/Node.h"

#include <algorithm>

namespace game {

// The paused argument counts only when the entry is created; an existing entry keeps its state
// until pauseTarget or resumeTarget changes it.
Scheduler::Entry& Scheduler::entryFor(Node* target, bool paused)
{
    auto it = entries_.find(target);
    if (it == entries_.end()) {
        auto entry = std::make_shared<Entry>();
        // Held weakly, so a schedule does not keep its node alive but tick can still lock it
        // during a call.
        entry->owner = target->weak_from_this();
        entry->paused = paused;
        it = entries_.emplace(target, std::move(entry)).first;
        order_.push_back(target);
    }
    return *it->second;
}

void Scheduler::dropIfEmpty(Node* target)
{
    auto it = entries_.find(target);
    if (it == entries_.end() || it->second->update || !it->second->timers.empty())
        return;
    entries_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
}

void Scheduler::scheduleForTarget(Node* target, const QString& key, Handler handler, double interval, bool once,
                                  bool paused)
{
    if (!target || !handler)
        return;
    Entry& entry = entryFor(target, paused);
    for (const auto& timer : entry.timers) {
        // A known key is changed in place and keeps its elapsed time: a timer 0.8 s into an
        // interval of 2 that is rescheduled at 0.5 is due on the next tick that reaches it.
        if (timer->key == key) {
            timer->interval = std::max(0.0, interval);
            timer->handler = std::move(handler);
            timer->once = once;
            return;
        }
    }
    auto timer = std::make_shared<Timer>();
    timer->key = key;
    timer->handler = std::move(handler);
    timer->interval = std::max(0.0, interval);
    timer->once = once;
    entry.timers.push_back(std::move(timer));
}

void Scheduler::unscheduleForTarget(Node* target, const QString& key)
{
    auto it = entries_.find(target);
    if (it == entries_.end())
        return;
    auto& timers = it->second->timers;
    for (auto t = timers.begin(); t != timers.end(); ++t) {
        // Erasing does not touch the copy of the list that tick may be walking; the cancelled flag
        // is what stops the timer there.
        if ((*t)->key == key) {
            (*t)->cancelled = true;
            timers.erase(t);
            break;
        }
    }
    dropIfEmpty(target);
}

void Scheduler::scheduleUpdateForTarget(Node* target, bool paused)
{
    if (target)
        entryFor(target, paused).update = true;
}

void Scheduler::unscheduleUpdateForTarget(Node* target)
{
    auto it = entries_.find(target);
    if (it == entries_.end())
        return;
    it->second->update = false;
    dropIfEmpty(target);
}

void Scheduler::unscheduleAllForTarget(Node* target)
{
    auto it = entries_.find(target);
    if (it == entries_.end())
        return;
    for (const auto& timer : it->second->timers)
        timer->cancelled = true;
    it->second->timers.clear();
    it->second->update = false;
    dropIfEmpty(target);
}

void Scheduler::pauseTarget(Node* target)
{
    if (auto it = entries_.find(target); it != entries_.end())
        it->second->paused = true;
}

void Scheduler::resumeTarget(Node* target)
{
    if (auto it = entries_.find(target); it != entries_.end())
        it->second->paused = false;
}

bool Scheduler::isScheduled(Node* target, const QString& key) const
{
    auto it = entries_.find(target);
    if (it == entries_.end())
        return false;
    return std::any_of(it->second->timers.begin(), it->second->timers.end(),
                       [&](const auto& timer) { return timer->key == key; });
}

void Scheduler::tick(double dt)
{
    // Handlers change the tables; work on a snapshot and re-check every entry before use.
    std::vector<std::pair<Node*, std::shared_ptr<Entry>>> snapshot;
    snapshot.reserve(order_.size());
    for (Node* target : order_)
        snapshot.emplace_back(target, entries_.at(target));

    // Comparing the entry pointers also rejects a target that was dropped and scheduled again
    // during this tick, since its new entry is not the one in the snapshot.
    auto live = [this](Node* target, const std::shared_ptr<Entry>& entry) {
        auto it = entries_.find(target);
        return it != entries_.end() && it->second == entry && !entry->paused;
    };

    for (const auto& [target, entry] : snapshot) {
        if (!live(target, entry) || !entry->update)
            continue;
        std::shared_ptr<Node> keep = entry->owner.lock();
        target->update(dt);
    }

    for (const auto& [target, entry] : snapshot) {
        if (!live(target, entry))
            continue;
        std::shared_ptr<Node> keep = entry->owner.lock();
        // Copied because handlers may add or erase timers, which would invalidate a loop over the
        // entry's own list.
        const std::vector<std::shared_ptr<Timer>> timers = entry->timers;
        for (const auto& timer : timers) {
            if (timer->cancelled || !live(target, entry))
                continue;
            timer->elapsed += dt;
            // A little slack: frame times are whole nanoseconds, intervals are decimal seconds.
            if (timer->elapsed + 1e-9 < timer->interval)
                continue;
            const double fired = timer->elapsed;
            // The surplus carries over to hold the average rate: at an interval of 0.5 with 0.6
            // elapsed, the handler receives 0.6 and the timer continues from 0.1. A long frame
            // still gives one call per tick.
            timer->elapsed = timer->interval > 0 ? std::max(0.0, timer->elapsed - timer->interval) : 0;
            // Removed before the call, so that a handler scheduling its own key again gets a new
            // timer that stays.
            if (timer->once)
                unscheduleForTarget(target, timer->key);
            Handler handler = timer->handler; // the handler may replace or drop its own entry
            handler(fired);
        }
    }
}

} // namespace game
