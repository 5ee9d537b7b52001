/*
 * Runs one test again in a child of the test binary and turns the way the child ends into
 * expectations of the calling test. An environment variable set only for the child tells the two
 * apart: the same test starts the child here, and inside it gets false and goes on to its body.
 */
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace qxtest {
namespace {

const QString kFreshMark = QStringLiteral("QX_TEST_FRESH_PROCESS");

} // namespace

bool isLibraryMapped(const QString& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name.toUtf8());
}

QProcessEnvironment childTestEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    return environment;
}

bool ranInFreshProcess(const char* test, std::chrono::milliseconds bound)
{
    // Must come before the start: the child runs this same test, and without the check it would
    // start a child of its own, and so on without end.
    if (qEnvironmentVariableIsSet(kFreshMark.toUtf8().constData()))
        return false;
    QProcess fresh;
    QProcessEnvironment environment = childTestEnvironment();
    environment.insert(kFreshMark, QStringLiteral("1"));
    fresh.setProcessEnvironment(environment);
    fresh.setProcessChannelMode(QProcess::ForwardedChannels);
    fresh.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromUtf8(test)});
    // A bound for a hung child only: the child's own waits are bounded.
    const bool ended = fresh.waitForFinished(int(bound.count()));
    EXPECT_TRUE(ended) << test << " did not end in " << bound.count() << " ms: it hung, and is killed";
    if (!ended) {
        fresh.kill();
        // Waits for the killed child to be gone before `fresh` is destroyed. The result is still
        // true, so the caller skips its body here.
        fresh.waitForFinished();
        return true;
    }
    EXPECT_EQ(fresh.exitStatus(), QProcess::NormalExit) << test;
    EXPECT_EQ(fresh.exitCode(), 0) << test << " failed in its own process";
    return true;
}

} // namespace qxtest
