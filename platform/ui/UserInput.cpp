#include "platform/ui/UserInput.h"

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

bool UserInput::hasPassed(const Moment& moment)
{
    if (moment.clock == 0)
        return true;
    const auto clock = fnd::Clock::shared();
    return moment.clock != clockGeneration(clock) || clock->monotonic() >= moment.at;
}

UserInput::Moment UserInput::later(const Moment& a, const Moment& b)
{
    if (a.clock != b.clock)
        return a.clock > b.clock ? a : b;
    return a.at >= b.at ? a : b;
}

} // namespace ui
