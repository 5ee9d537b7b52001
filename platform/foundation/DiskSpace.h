#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace fnd {

// The room on the file system that holds a folder: what is free for this user and the
// file system's whole size, in bytes; both 0 when the system does not tell.
struct DiskSpace {
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;

    static DiskSpace forPath(const QString& path);

    // Tests describe a disk of their own; an empty function restores the real one.
    using Source = std::function<DiskSpace(const QString& path)>;
    static void setSource(Source source);
};

} // namespace fnd
