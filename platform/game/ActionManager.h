#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace game {

class Action;
class Node;

// The running actions of every node, stepped by the director's frame tick. A target's actions
// pause while the node is out of the running scene. Actions may start and stop actions (their
// own node's too) while being stepped; a node that goes away takes its actions with it.
class ActionManager {
public:
    void addActionTarget(const std::shared_ptr<Action>& action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTagTarget(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTagTarget(int tag, Node* target) const;
    std::size_t numberOfRunningActionsInTarget(Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void tick(double dt);

private:
    struct Entry {
        std::weak_ptr<Node> owner;
        bool paused = false;
        std::vector<std::shared_ptr<Action>> actions;
    };
    void removeAt(Node* target, Entry& entry, std::size_t index);

    std::unordered_map<Node*, std::shared_ptr<Entry>> entries_;
    std::vector<Node*> order_;
};

} // namespace game
