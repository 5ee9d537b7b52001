#pragma once

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace fnd {

using Duration = std::chrono::nanoseconds;

// The source of time for every timer, delay and "now" in the system. Production code runs on
// the system clock (precise Qt timers on the main thread); tests install a ManualClock and
// advance it, so a 30-second ping or a 3-second reconnect is tested in microseconds.
class Clock {
public:
    using TaskId = std::uint64_t;

    virtual ~Clock() = default;

    // Wall-clock time (what the product shows and stores).
    virtual QDateTime now() const = 0;
    // Monotonic time since an arbitrary origin (what intervals are measured in).
    virtual Duration monotonic() const = 0;

    // Runs `task` on the main thread once `delay` has passed. Callable from any thread.
    virtual TaskId schedule(Duration delay, std::function<void()> task) = 0;
    // Cancels a scheduled task; a task that already ran or was cancelled is ignored.
    virtual void cancel(TaskId id) = 0;

    // The clock everybody uses. Replaced by tests before the code under test starts.
    static std::shared_ptr<Clock> shared();
    static void setShared(std::shared_ptr<Clock> clock);
};

// A clock that stands still until told to move. Tasks due by the new time run in due order
// (equal times in scheduling order) on the calling thread, which must be the main thread;
// tasks scheduled while advancing run in the same advance when they fall due within it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));

    QDateTime now() const override;
    Duration monotonic() const override;
    TaskId schedule(Duration delay, std::function<void()> task) override;
    void cancel(TaskId id) override;

    void advance(Duration by);
    void setNow(const QDateTime& wallClock); // moves the wall clock only
    std::size_t pendingCount() const;

private:
    struct Key {
        Duration due;
        TaskId id;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : id < o.id; }
    };
    mutable std::mutex mutex_;
    QDateTime wallStart_;
    Duration elapsed_{0};
    TaskId nextId_ = 1;
    std::map<Key, std::function<void()>> tasks_;
};

// Installs a ManualClock for the lifetime of the guard (tests).
class ScopedManualClock {
public:
    ScopedManualClock();
    ~ScopedManualClock();
    ManualClock& operator*() const { return *clock_; }
    ManualClock* operator->() const { return clock_.get(); }

private:
    std::shared_ptr<Clock> previous_;
    std::shared_ptr<ManualClock> clock_;
};

template <class Rep, class Period>
constexpr Duration toDuration(std::chrono::duration<Rep, Period> d)
{
    return std::chrono::duration_cast<Duration>(d);
}

// Seconds, often from outside input, as a Duration: one too long (or too far below zero) for
// the clock is the longest (shortest) one it holds rather than undefined behaviour, and NaN is
// no time at all.
Duration seconds(double s);

// a + b without overflow: past the ends of Duration the sum stays at them.
Duration saturatingAdd(Duration a, Duration b);

} // namespace fnd
