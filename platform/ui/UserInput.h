#pragma once

#include "platform/foundation/Clock.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace ui {

// The user's own input (a touch, a key, a turn of the wheel, text from an input method) while
// it is handled. What the screen does meanwhile, and in the motion the input starts (a flung
// list gliding to a stop, a screen sliding in), is the answer the user waits for. What changes
// outside it (a timer, an answer from the network) comes unannounced under a pointer that may
// be aimed at what was there: for a moment after such a change a press there is judged by what
// the user saw (AimedPress), and an alert that came so answers no key (View::hasSettled).
class UserInput {
public:
    // The aiming moment: how long after a change the user did not make has ended a press may
    // still have been aimed at what was there before it (a person's reaction to what is seen).
    static constexpr double kSettleSeconds = 0.4;

    // Held while one input of the user is handled (nested scopes count once).
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
    static bool isBeingHandled();

    // Work that carries on what an input began (a step of its animation, its completion) runs
    // as that input's when it was handed over while the input was handled.
    template <class... Args>
    static std::function<void(Args...)> carriedOn(std::function<void(Args...)> work)
    {
        if (!work || !isBeingHandled())
            return work;
        return [work = std::move(work)](Args... args) {
            Scope scope;
            work(args...);
        };
    }

    // A moment on the shared clock: settled once that clock reaches it; a moment read on
    // another clock (an earlier test's), or never set, has passed.
    struct Moment {
        fnd::Duration at{0};
        std::uint64_t clock = 0;
    };
    // When a change made now that goes on `seconds` more (an animation) has settled.
    static Moment settledMomentAfter(double seconds);
    static Moment now();
    // Seconds from `from` to `to`; a moment of another clock, or never set, is long ago.
    static double secondsBetween(const Moment& from, const Moment& to);
    static bool hasPassed(const Moment& moment);
    // The later of the two (the one read on the clock now in use when they differ).
    static Moment later(const Moment& a, const Moment& b);
};

} // namespace ui
