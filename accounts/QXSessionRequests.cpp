#include "accounts/QXSessionRequests.h"

#include <utility>

QXSessionRequests::Key QXSessionRequests::add(std::function<void()> stop)
{
    const Key key = ++lastKey_;
    stops_.insert(key, std::move(stop));
    return key;
}

void QXSessionRequests::remove(Key key)
{
    stops_.remove(key);
    ending_.remove(key);
}

void QXSessionRequests::endSession()
{
    // The stops are taken out one by one: a stop may end another owner, whose own request then
    // leaves (remove) before its stop could run on it; a request started from a stop belongs to
    // the next session.
    ending_.insert(std::exchange(stops_, {}));
    while (!ending_.isEmpty()) {
        const auto next = ending_.begin();
        const auto stop = next.value();
        ending_.erase(next);
        if (stop)
            stop();
    }
}
