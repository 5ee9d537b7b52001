/*
 * Checks the clocks at the edges of what their types hold: seconds given as a double, a manual
 * clock pushed past its end, and a system clock delay too long for an int of milliseconds.
 */
#include "platform/foundation/Clock.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <chrono>
#include <cmath>
#include <limits>

namespace {

using namespace std::chrono_literals;

TEST(Clock, SecondsFromOutsideInputStayWithinTheDuration)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        fnd::Duration expected;
    };
    // 9e9 and 9.3e9 lie on either side of the end of a 64-bit count of nanoseconds, about 9.22e9
    // seconds. Past it the result stays at the limit with its sign kept, and NaN, which has no
    // sign to follow, gives zero.
    const Case cases[] = {
        {0, 0ns},
        {1.5, 1500ms},
        {-2.25, -2250ms},
        {9e9, 9'000'000'000s},
        {9.3e9, fnd::Duration::max()},
        {1e10, fnd::Duration::max()},
        {1e300, fnd::Duration::max()},
        {kInfinity, fnd::Duration::max()},
        {-1e10, fnd::Duration::min()},
        {-kInfinity, fnd::Duration::min()},
        {std::nan(""), 0ns},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(fnd::seconds(c.seconds), c.expected);
    }
}

TEST(Clock, ManualClockHoldsTheLongestDelayWithoutWrappingAround)
{
    fnd::ManualClock clock;
    const QDateTime start = clock.now();
    int ran = 0;
    // With the clock already at 1 s, adding the longest delay would overflow; a wrapped, negative
    // due time would run at the next advance.
    clock.advance(1s);
    clock.schedule(fnd::Duration::max(), [&] { ++ran; });
    clock.schedule(1s, [&] { ++ran; });
    clock.advance(1ms);
    EXPECT_EQ(ran, 0) << "a delay past the end of the clock is due at its end, not in the past";
    clock.advance(fnd::Duration::max());
    EXPECT_EQ(ran, 2) << "an advance past the end of the clock reaches its end";
    EXPECT_EQ(clock.monotonic(), fnd::Duration::max());
    // 2^63 nanoseconds are about 292 years, so 290 leaves a margin.
    EXPECT_GT(clock.now(), start.addYears(290)) << "the wall clock went the same way";
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// A Qt timer holds an int of milliseconds: a delay of 2^32 ms must not be taken for 0 ms.
TEST(Clock, SystemClockWaitsOutADelayLongerThanAQtTimerHolds)
{
    const auto clock = fnd::Clock::shared(); // the system clock outside a test's manual one
    bool longRan = false;
    bool shortRan = false;
    const auto longTask = clock->schedule(std::chrono::milliseconds(std::int64_t(1) << 32), [&] { longRan = true; });
    clock->schedule(0ms, [&] { shortRan = true; });
    EXPECT_TRUE(qxtest::runUntil([&] { return shortRan; }));
    // Gives a timer wrongly set to 0 ms its chance to fire before the check.
    qxtest::drainEvents();
    EXPECT_FALSE(longRan);
    // The shared clock outlives this test, and the pending task refers to a local variable.
    clock->cancel(longTask);
}

} // namespace
