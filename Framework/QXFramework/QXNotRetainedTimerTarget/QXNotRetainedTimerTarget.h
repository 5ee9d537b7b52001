#pragma once

#include "platform/foundation/Timer.h"

#include <QVariant>

#include <functional>
#include <memory>

// The target of a timer that must not keep its real target alive: it holds the real target
// weakly and calls its operation with the timer on each tick. A timer whose real target has
// gone stops by itself.
class QXNotRetainedTimerTarget {
public:
    using Selector = std::function<void(fnd::Timer& timer)>;

    template <class T>
    QXNotRetainedTimerTarget(const std::shared_ptr<T>& target, void (T::*selector)(fnd::Timer&))
        : target_(target), selector_([weak = std::weak_ptr<T>(target), selector](fnd::Timer& timer) {
              if (const auto strong = weak.lock())
                  ((*strong).*selector)(timer);
          })
    {
    }

    // Schedules a timer on the shared clock that owns a new target for `target` and `selector`.
    template <class T>
    static std::shared_ptr<fnd::Timer> scheduledTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
        double seconds, const std::shared_ptr<T>& target, void (T::*selector)(fnd::Timer&), const QVariant& userInfo,
        bool repeats)
    {
        return schedule(seconds, std::make_shared<QXNotRetainedTimerTarget>(target, selector), userInfo, repeats);
    }

    void handleTimer(fnd::Timer& timer);
    bool hasTarget() const { return !target_.expired(); }

private:
    static std::shared_ptr<fnd::Timer> schedule(double seconds, std::shared_ptr<QXNotRetainedTimerTarget> target,
                                                const QVariant& userInfo, bool repeats);

    std::weak_ptr<const void> target_;
    Selector selector_;
};
