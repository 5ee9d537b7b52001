/*
 * Keeps one start time per key under a mutex, so a measurement may start on one thread and stop on
 * another.
 */
#include "Framework/QXFramework/QXMetrics/QXMetrics.h"

#include "platform/foundation/Log.h"

QXMetrics& QXMetrics::sharedQXMetrics()
{
    static QXMetrics metrics;
    return metrics;
}

void QXMetrics::start(const QString& key)
{
    const fnd::Duration now = fnd::Clock::shared()->monotonic();
    std::lock_guard lock(mutex_);
    timers_.insert(key, now);
}

std::optional<fnd::Duration> QXMetrics::stop(const QString& key)
{
    // Read before taking the lock, so waiting for it here doesn't lengthen the result.
    const fnd::Duration now = fnd::Clock::shared()->monotonic();
    std::optional<fnd::Duration> taken;
    {
        std::lock_guard lock(mutex_);
        const auto found = timers_.constFind(key);
        if (found == timers_.constEnd())
            return std::nullopt;
        taken = now - *found;
        // Removing the entry makes a second stop return nothing.
        timers_.erase(found);
    }
    qCDebug(lcQX) << "metrics:" << key << std::chrono::duration<double, std::milli>(*taken).count() << "ms";
    return taken;
}
