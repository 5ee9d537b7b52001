/*
 * Claims a data root for one process through a lock file inside it. The claim first rules out a
 * root that cannot hold anything, then tries the lock, and reads the lock's error only after a
 * failed try, to tell a running owner from an unusable root. A won claim is remembered, while the
 * refusal text and the disk flag describe the latest try.
 */
#include "app/QXDataRootLock.h"

#include "platform/foundation/DiskSpace.h"
#include "platform/foundation/ProcessLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

QXDataRootLock::QXDataRootLock(QString dataRoot) : dataRoot_(std::move(dataRoot)) {}

// Defaulted here because the header only forward-declares QLockFile, and the unique_ptr needs the
// full type to delete it. Destroying the QLockFile releases a lock it holds.
QXDataRootLock::~QXDataRootLock() = default;

QString QXDataRootLock::lockPathForDataRoot(const QString& dataRoot)
{
    return dataRoot + QStringLiteral("/qx.lock");
}

QXDataRootLock::Claim QXDataRootLock::claim()
{
    if (owned_)
        return Claim::Owned;
    // A retry starts clean, so a reason from an earlier Unusable does not outlive a later Owned or
    // HeldElsewhere.
    refusal_.clear();
    diskFull_ = false;
    const QFileInfo root(dataRoot_);
    if (root.exists() && !root.isDir()) {
        refusal_ = QStringLiteral("the data root \"%1\" is not a folder").arg(dataRoot_);
        return Claim::Unusable;
    }
    if (!root.exists() && !QDir().mkpath(dataRoot_)) {
        refusal_ = QStringLiteral("the data root \"%1\" cannot be made").arg(dataRoot_);
        return Claim::Unusable;
    }
    // Asks with a fresh QFileInfo, since root caches what it saw before mkpath() made the folder.
    if (!QFileInfo(dataRoot_).isWritable()) {
        refusal_ = QStringLiteral("the data root \"%1\" cannot be written").arg(dataRoot_);
        return Claim::Unusable;
    }
    if (!lock_) {
        lock_ = std::make_unique<QLockFile>(lockPathForDataRoot(dataRoot_));
        // A client runs for days: only a lock whose process is gone is stale, never an old one.
        lock_->setStaleLockTime(0);
    }
    if (fnd::ProcessLock::tryTake(*lock_)) {
        owned_ = true;
        return Claim::Owned;
    }
    switch (lock_->error()) {
    case QLockFile::LockFailedError:
        return Claim::HeldElsewhere;
    case QLockFile::PermissionError:
        refusal_ = QStringLiteral("the data root \"%1\" cannot be written").arg(dataRoot_);
        return Claim::Unusable;
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    // Not even the lock's few bytes fit: the user frees room, not a folder's permissions.
    const fnd::DiskSpace space = fnd::DiskSpace::forPath(dataRoot_);
    // A total of 0 tells nothing about the disk, so 0 free of 0 does not count as full; 0 free of
    // a positive total does.
    diskFull_ = space.totalBytes > 0 && space.freeBytes == 0;
    refusal_ = diskFull_ ? QStringLiteral("the disk that holds the data root \"%1\" is full").arg(dataRoot_)
                         : QStringLiteral("the data root \"%1\" cannot be used").arg(dataRoot_);
    return Claim::Unusable;
}
