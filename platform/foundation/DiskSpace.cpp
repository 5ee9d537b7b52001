/*
 * Measures disk space through the installed source if there is one, otherwise through
 * QStorageInfo.
 */
#include "platform/foundation/DiskSpace.h"

#include <QStorageInfo>

#include <mutex>

namespace fnd {

namespace {

std::mutex& sourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

DiskSpace::Source& source()
{
    static DiskSpace::Source current;
    return current;
}

DiskSpace systemDiskSpace(const QString& path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return {};
    const qint64 available = storage.bytesAvailable();
    const qint64 total = storage.bytesTotal();
    // A negative size would become a huge number when cast to unsigned, so it is reported as 0.
    return {available > 0 ? std::uint64_t(available) : 0, total > 0 ? std::uint64_t(total) : 0};
}

} // namespace

DiskSpace DiskSpace::forPath(const QString& path)
{
    Source current;
    {
        // Copied under the lock but called after its release, so a source may itself call
        // setSource().
        const std::lock_guard lock(sourceMutex());
        current = source();
    }
    return current ? current(path) : systemDiskSpace(path);
}

void DiskSpace::setSource(Source replacement)
{
    const std::lock_guard lock(sourceMutex());
    source() = std::move(replacement);
}

} // namespace fnd
