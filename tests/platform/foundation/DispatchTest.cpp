/*
 * Checks the order and the threads in which dispatched work runs: on the main thread, in the
 * background, on a serial queue and after a delay. Work for the main thread needs its event loop,
 * so the tests turn the loop with runUntil instead of blocking. The delayed tests swap the shared
 * clock for a manual one, or show that such a swap loses no task of the system clock.
 */
#include "platform/foundation/Dispatch.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(Dispatch, MainRunsLaterInOrderPosted)
{
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        fnd::dispatchMain([&order, i] { order.push_back(i); });
    EXPECT_TRUE(order.empty()); // never inside the caller
    std::atomic<bool> posted{false};
    // This post comes from another thread, but only after the five above were queued, so 5 has to
    // come out last.
    fnd::dispatchBackground([&] {
        fnd::dispatchMain([&order] { order.push_back(5); });
        posted = true;
    });
    // Only the main thread touches the vector, so it needs no lock; the flag crosses threads and
    // is atomic.
    ASSERT_TRUE(qxtest::runUntil([&] { return posted.load() && order.size() == 6; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(Dispatch, MainSyncFromBackgroundWaitsAndRunsOnMain)
{
    EXPECT_TRUE(fnd::isMainThread());
    bool ranHere = false;
    fnd::dispatchMainSync([&] { ranHere = fnd::isMainThread(); }); // on main: at once
    EXPECT_TRUE(ranHere);

    std::atomic<bool> done{false};
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> valueSeenAfterReturn{false};
    fnd::dispatchBackground([&] {
        int value = 0;
        // The block writes to the waiting thread's stack, which holds only because the call
        // returns after the block has run. The main thread must turn its loop meanwhile, or both
        // would wait for each other.
        fnd::dispatchMainSync([&] {
            ranOnMain = fnd::isMainThread();
            value = 42;
        });
        valueSeenAfterReturn = value == 42;
        done = true;
    });
    ASSERT_TRUE(qxtest::runUntil([&] { return done.load(); }));
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(valueSeenAfterReturn);
}

TEST(Dispatch, SerialQueueRunsOneAtATimeInOrder)
{
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    {
        fnd::SerialQueue queue(QStringLiteral("test"));
        for (int i = 0; i < 50; ++i) {
            queue.async([&, i] {
                // fetch_add returns the count before adding, so anything but 0 means that another
                // item is still inside.
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                EXPECT_FALSE(fnd::isMainThread());
                {
                    std::lock_guard lock(mutex);
                    order.push_back(i);
                }
                running.fetch_sub(1);
            });
        }
        int seen = -1;
        queue.sync([&] {
            std::lock_guard lock(mutex);
            seen = int(order.size());
        });
        EXPECT_EQ(seen, 50); // sync runs after everything queued before it
        EXPECT_EQ(queue.label(), QStringLiteral("test"));
    }
    EXPECT_FALSE(overlapped);
    // The queue is gone by now, so no item can still be writing and the vector is read without the
    // lock.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(order[size_t(i)], i);
}

TEST(Dispatch, SerialQueueDestructionDropsWhatHasNotStarted)
{
    std::atomic<int> ran{0};
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    {
        fnd::SerialQueue queue;
        queue.async([&] {
            started = true;
            while (!release)
                QThread::msleep(1);
            ++ran;
        });
        for (int i = 0; i < 10; ++i)
            queue.async([&] { ++ran; });
        // Without this wait the destructor could drop the first item too, and the count would be
        // 0.
        while (!started)
            QThread::msleep(1);
        // The destructor blocks this thread, so another one has to let the item go. The 20 ms give
        // the destructor time to begin while the ten items are still queued.
        fnd::dispatchBackground([&] {
            QThread::msleep(20);
            release = true;
        });
    } // waits for the running item
    EXPECT_EQ(ran.load(), 1);
}

TEST(Dispatch, BackgroundWorkWaitingOnASerialQueueDoesNotStarveIt)
{
    // More waiting items than cores: each holds a pool thread while the queue needs one too.
    const int waiters = QThread::idealThreadCount() * 2;
    fnd::SerialQueue queue;
    std::atomic<int> done{0};
    for (int i = 0; i < waiters; ++i)
        fnd::dispatchBackground([&] {
            queue.sync([] { QThread::msleep(1); });
            ++done;
        });
    EXPECT_TRUE(qxtest::runUntil([&] { return done.load() == waiters; }, 5s));
}

TEST(Dispatch, AfterRunsOnTheSharedClock)
{
    fnd::ScopedManualClock clock;
    std::vector<int> order;
    fnd::dispatchAfter(3s, [&] { order.push_back(3); });
    fnd::dispatchAfter(1s, [&] { order.push_back(1); });
    const auto cancelled = fnd::dispatchAfter(2s, [&] { order.push_back(2); });
    clock->cancel(cancelled);
    clock->advance(2999ms);
    // At 2999 ms only the first task is due: the second was cancelled and the third lacks 1 ms.
    EXPECT_EQ(order, std::vector<int>{1});
    clock->advance(1ms);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(Clock, SystemClockTasksSurviveATestClockBeingInstalled)
{
    std::atomic<bool> ran{false};
    // Scheduled before the swaps below, so the task stays with the system clock and has to fire
    // although other clocks were shared in between.
    fnd::dispatchAfter(5ms, [&] { ran = true; }); // the system clock
    {
        fnd::ScopedManualClock clock;
    }
    fnd::Clock::setShared(std::make_shared<fnd::ManualClock>());
    fnd::Clock::setShared(nullptr); // back to the system clock
    EXPECT_TRUE(qxtest::runUntil([&] { return ran.load(); }, 2s));
}

TEST(Clock, ManualClockRunsTasksInDueOrderIncludingOnesAddedMeanwhile)
{
    fnd::ManualClock clock;
    std::vector<QString> order;
    const auto start = clock.now();
    clock.schedule(2s, [&] { order.push_back(QStringLiteral("b")); });
    clock.schedule(1s, [&] {
        order.push_back(QStringLiteral("a"));
        clock.schedule(500ms, [&] { order.push_back(QStringLiteral("a+")); });
    });
    clock.schedule(2s, [&] { order.push_back(QStringLiteral("c")); });
    // While "a" runs the clock has to read 1 s, so that "a+" falls due at 1.5 s, ahead of the
    // others. Had it jumped to 2 s first, "a+" would be due at 2.5 s and miss this advance. "b"
    // and "c" share a due time and keep the order in which they were scheduled.
    clock.advance(2s);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("a+"), QStringLiteral("b"),
                                           QStringLiteral("c")}));
    EXPECT_EQ(start.msecsTo(clock.now()), 2000);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

} // namespace
