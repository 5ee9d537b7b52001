/*
 * Checks the keychain against a real secret service and against none at all. The fixture's tests
 * store, read, replace and delete items in a private keyring, through the waiting calls and the
 * callback form, and are skipped where that keyring is not set up. The case without a service
 * needs another bus address in the environment, so one test starts this same program again with a
 * filter that runs only the child test, and judges it by its exit code and output.
 */
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Paths.h"

#include "tests/support/EventLoop.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QUuid>

namespace {

using namespace std::chrono_literals;

// Keychain tests need the private keyring that `scripts/qx test` starts around ctest.
bool insidePrivateKeyring()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && !qEnvironmentVariableIsEmpty("QX_KEYRING_PASSWORD");
}

// Answers whether a file below the folder holds the bytes. Files of 64 MiB and more and files that
// do not open are passed over, so false speaks only for those that were read. An empty path, as an
// unset variable gives, counts as a folder without files.
bool anyFileUnderContains(const QString& folder, const QByteArray& needle)
{
    if (folder.isEmpty())
        return false;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.size() < 64 * 1024 * 1024 && file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

class KeychainTest : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test's body from running, so the bodies can rely on
    // a reachable service.
    void SetUp() override
    {
        if (!insidePrivateKeyring())
            GTEST_SKIP() << "needs the private keyring of scripts/qx test";
        ASSERT_TRUE(fnd::Keychain::isServiceReachable());
    }
    // A fresh name for each test, so that items left by an earlier or broken run cannot be
    // mistaken for its own.
    const QString service = QStringLiteral("pl.qx.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(KeychainTest, StoreReadReplaceDelete)
{
    const QByteArray secret = "pass\x00word\xff-" + QUuid::createUuid().toByteArray();
    fnd::KeychainItem item{service, QStringLiteral("12345"), QStringLiteral("QX"), QStringLiteral("hasło"), secret};

    auto stored = fnd::Keychain::storeItemAndWait(item);
    ASSERT_TRUE(stored.ok()) << stored.error->debugDescription().toStdString() << " " << stored.error->userInfo.value(QStringLiteral("detail")).toString().toStdString();

    auto read = fnd::Keychain::readItemAndWait(service, QStringLiteral("12345"));
    ASSERT_TRUE(read.ok()) << read.error->debugDescription().toStdString();
    EXPECT_EQ(read.item.service, service);
    EXPECT_EQ(read.item.account, QStringLiteral("12345"));
    EXPECT_EQ(read.item.label, QStringLiteral("QX"));
    EXPECT_EQ(read.item.description, QStringLiteral("hasło"));
    EXPECT_EQ(read.item.value, secret);

    // Items differ by account.
    auto other = fnd::Keychain::readItemAndWait(service, QStringLiteral("other"));
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error->domain, fnd::Keychain::ErrorDomain);
    EXPECT_EQ(other.error->code, fnd::Keychain::NotFoundError);

    // Storing again replaces; the callback form answers on the main thread, later.
    item.value = "second";
    ASSERT_TRUE(fnd::Keychain::storeItemAndWait(item).ok());
    std::optional<fnd::KeychainResult> async;
    bool onMain = false;
    // The callback writes to local variables, so the test has to wait for it before it goes on.
    fnd::Keychain::readItem(service, QStringLiteral("12345"), [&](const fnd::KeychainResult& r) {
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        async = r;
    });
    // Still empty right after the call: the answer may not come from inside readItem.
    EXPECT_FALSE(async.has_value());
    ASSERT_TRUE(qxtest::runUntil([&] { return async.has_value(); }));
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(async->ok());
    EXPECT_EQ(async->item.value, QByteArray("second"));

    ASSERT_TRUE(fnd::Keychain::deleteItemAndWait(service, QStringLiteral("12345")).ok());
    auto gone = fnd::Keychain::readItemAndWait(service, QStringLiteral("12345"));
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error->code, fnd::Keychain::NotFoundError);
    // Deleting an item that is already gone counts as success, while reading it gives
    // NotFoundError.
    EXPECT_TRUE(fnd::Keychain::deleteItemAndWait(service, QStringLiteral("12345")).ok());

    // Nothing of the secret reached a file in the clear.
    EXPECT_FALSE(anyFileUnderContains(QDir::homePath(), secret.right(36)));
    // The last 36 characters come from the random UUID alone, so a match could not be chance.
    EXPECT_FALSE(anyFileUnderContains(qEnvironmentVariable("XDG_DATA_HOME"), secret.right(36)));
    EXPECT_FALSE(anyFileUnderContains(fnd::paths::dataRoot(), secret.right(36)));
}

TEST_F(KeychainTest, WaitingFromABackgroundThread)
{
    fnd::KeychainItem item{service, QStringLiteral("bg"), {}, {}, QByteArray("v")};
    std::optional<fnd::KeychainResult> result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        if (fnd::Keychain::storeItemAndWait(item).ok())
            result = fnd::Keychain::readItemAndWait(service, QStringLiteral("bg"));
        done = true;
    });
    // The main thread turns its loop while the worker waits, so a keychain call that needs the
    // loop is not held up.
    const bool finished = qxtest::runUntil([&] { return done.load(); });
    // Joined before the first ASSERT, which may return early: destroying a thread that is still
    // joinable ends the process. After the join the plain optional can be read without a lock.
    worker.join();
    ASSERT_TRUE(finished);
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ(result->item.value, QByteArray("v"));
    EXPECT_TRUE(fnd::Keychain::deleteItemAndWait(service, QStringLiteral("bg")).ok());
}

// Runs only inside the child process started below, whose session bus leads nowhere.
TEST(KeychainNoService, Child)
{
    // The variable is set only by the parent test below, so an ordinary run of the whole suite
    // skips this one.
    if (qEnvironmentVariableIsEmpty("QX_KEYCHAIN_NO_SERVICE_CHILD"))
        GTEST_SKIP() << "runs in a child process";
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(fnd::Keychain::isServiceReachable());
    const fnd::KeychainItem item{QStringLiteral("pl.qx.test"), QStringLiteral("a"), {}, {}, QByteArray("secret")};
    const fnd::KeychainResult results[] = {
        fnd::Keychain::storeItemAndWait(item, 5s),
        fnd::Keychain::readItemAndWait(item.service, item.account, 5s),
        fnd::Keychain::deleteItemAndWait(item.service, item.account, 5s),
    };
    for (const auto& result : results) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error->domain, fnd::Keychain::ErrorDomain);
        EXPECT_EQ(result.error->code, fnd::Keychain::NoServiceError);
        EXPECT_FALSE(result.error->description.isEmpty());
    }
    std::optional<fnd::KeychainResult> async;
    fnd::Keychain::readItem(item.service, item.account, [&](const fnd::KeychainResult& r) { async = r; });
    ASSERT_TRUE(qxtest::runUntil([&] { return async.has_value(); }, 5s));
    EXPECT_EQ(async->error->code, fnd::Keychain::NoServiceError);
    // One clock covers the reachability check, three waiting calls and the callback. The bound
    // lies below a single 5 s timeout, so none of them can have waited its timeout out: the
    // failure has to come from the missing bus itself.
    EXPECT_LT(elapsed.elapsed(), 4000);
    // And no file took the secret instead.
    EXPECT_FALSE(anyFileUnderContains(fnd::paths::dataRoot(), "secret"));
}

TEST(KeychainNoService, FailsFastWithAClearError)
{
    QProcess child;
    QProcessEnvironment env = qxtest::childTestEnvironment();
    env.insert(QStringLiteral("QX_KEYCHAIN_NO_SERVICE_CHILD"), QStringLiteral("1"));
    // No socket exists at this address, so connecting fails instead of reaching the keyring of the
    // parent's session.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/qx-no-bus"));
    env.remove(QStringLiteral("DISPLAY"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KeychainNoService.Child")});
    // Far above the child's own limit of 4 s, so only a child that hangs meets it.
    ASSERT_TRUE(child.waitForFinished(30000)) << "the child hung";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is 0 also when the filter matches no test or the test is skipped, so the
    // output has to show that one test really ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(output.contains("SKIPPED")) << output.toStdString();
}

} // namespace
