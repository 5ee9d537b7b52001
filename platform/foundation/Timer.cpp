#include "platform/foundation/Timer.h"

namespace fnd {

namespace {

// A weak_ptr that never pointed anywhere means "no target"; one that did is watched, even
// when what it pointed to is already gone.
bool watchesSomething(const std::weak_ptr<const void>& target)
{
    const std::weak_ptr<const void> none;
    return target.owner_before(none) || none.owner_before(target);
}

} // namespace

std::shared_ptr<Timer> Timer::scheduled(Duration interval, bool repeats,
                                        std::weak_ptr<const void> target, Callback callback)
{
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(target), std::move(callback)));
    timer->arm();
    return timer;
}

// A repeating timer of no length would keep a manual clock's advance busy for ever; like the
// system's timers, such a timer runs every 0.1 ms instead.
constexpr Duration kShortestInterval = std::chrono::microseconds(100);

Timer::Timer(Duration interval, bool repeats, std::weak_ptr<const void> target, Callback callback)
    : interval_(interval > Duration(0) ? interval : kShortestInterval), repeats_(repeats),
      hasTarget_(watchesSomething(target)),
      target_(std::move(target)), callback_(std::move(callback)), clock_(Clock::shared())
{
}

Timer::~Timer()
{
    if (task_ && clock_)
        clock_->cancel(task_);
}

void Timer::arm()
{
    // The scheduled task only watches the timer: dropping the last handle ends it.
    std::weak_ptr<Timer> weak = weak_from_this();
    task_ = clock_->schedule(interval_, [weak] {
        if (auto self = weak.lock())
            self->onDue();
    });
}

void Timer::onDue()
{
    task_ = 0;
    if (!valid_)
        return;
    if (hasTarget_ && target_.expired()) {
        invalidate();
        return;
    }
    auto keepAlive = shared_from_this();
    if (repeats_)
        arm();
    else
        valid_ = false;
    // A copy: the callback may invalidate this timer, which drops callback_.
    if (auto callback = callback_)
        callback(*this);
    if (!valid_)
        callback_ = nullptr;
}

void Timer::invalidate()
{
    if (!valid_ && !task_)
        return;
    valid_ = false;
    const auto task = std::exchange(task_, 0);
    callback_ = nullptr;
    target_.reset();
    if (task)
        clock_->cancel(task); // may drop the last reference held by the clock
}

void Timer::fire()
{
    if (!valid_)
        return;
    if (hasTarget_ && target_.expired()) {
        invalidate();
        return;
    }
    auto keepAlive = shared_from_this();
    auto callback = callback_;
    if (!repeats_)
        invalidate();
    if (callback)
        callback(*this);
}

} // namespace fnd
