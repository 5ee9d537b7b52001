/*
 * Waits in real time through runUntil, whose condition also moves the manual clock.
 */
#include "tests/support/ClockedWait.h"

#include "tests/support/EventLoop.h"

#include <QElapsedTimer>

namespace qxtest {

bool runUntilAdvancing(fnd::ManualClock& clock, fnd::Duration step, const std::function<bool()>& done,
                       std::chrono::milliseconds limit)
{
    QElapsedTimer sinceStep;
    sinceStep.start();
    return runUntil(
        [&] {
            if (done())
                return true;
            // Measured in real time; done() is asked first, so the clock stands still once it
            // holds.
            if (sinceStep.elapsed() >= 100) {
                clock.advance(step);
                sinceStep.restart();
            }
            return false;
        },
        limit);
}

} // namespace qxtest
