// The client as a user starts it from a terminal: a flag that needs a value and has none (or one
// it cannot use) is refused in a "qx: " line and the client ends with status 1, before it makes
// any folder or opens a window; the flag after it is never taken for its value.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace app_test {
namespace {

TEST(ClientCommandLineTest, AFlagWithoutItsValueIsRefusedWithStatusOne)
{
    struct Case {
        QStringList arguments;
        QString named; // the flag the line names
    };
    const Case cases[] = {
        {{"--data-root", "--server", "https://cfg.example"}, "--data-root"},
        {{"--data-root"}, "--data-root"},
        {{"--data-root="}, "--data-root"},
        {{"--server", "https://cfg.example", "--data-root", ""}, "--data-root"},
        {{"--configuration-test-base", "--data-root", "data"}, "--configuration-test-base"},
        {{"--scale", "--data-root", "data"}, "--scale"},
        {{"--scale", "big"}, "--scale"},
        {{"--scale=0"}, "--scale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QTemporaryDir workingFolder;
        ASSERT_TRUE(workingFolder.isValid());
        QTemporaryDir dataRoot;
        QProcess client;
        // Were the refusal missed, the client would run headless on a root of its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QX_DATA_ROOT"), dataRoot.path());
        client.setProcessEnvironment(environment);
        client.setWorkingDirectory(workingFolder.path());
        client.start(QStringLiteral(QX_CLIENT), c.arguments);
        const bool ended = client.waitForFinished(60000);
        if (!ended) {
            client.kill();
            client.waitForFinished();
        }
        ASSERT_TRUE(ended) << "the client ran";
        const QString said = QString::fromLocal8Bit(client.readAllStandardError());
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(client.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.trimmed().section(QLatin1Char('\n'), -1).startsWith(QStringLiteral("qx: ") + c.named))
            << said.toStdString();
        EXPECT_TRUE(QDir(workingFolder.path()).isEmpty()) << "no folder is made for a flag";
    }
}

} // namespace
} // namespace app_test
