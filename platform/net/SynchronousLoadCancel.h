#pragma once

#include <mutex>
#include <vector>

class QEventLoop;

namespace net {

// Lets the owner of synchronous loads stop them from any thread, so an object that waits for
// its own background work on destruction never waits out a network time-out. Once cancelled,
// a load in progress ends at once and later ones end before they start, with
// URLErrorCancelled.
class SynchronousLoadCancel {
public:
    void cancel();
    bool isCancelled() const;

    // For the load's worker: a registered loop is stopped by `cancel()`. `enter` returns
    // false (and registers nothing) when the token was already cancelled.
    bool enter(QEventLoop* loop);
    void leave(QEventLoop* loop);

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::vector<QEventLoop*> loops_;
};

} // namespace net
