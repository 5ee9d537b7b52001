#pragma once

#include <chrono>
#include <functional>

namespace qxtest {

// Runs the Qt event loop until `done` holds or `limit` passes; returns whether it held.
// For real I/O on loopback only: anything timed by the product runs on the manual clock.
bool runUntil(const std::function<bool()>& done,
              std::chrono::milliseconds limit = std::chrono::seconds(10));

// Processes the events that are already queued (posted calls, finished I/O), without waiting.
void drainEvents();

} // namespace qxtest
