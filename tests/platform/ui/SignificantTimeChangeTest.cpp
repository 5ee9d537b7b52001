/*
 * Moves a manual clock past midnights and counts the notifications that the shared monitor posts.
 * The fixture registers its observer before it starts the monitor, so a post made from the start
 * on is counted. Advancing the clock runs the work that has come due, and the tests compare the
 * running total of posts and the work still pending with the midnights passed.
 */
#include "platform/ui/SignificantTimeChangeMonitor.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;

// The monitor on a manual clock that starts at 23:00 local time, counting the posts.
class SignificantTimeChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock->setNow(QDate(2026, 3, 10).startOfDay().addSecs(23 * 3600));
        token = fnd::NotificationCenter::defaultCenter().addObserver(
            ui::ApplicationSignificantTimeChangeNotification, nullptr, [this](const fnd::Notification&) { ++posts; });
        ui::SignificantTimeChangeMonitor::shared().start();
    }
    void TearDown() override
    {
        // The monitor is shared between tests, so it is stopped here while the manual clock is
        // still in place.
        ui::SignificantTimeChangeMonitor::shared().stop();
        fnd::NotificationCenter::defaultCenter().removeObserver(token);
    }

    fnd::ScopedManualClock clock;
    fnd::NotificationCenter::Token token{};
    int posts = 0;
};

TEST_F(SignificantTimeChangeTest, PostsOnceAtEachNewDay)
{
    // The posts are running totals, not counts per step: 72 hours from the second midnight add
    // three to the two before, giving 5.
    const struct {
        fnd::Duration advance;
        int posts;
    } steps[] = {
        {minutes(59), 0},                         // 23:59
        {fnd::toDuration(milliseconds(59999)), 0}, // a millisecond before midnight
        {fnd::toDuration(milliseconds(1)), 1},     // midnight
        {hours(23), 1},                           // 23:00 the next day
        {hours(1), 2},                            // the second midnight
        {hours(72), 5},                           // three days on
    };
    for (const auto& step : steps) {
        clock->advance(step.advance);
        EXPECT_EQ(posts, step.posts) << clock->now().toLocalTime().toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(clock->pendingCount(), 1u);
}

TEST_F(SignificantTimeChangeTest, AWallClockSetBackPostsOnlyAtItsOwnNextDay)
{
    clock->setNow(QDate(2026, 3, 10).startOfDay().addSecs(12 * 3600)); // back to noon, same day
    clock->advance(hours(1));                                          // the old midnight passes
    EXPECT_EQ(posts, 0);
    // Noon plus 1 and 11 hours is midnight by the new time.
    clock->advance(hours(11));
    EXPECT_EQ(posts, 1);
}

TEST_F(SignificantTimeChangeTest, StoppedMonitorLeavesTheClockAlone)
{
    ui::SignificantTimeChangeMonitor::shared().stop();
    EXPECT_FALSE(ui::SignificantTimeChangeMonitor::shared().isRunning());
    EXPECT_EQ(clock->pendingCount(), 0u);
    clock->advance(hours(48));
    EXPECT_EQ(posts, 0);
}

} // namespace
