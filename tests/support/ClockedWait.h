#pragma once

#include "platform/foundation/Clock.h"

#include <chrono>
#include <functional>

namespace qxtest {

// Runs the event loop until `done` holds or `limit` passes, moving the manual clock by `step`
// every tenth of a second of waiting. For work that comes over loopback at the machine's pace
// and is then timed by the clock: however late it comes, its timers still fall due.
bool runUntilAdvancing(fnd::ManualClock& clock, fnd::Duration step, const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(60));

} // namespace qxtest
