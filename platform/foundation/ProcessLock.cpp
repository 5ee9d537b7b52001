#include "platform/foundation/ProcessLock.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QString>
#include <QSysInfo>

#include <cerrno>

#include <signal.h>
#include <sys/types.h>

namespace fnd {
namespace {

// Longer than any owner takes between making its lock file and holding it (microseconds), so a
// file still unreadable after it was left by an owner that died in between.
constexpr qint64 kFillingSeconds = 10;

// Whether a process of this machine runs under that id.
bool runsHere(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool namesNobodyHere(const QLockFile& lock, const QString& path)
{
    qint64 pid = 0;
    QString host;
    QString application;
    // Qt takes over a file naming a process of this machine that is gone, but only once it can
    // write a lock of its own beside it: on a full disk it leaves it, and the file still names a
    // process that runs no more.
    if (lock.getLockInfo(&pid, &host, &application))
        return (!host.isEmpty() && host != QSysInfo::machineHostName()) || !runsHere(pid);
    const QDateTime made = QFileInfo(path).lastModified();
    return made.isValid() && made.secsTo(QDateTime::currentDateTime()) > kFillingSeconds;
}

} // namespace

bool ProcessLock::tryTake(QLockFile& lock)
{
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError || !namesNobodyHere(lock, lock.fileName()))
        return false;
    // removeStaleLockFile refuses while a live process holds the file open.
    return lock.removeStaleLockFile() && lock.tryLock(0);
}

} // namespace fnd
