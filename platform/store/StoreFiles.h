#pragma once

#include "platform/foundation/Error.h"

#include <QString>

#include <optional>

namespace store {

// A store is a file with two companions while it is open or was not closed cleanly
// ("-wal", "-shm"); these operations act on all three.
class StoreFiles {
public:
    static bool exists(const QString& path);
    // Removes the store file and its companions; nothing when there is none.
    static std::optional<fnd::Error> remove(const QString& path);
    // Moves the store and its companions; fails when the destination already exists.
    static std::optional<fnd::Error> move(const QString& from, const QString& to);
    // Moves a damaged store out of the way, to "<path>.corrupt-<UTC time>" (with a number added
    // when that exists), and answers the new path (empty when the move failed).
    static QString moveAside(const QString& path);
};

} // namespace store
