// What a starting process finds in the place of its lock file, and whether it takes the lock: a
// lock left by a process that is gone is taken over, one a live process holds or is still
// filling never is (two processes started at the same moment must not both run).
#include "platform/foundation/ProcessLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sys/file.h>
#include <unistd.h>

namespace {

// The lock file's lines as QLockFile writes them: pid, application, host name, machine id, boot id.
QByteArray lockLines(qint64 pid, const QString& host)
{
    return QByteArray::number(pid) + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' + host.toUtf8()
           + "\n\n\n";
}

TEST(ProcessLockTest, TakesOverOnlyALockNobodyHoldsOrIsFilling)
{
    const QString here = QSysInfo::machineHostName();
    const struct Case {
        const char* name;
        QByteArray content;
        qint64 ageSeconds;
        bool heldOpen; // a live process holds the file as a lock owner does
        bool taken;
    } cases[] = {
        {"made a moment ago by a process starting beside, not yet filled", "", 0, false, false},
        {"left unfilled long ago by an owner that died in between", "", 600, false, true},
        {"naming a process of this machine that is gone", lockLines(999999, here), 600, false, true},
        {"naming this process, alive", lockLines(::getpid(), here), 600, false, false},
        {"naming another host, held by nobody", lockLines(999999, QStringLiteral("build-container-7f3a")), 0, false, true},
        {"naming another host, held by a live process", lockLines(999999, QStringLiteral("build-container-7f3a")), 0,
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("lock"));
        QFile left(path);
        ASSERT_TRUE(left.open(QIODevice::ReadWrite));
        left.write(c.content);
        left.flush();
        if (c.heldOpen) {
            ASSERT_EQ(::flock(left.handle(), LOCK_EX | LOCK_NB), 0);
        }
        ASSERT_TRUE(left.setFileTime(QDateTime::currentDateTime().addSecs(-c.ageSeconds), QFileDevice::FileModificationTime));

        QLockFile lock(path);
        lock.setStaleLockTime(0);
        EXPECT_EQ(fnd::ProcessLock::tryTake(lock), c.taken);
        if (c.taken) {
            EXPECT_TRUE(lock.isLocked());
        } else {
            EXPECT_EQ(lock.error(), QLockFile::LockFailedError);
            QFile still(path);
            ASSERT_TRUE(still.open(QIODevice::ReadOnly)) << "the lock file is still there";
            EXPECT_EQ(still.readAll(), c.content);
        }
    }
}

} // namespace
