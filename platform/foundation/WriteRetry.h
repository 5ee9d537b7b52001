#pragma once

#include "platform/foundation/Clock.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace fnd {

// Posted on NotificationCenter::defaultCenter(), on the main thread and after the failing call
// has returned (object: null), when a write of the user's kept data fails while nothing else
// waits to be written: the start of a spell in which what the user sends or changes cannot be
// kept. The user is told once per spell, not at every attempt; the spell ends once every writer
// that failed has written what it held (or no longer holds anything to write).
inline const QString KeptDataNotWrittenNotification = QStringLiteral("QXKeptDataNotWrittenNotification");

// Posted like KeptDataNotWrittenNotification when a writer of the spell gives up what it could
// not write (it can never be written, or its owner drops it): the promise of that notification
// does not hold for it.
inline const QString KeptDataNotKeptNotification = QStringLiteral("QXKeptDataNotKeptNotification");

// How a writer of kept data (an object context, the settings) keeps what it could not write:
// after a failed write it tries again on the shared Clock, 5 s later, then twice as long each
// time up to a minute, until a write succeeds. The owner calls failed() after each write that
// failed, with the retry (which must find out itself whether its owner still lives, as it runs
// later on the main thread), and settled() once nothing of it waits to be written. Thread-safe;
// a retry already due is not scheduled twice. Dropping it cancels its retry and ends its part in
// the spell; an owner that drops what it held calls notKept() first.
class WriteRetry {
public:
    static constexpr Duration kFirstDelay = std::chrono::seconds(5);
    static constexpr Duration kLongestDelay = std::chrono::minutes(1);

    WriteRetry();
    ~WriteRetry();
    WriteRetry(const WriteRetry&) = delete;
    WriteRetry& operator=(const WriteRetry&) = delete;

    void failed(std::function<void()> retry);
    void settled();
    // Leaves the spell without the write: said (KeptDataNotKeptNotification) when it had joined.
    void notKept();
    bool isFailing() const;

    // Whether anything in the process waits to be written again.
    static bool anyFailing();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace fnd
