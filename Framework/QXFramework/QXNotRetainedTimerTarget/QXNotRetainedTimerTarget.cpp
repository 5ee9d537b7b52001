/*
 * Schedules a timer whose callback owns the helper target, while the helper holds the real target
 * only weakly. The timer gets that weak reference as well, to watch whether the real target still
 * exists.
 */
#include "Framework/QXFramework/QXNotRetainedTimerTarget/QXNotRetainedTimerTarget.h"

void QXNotRetainedTimerTarget::handleTimer(fnd::Timer& timer)
{
    selector_(timer);
}

std::shared_ptr<fnd::Timer> QXNotRetainedTimerTarget::schedule(double seconds,
                                                               std::shared_ptr<QXNotRetainedTimerTarget> target,
                                                               const QVariant& userInfo, bool repeats)
{
    const std::weak_ptr<const void> watched = target->target_;
    auto timer = fnd::Timer::scheduled(fnd::seconds(seconds), repeats, watched,
                                       [target](fnd::Timer& t) { target->handleTimer(t); });
    timer->setUserInfo(userInfo);
    return timer;
}
