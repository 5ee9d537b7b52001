/*
 * Counts nested handling of user input and stamps moments with both a time and a clock generation.
 * Comparisons look at the generation first, since times read on different clocks have no order.
 * The counter and the generation are plain statics without a lock, so calls belong on one thread.
 */
#include "platform/ui/UserInput.h"

#include <chrono>
#include <limits>
#include <memory>

namespace ui {

namespace {

int handling = 0;

// Moments are comparable only on one clock: each clock put in use (a test's) starts a new
// generation.
std::uint64_t clockGeneration(const std::shared_ptr<fnd::Clock>& clock)
{
    static std::weak_ptr<fnd::Clock> last;
    static std::uint64_t generation = 0;
    // The first clock differs from the empty `last`, so generations start at 1 and 0 is left for a
    // moment never set.
    if (last.lock() != clock) {
        last = clock;
        ++generation;
    }
    return generation;
}

} // namespace

UserInput::Scope::Scope()
{
    ++handling;
}

UserInput::Scope::~Scope()
{
    --handling;
}

bool UserInput::isBeingHandled()
{
    return handling > 0;
}

UserInput::Moment UserInput::settledMomentAfter(double seconds)
{
    const auto clock = fnd::Clock::shared();
    return {fnd::saturatingAdd(clock->monotonic(), fnd::seconds(seconds + kSettleSeconds)), clockGeneration(clock)};
}

UserInput::Moment UserInput::now()
{
    const auto clock = fnd::Clock::shared();
    return {clock->monotonic(), clockGeneration(clock)};
}

double UserInput::secondsBetween(const Moment& from, const Moment& to)
{
    if (from.clock == 0 || to.clock == 0 || from.clock != to.clock)
        return std::numeric_limits<double>::infinity();
    return std::chrono::duration<double>(to.at - from.at).count();
}

bool UserInput::hasPassed(const Moment& moment)
{
    if (moment.clock == 0)
        return true;
    const auto clock = fnd::Clock::shared();
    return moment.clock != clockGeneration(clock) || clock->monotonic() >= moment.at;
}

UserInput::Moment UserInput::later(const Moment& a, const Moment& b)
{
    // The higher generation wins, so a moment that was set beats one never set.
    if (a.clock != b.clock)
        return a.clock > b.clock ? a : b;
    return a.at >= b.at ? a : b;
}

} // namespace ui
