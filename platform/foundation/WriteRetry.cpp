#include "platform/foundation/WriteRetry.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace fnd {

namespace {

// Writers whose kept data waits to be written: the spell lasts while there is one.
std::atomic<int> failingWriters{0};

} // namespace

struct WriteRetry::State {
    std::mutex mutex;
    bool failing = false;
    Duration nextDelay = kFirstDelay;
    Clock::TaskId task = 0;
    std::shared_ptr<Clock> clock; // the one the task waits on

    // Under the mutex.
    void cancelTask()
    {
        if (task && clock)
            clock->cancel(task);
        task = 0;
        clock.reset();
    }
    void endFailing()
    {
        if (failing) {
            failing = false;
            failingWriters.fetch_sub(1);
        }
    }
    // Nothing of the writer waits any more: the next failure starts from the first delay.
    void settle()
    {
        cancelTask();
        nextDelay = kFirstDelay;
        endFailing();
    }
};

WriteRetry::WriteRetry() : state_(std::make_shared<State>()) {}

WriteRetry::~WriteRetry()
{
    std::lock_guard lock(state_->mutex);
    state_->cancelTask();
    state_->endFailing();
}

void WriteRetry::failed(std::function<void()> retry)
{
    bool spellBegins = false;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->failing) {
            state_->failing = true;
            spellBegins = failingWriters.fetch_add(1) == 0;
        }
        if (!state_->task) {
            const std::weak_ptr<State> weak = state_;
            state_->clock = Clock::shared();
            state_->task = state_->clock->schedule(state_->nextDelay, [weak, retry = std::move(retry)] {
                const auto state = weak.lock();
                if (!state)
                    return;
                {
                    std::lock_guard lock(state->mutex);
                    state->task = 0;
                    state->clock.reset();
                }
                retry();
            });
            state_->nextDelay = std::min(state_->nextDelay * 2, kLongestDelay);
        }
    }
    // Later, so that an observer never runs inside the writer's own call (and its locks).
    if (spellBegins)
        dispatchMain([] { NotificationCenter::defaultCenter().post(KeptDataNotWrittenNotification); });
}

void WriteRetry::settled()
{
    std::lock_guard lock(state_->mutex);
    state_->settle();
}

void WriteRetry::notKept()
{
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->failing)
            return;
        state_->settle();
    }
    // Nobody is left to tell once the application has ended.
    if (QCoreApplication::instance())
        dispatchMain([] { NotificationCenter::defaultCenter().post(KeptDataNotKeptNotification); });
}

bool WriteRetry::isFailing() const
{
    std::lock_guard lock(state_->mutex);
    return state_->failing;
}

bool WriteRetry::anyFailing()
{
    return failingWriters.load() > 0;
}

} // namespace fnd
