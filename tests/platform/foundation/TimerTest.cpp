/*
 * Checks when a timer fires and what ends it, on a clock that moves only when the test advances
 * it, so no test waits in real time. A timer is scheduled with an interval, a repeat flag, an
 * optional target and a handler, and the handle it returns has to be kept for it to go on. Each
 * test installs its clock before it schedules anything, then compares fire counts, validity and
 * the number of entries still pending on the clock.
 */
#include "platform/foundation/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

class Target {
public:
    int ticks = 0;
    void tick(fnd::Timer&) { ++ticks; }
};

TEST(Timer, OneShotAndRepeatingOnTheManualClock)
{
    struct Case {
        const char* name;
        bool repeats;
        std::chrono::milliseconds advanceBy;
        int steps;
        int expectedFires;
        bool validAfter;
    };
    // One advance can cover several due times: 3500ms in a single step passes 1s, 2s and 3s, so it
    // fires three times and leaves 500ms towards the next.
    const Case cases[] = {
        {"one-shot not yet due", false, 999ms, 1, 0, true},
        {"one-shot due", false, 1000ms, 1, 1, false},
        {"one-shot fires once", false, 1000ms, 5, 1, false},
        {"repeating, step by step", true, 1000ms, 3, 3, true},
        {"repeating, one long advance", true, 3500ms, 1, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::ScopedManualClock clock;
        int fires = 0;
        // The empty braces mean no target, so only the handle kept in timer decides how long it
        // lives.
        auto timer = fnd::Timer::scheduled(1s, c.repeats, {}, [&](fnd::Timer&) { ++fires; });
        for (int i = 0; i < c.steps; ++i)
            clock->advance(c.advanceBy);
        EXPECT_EQ(fires, c.expectedFires);
        EXPECT_EQ(timer->isValid(), c.validAfter);
    }
}

TEST(Timer, InvalidateStopsItEvenFromItsOwnCallback)
{
    fnd::ScopedManualClock clock;
    int fires = 0;
    auto timer = fnd::Timer::scheduled(1s, true, {}, [&](fnd::Timer& t) {
        if (++fires == 2)
            t.invalidate();
    });
    // Ten due times lie in this advance, but the second callback ends the timer, so the other
    // eight must not be delivered.
    clock->advance(10s);
    EXPECT_EQ(fires, 2);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(clock->pendingCount(), 0u);

    auto other = fnd::Timer::scheduled(1s, false, {}, [&](fnd::Timer&) { ++fires; });
    other->invalidate();
    clock->advance(2s);
    EXPECT_EQ(fires, 2);
}

TEST(Timer, WeakTargetIsNotKeptAndItsLossEndsTheTimer)
{
    fnd::ScopedManualClock clock;
    auto target = std::make_shared<Target>();
    std::weak_ptr<Target> watch = target;
    auto timer = fnd::Timer::scheduled(1s, true, target, &Target::tick);
    clock->advance(2s);
    EXPECT_EQ(target->ticks, 2);
    target.reset();
    EXPECT_TRUE(watch.expired()); // the timer never held it
    // The target is already gone when the third tick falls due. The timer has to end itself then,
    // without calling into the dead object.
    clock->advance(1s);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST(Timer, DroppingTheLastHandleEndsIt)
{
    fnd::ScopedManualClock clock;
    int fires = 0;
    // The returned handle is discarded, so it is destroyed at the end of this statement, before
    // the clock moves.
    fnd::Timer::scheduled(1s, true, {}, [&](fnd::Timer&) { ++fires; });
    clock->advance(5s);
    EXPECT_EQ(fires, 0);
    EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST(Timer, FireKeepsTheScheduleOfARepeatingTimer)
{
    fnd::ScopedManualClock clock;
    std::vector<std::chrono::nanoseconds> at;
    auto timer = fnd::Timer::scheduled(1s, true, {}, [&](fnd::Timer&) { at.push_back(clock->monotonic()); });
    clock->advance(500ms);
    // An extra fire at 500ms must not shift the schedule: the regular tick still comes at 1s, not
    // at 1.5s.
    timer->fire();
    clock->advance(500ms);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], std::chrono::nanoseconds(500ms));
    EXPECT_EQ(at[1], std::chrono::nanoseconds(1s));

    auto once = fnd::Timer::scheduled(1s, false, {}, [&](fnd::Timer&) { at.push_back(clock->monotonic()); });
    // Firing a one-shot by hand uses it up, so it stays silent at its own due time of 2s.
    once->fire();
    EXPECT_FALSE(once->isValid());
    clock->advance(1s);
    EXPECT_EQ(at.size(), 4u); // the fire of `once`, one tick of `timer`
}

TEST(Timer, ARepeatingTimerOfNoLengthDoesNotHangTheClock)
{
    fnd::ScopedManualClock clock;
    int fires = 0;
    auto timer = fnd::Timer::scheduled(fnd::Duration(0), true, {}, [&](fnd::Timer&) { ++fires; });
    clock->advance(1ms);
    // Ten fires in 1ms mean that a zero interval is treated as 0.1ms. Without a lower bound,
    // advance would never get past the same instant.
    EXPECT_EQ(fires, 10);
}

} // namespace
