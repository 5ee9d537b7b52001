#pragma once

#include <memory>

namespace game {

class Node;

// Something a node does over time: the director's frame tick steps it with the time passed
// until it is done. Progress runs from 0 to 1 over the duration; an action of no duration
// (a call) completes at its first step. An action runs on one node at a time; running it
// again (also inside a repeat) starts it from the beginning.
class Action : public std::enable_shared_from_this<Action> {
public:
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    Node* target() const { return target_; }
    double duration() const { return duration_; }
    double elapsed() const { return elapsed_; }

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(double dt);
    // Applies the progress t (0 to 1) to the target.
    virtual void update(double t);
    virtual bool isDone() const;
    // Runs until stopped (a repeat for ever, or a sequence ending in one): a sequence gives it
    // all the time that reaches it.
    virtual bool isUnbounded() const { return false; }

protected:
    explicit Action(double duration);

    Node* target_ = nullptr;
    double duration_ = 0;
    double elapsed_ = 0;

private:
    int tag_ = -1;
};

} // namespace game
