#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace game {

class Node;

// Timed handlers of nodes, run by the director's frame tick: handlers at an interval (0: every
// frame), one-shot handlers and per-frame updates. A target's entries pause while the node is
// out of the running scene. Handlers may schedule and unschedule (themselves too) while
// running; a node that goes away takes its entries with it.
class Scheduler {
public:
    using Handler = std::function<void(double dt)>;

    void scheduleForTarget(Node* target, const QString& key, Handler handler, double interval, bool once,
                           bool paused);
    void unscheduleForTarget(Node* target, const QString& key);
    void scheduleUpdateForTarget(Node* target, bool paused);
    void unscheduleUpdateForTarget(Node* target);
    void unscheduleAllForTarget(Node* target);
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isScheduled(Node* target, const QString& key) const;

    // One frame: every update, then every due handler.
    void tick(double dt);

private:
    struct Timer {
        QString key;
        Handler handler;
        double interval = 0;
        double elapsed = 0;
        bool once = false;
        bool cancelled = false;
    };
    struct Entry {
        std::weak_ptr<Node> owner;
        bool paused = false;
        bool update = false;
        std::vector<std::shared_ptr<Timer>> timers;
    };
    Entry& entryFor(Node* target, bool paused);
    void dropIfEmpty(Node* target);

    std::unordered_map<Node*, std::shared_ptr<Entry>> entries_;
    // Order of first scheduling, so that frames run handlers in a fixed order.
    std::vector<Node*> order_;
};

} // namespace game
