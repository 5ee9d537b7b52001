/*
 * Keeps one process-wide time zone behind a mutex: a valid zone that was set wins, otherwise the
 * system's zone is asked for on each call.
 */
#include "Framework/QXFramework/QXCategories/NSTimeZone+QXDefault.h"

#include <mutex>

namespace {

std::mutex& defaultZoneMutex()
{
    static std::mutex mutex;
    return mutex;
}

QTimeZone& fixedDefaultZone()
{
    static QTimeZone zone;
    return zone;
}

} // namespace

QTimeZone qxDefaultTimeZone()
{
    std::lock_guard lock(defaultZoneMutex());
    const QTimeZone& fixed = fixedDefaultZone();
    return fixed.isValid() ? fixed : QTimeZone::systemTimeZone();
}

void qxSetDefaultTimeZone(const QTimeZone& zone)
{
    std::lock_guard lock(defaultZoneMutex());
    fixedDefaultZone() = zone;
}
