/*
 * Supplies wall time, monotonic time and delayed tasks, either from Qt timers or from a clock
 * moved by hand. A system-clock task is recorded in a locked map, armed as a timer on the
 * application's thread, and leaves the map when it fires or is cancelled. The manual clock keeps
 * its tasks ordered by due time and runs them inside advance(). Both add delays with
 * saturatingAdd(), so a huge delay cannot wrap into the past. One mutex guards the process-wide
 * slot from which callers fetch the current clock.
 */
#include "platform/foundation/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace fnd {

namespace {

// Real time: precise Qt timers on the main thread (coarse timers may fire up to 5% early).
class SystemClock final : public Clock {
public:
    SystemClock() { elapsed_.start(); }

    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    Duration monotonic() const override { return std::chrono::nanoseconds(elapsed_.nsecsElapsed()); }

    TaskId schedule(Duration delay, std::function<void()> task) override
    {
        auto entry = std::make_shared<Pending>();
        TaskId id;
        {
            std::lock_guard lock(mutex_);
            id = nextId_++;
            // Recorded before the timer exists, so a cancel finds the task even while its arming
            // still waits in the event queue.
            pending_[id] = entry;
        }
        // A QTimer holds an int of milliseconds (about 24.8 days): a longer delay runs in spans
        // of at most that, each started when the one before ends.
        const Duration due = saturatingAdd(monotonic(), std::max(delay, Duration(0)));
        // The due time is already fixed here, so time spent waiting in the event queue counts
        // towards the delay.
        auto arm = [this, id, entry, due, task = std::move(task)]() mutable {
            if (entry->cancelled)
                return;
            auto* timer = new QTimer(QCoreApplication::instance());
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            entry->timer = timer;
            QObject::connect(timer, &QTimer::timeout, timer, [this, id, entry, timer, due, task = std::move(task)] {
                // A delay of 30 days first runs INT_MAX ms, finds about 5.1 days left and starts
                // the same timer again.
                if (const Duration left = due - monotonic(); left > Duration(0)) {
                    timer->start(timerSpan(left));
                    return;
                }
                // Deletion is deferred because this lambda belongs to the timer and is still
                // running.
                timer->deleteLater();
                entry->timer = nullptr;
                // Forgotten before the task runs, so a task that cancels its own id finds nothing
                // to cancel.
                forget(id);
                if (!entry->cancelled)
                    task();
            });
            timer->start(timerSpan(due - monotonic()));
        };
        // Without an application (it has ended) no task runs any more.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            entry->cancelled = true;
        else if (QThread::currentThread() == application->thread())
            arm();
        else
            QMetaObject::invokeMethod(application, std::move(arm), Qt::QueuedConnection);
        return id;
    }

    void cancel(TaskId id) override
    {
        std::shared_ptr<Pending> entry;
        {
            std::lock_guard lock(mutex_);
            auto it = pending_.find(id);
            if (it == pending_.end())
                return;
            entry = it->second;
            pending_.erase(it);
        }
        // The flag takes effect at once, whereas the timer may be touched on its own thread only;
        // a timer that fires before the queued stop still skips its task.
        entry->cancelled = true;
        auto stop = [entry] {
            if (entry->timer) {
                entry->timer->stop();
                entry->timer->deleteLater(); // drops the task and what it captured
                entry->timer = nullptr;
            }
        };
        // The timers are the application's children and end with it.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        if (QThread::currentThread() == application->thread())
            stop();
        else
            QMetaObject::invokeMethod(application, stop, Qt::QueuedConnection);
    }

private:
    // Rounds up so that a timer is not set to end before the due time: 1.2 ms gives 2. Time
    // already past gives 0.
    static int timerSpan(Duration left)
    {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(left, Duration(0)));
        return int(std::min<std::chrono::milliseconds::rep>(ms.count(), INT_MAX));
    }

    // Shared by the map and the lambdas, so it survives removal from the map while a queued call
    // still refers to it.
    struct Pending {
        std::atomic<bool> cancelled{false};
        QPointer<QTimer> timer; // touched on the main thread only; gone with the application
    };

    void forget(TaskId id)
    {
        std::lock_guard lock(mutex_);
        pending_.erase(id);
    }

    QElapsedTimer elapsed_;
    // Guards nextId_ and pending_. It is not held while a task runs, so a task may schedule and
    // cancel.
    std::mutex mutex_;
    TaskId nextId_ = 1;
    std::unordered_map<TaskId, std::shared_ptr<Pending>> pending_;
};

std::mutex& sharedMutex()
{
    static std::mutex m;
    return m;
}

// One system clock for the whole process: its pending Qt timers refer to it, so it must outlive
// any replacement by a test clock.
const std::shared_ptr<Clock>& systemClock()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

// Starts as the system clock. Callers hold sharedMutex() while they read or replace it.
std::shared_ptr<Clock>& sharedSlot()
{
    static std::shared_ptr<Clock> clock = systemClock();
    return clock;
}

} // namespace

Duration seconds(double s)
{
    // NaN fails both range checks below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(s))
        return Duration(0);
    // 2^63 ns: the first count past Duration's; every double below it converts exactly.
    constexpr double kPastTheLongest = 9223372036854775808.0;
    const double nanoseconds = s * 1e9;
    if (nanoseconds >= kPastTheLongest)
        return Duration::max();
    if (nanoseconds <= -kPastTheLongest)
        return Duration::min();
    return Duration(static_cast<Duration::rep>(nanoseconds));
}

// A sum overflows only when both operands have the same sign, so the sign of b tells which end was
// passed: max() plus 1 ns stays max().
Duration saturatingAdd(Duration a, Duration b)
{
    Duration::rep sum;
    if (__builtin_add_overflow(a.count(), b.count(), &sum))
        return b > Duration(0) ? Duration::max() : Duration::min();
    return Duration(sum);
}

// Returns a copy of the pointer, so the caller's clock stays alive if another is installed
// meanwhile.
std::shared_ptr<Clock> Clock::shared()
{
    std::lock_guard lock(sharedMutex());
    return sharedSlot();
}

void Clock::setShared(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(sharedMutex());
    // Null brings back the system clock.
    sharedSlot() = clock ? std::move(clock) : systemClock();
}

ManualClock::ManualClock(QDateTime start) : wallStart_(std::move(start)) {}

QDateTime ManualClock::now() const
{
    std::lock_guard lock(mutex_);
    return wallStart_.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed_).count());
}

Duration ManualClock::monotonic() const
{
    std::lock_guard lock(mutex_);
    return elapsed_;
}

// A negative delay counts as zero. Such a task is due at once but still waits for the next
// advance(), and advance(0) is enough to run it.
Clock::TaskId ManualClock::schedule(Duration delay, std::function<void()> task)
{
    std::lock_guard lock(mutex_);
    const TaskId id = nextId_++;
    tasks_.emplace(Key{saturatingAdd(elapsed_, std::max(delay, Duration(0))), id}, std::move(task));
    return id;
}

void ManualClock::cancel(TaskId id)
{
    std::function<void()> dropped; // destroyed outside the lock: it may own timers that cancel
    {
        std::lock_guard lock(mutex_);
        for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
            if (it->first.id == id) {
                dropped = std::move(it->second);
                tasks_.erase(it);
                break;
            }
        }
    }
}

// Moves from one due task to the next. With tasks due at 1 s and 3 s, advance(2 s) from zero runs
// the first at 1 s and stops at 2 s, leaving the second.
void ManualClock::advance(Duration by)
{
    Duration target;
    {
        std::lock_guard lock(mutex_);
        target = saturatingAdd(elapsed_, std::max(by, Duration(0)));
    }
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            auto first = tasks_.begin();
            if (first == tasks_.end() || target < first->first.due)
                break;
            // Set before the task runs, so the task reads its own due time and measures new delays
            // from there.
            elapsed_ = std::max(elapsed_, first->first.due);
            task = std::move(first->second);
            tasks_.erase(first);
        }
        // Runs without the lock, which is not recursive: the task may read this clock, schedule or
        // cancel.
        task();
    }
    std::lock_guard lock(mutex_);
    // A task may itself have advanced the clock beyond target; time must not go back then.
    elapsed_ = std::max(elapsed_, target);
}

// Shifts the start by the elapsed time so that now() gives wallClock: 12:00:00 with 10 s elapsed
// stores 11:59:50. Due times do not change.
void ManualClock::setNow(const QDateTime& wallClock)
{
    std::lock_guard lock(mutex_);
    wallStart_ = wallClock.addMSecs(-std::chrono::duration_cast<std::chrono::milliseconds>(elapsed_).count());
}

std::size_t ManualClock::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

// Remembers the present clock before replacing it. Guards may nest if they end in reverse order.
ScopedManualClock::ScopedManualClock()
    : previous_(Clock::shared()), clock_(std::make_shared<ManualClock>())
{
    Clock::setShared(clock_);
}

ScopedManualClock::~ScopedManualClock()
{
    Clock::setShared(previous_);
}

} // namespace fnd
