/*
 * Keeps the running actions of each node in an entry and advances them at every tick. entries_
 * finds a node's entry, while order_ remembers the order in which the entries were made, which the
 * hash map would not; a node is in both or in neither. Stepping an action can run handlers that
 * start, stop or pause others, so tick walks copies and asks the live map again before each step.
 */
#include "platform/game/ActionManager.h"

#include "platform/game/Action.h"
#include "platform/game/Node.h"

#include <algorithm>

namespace game {

void ActionManager::addActionTarget(const std::shared_ptr<Action>& action, Node* target, bool paused)
{
    if (!action || !target)
        return;
    auto it = entries_.find(target);
    if (it == entries_.end()) {
        auto entry = std::make_shared<Entry>();
        entry->owner = target->weak_from_this();
        // Taken only for a new entry: a node that already has actions keeps its own paused state,
        // whatever is passed here.
        entry->paused = paused;
        it = entries_.emplace(target, std::move(entry)).first;
        order_.push_back(target);
    }
    // An action moved from another node (or run twice) starts over here.
    removeAction(action.get());
    it->second->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAt(Node* target, Entry& entry, std::size_t index)
{
    // This copy keeps the action alive after its slot is erased, so that stop() can still run on
    // it below.
    std::shared_ptr<Action> action = entry.actions[index];
    entry.actions.erase(entry.actions.begin() + std::ptrdiff_t(index));
    // The entry goes with its last action, and order_ must lose the node in the same step, because
    // tick looks up each node of order_ with at(), which throws for a missing one.
    if (entry.actions.empty()) {
        entries_.erase(target);
        order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
    }
    action->stop();
}

void ActionManager::removeAction(Action* action)
{
    if (!action || !action->target())
        return;
    Node* target = action->target();
    auto it = entries_.find(target);
    if (it == entries_.end())
        return;
    // removeAt may erase the entry from the map while still using it by reference; this copy of
    // the pointer keeps it alive.
    auto entry = it->second;
    for (std::size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i].get() == action) {
            removeAt(target, *entry, i);
            return;
        }
    }
}

void ActionManager::removeActionByTagTarget(int tag, Node* target)
{
    auto it = entries_.find(target);
    if (it == entries_.end())
        return;
    auto entry = it->second;
    for (std::size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i]->tag() == tag) {
            removeAt(target, *entry, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    auto it = entries_.find(target);
    if (it == entries_.end())
        return;
    auto entry = it->second;
    // Detached before any stop() runs, so an action added from within one goes into a new entry,
    // not into the list being walked below.
    entries_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
    for (const auto& action : entry->actions)
        action->stop();
    entry->actions.clear();
}

Action* ActionManager::getActionByTagTarget(int tag, Node* target) const
{
    auto it = entries_.find(target);
    if (it == entries_.end())
        return nullptr;
    for (const auto& action : it->second->actions)
        if (action->tag() == tag)
            return action.get();
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const
{
    auto it = entries_.find(target);
    return it == entries_.end() ? 0 : it->second->actions.size();
}

void ActionManager::pauseTarget(Node* target)
{
    if (auto it = entries_.find(target); it != entries_.end())
        it->second->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (auto it = entries_.find(target); it != entries_.end())
        it->second->paused = false;
}

void ActionManager::tick(double dt)
{
    // Nodes that get their first action during this tick are not in the snapshot and are first
    // stepped at the next one.
    std::vector<std::pair<Node*, std::shared_ptr<Entry>>> snapshot;
    snapshot.reserve(order_.size());
    for (Node* target : order_)
        snapshot.emplace_back(target, entries_.at(target));

    for (const auto& [target, entry] : snapshot) {
        if (entry->paused)
            continue;
        // Holds the node until its actions are done, as a handler may drop the last other
        // reference to it.
        std::shared_ptr<Node> keep = entry->owner.lock();
        const std::vector<std::shared_ptr<Action>> actions = entry->actions;
        for (const auto& action : actions) {
            // Skip what an earlier action (or a call) stopped.
            auto it = entries_.find(target);
            // A node that lost all its actions and then got new ones has a different entry, so
            // comparing the pointers ends the pass over the old list.
            if (it == entries_.end() || it->second != entry || entry->paused)
                break;
            if (action->target() != target)
                continue;
            action->step(dt);
            // The step itself may have stopped the action or moved it to another node; then it is
            // no longer this pass's to remove.
            if (action->target() == target && action->isDone())
                removeAction(action.get());
        }
    }
}

} // namespace game
