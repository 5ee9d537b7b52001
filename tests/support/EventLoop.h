#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

namespace qxtest {

// Runs the Qt event loop until `done` holds or `limit` passes; returns whether it held.
// For real I/O on loopback only: anything timed by the product runs on the manual clock.
bool runUntil(const std::function<bool()>& done,
              std::chrono::milliseconds limit = std::chrono::seconds(10));

// Processes the events that are already queued (posted calls, finished I/O), without waiting.
void drainEvents();

// Runs blocking work on another thread while the main loop serves the loopback peers, and
// answers its result; waits up to `limit` (a test failure past it).
template <class F>
auto offMainThread(F work, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto future = std::async(std::launch::async, std::move(work));
    EXPECT_TRUE(runUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, limit));
    return future.get();
}

} // namespace qxtest
