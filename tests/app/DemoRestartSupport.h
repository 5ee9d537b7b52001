#pragma once

#include "tests/app/DemoTestSupport.h"

#include "modules/life/QXLifeModuleController.h"
#include "platform/foundation/Clock.h"
#include "shell/QXModuleController.h"
#include "tests/peer/DemoNotifications.h"
#include "tests/peer/ListenPorts.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/BlockedFile.h"
#include "tests/support/CopyTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace app_test {

// The demo and the client on one data root of their own, to be stopped and started again on it
// as `scripts/qx run` twice does.
class DemoRestartTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        ASSERT_TRUE(dataRoot.isValid());
        demo.reset();
        peer::ListenPorts::planBelowEphemeralPorts();
        startDemo();
        ports = peer::ListenPorts::recorded();
    }
    void TearDown() override
    {
        DemoTest::TearDown();
        peer::ListenPorts::clear();
    }
    void startDemo()
    {
        peer::DemoServer::Settings settings;
        settings.folder = dataRoot.path();
        demo = std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), settings);
    }
    // The window closed and the demo stopped; both started again on the same data root, where
    // the demo takes its ports again and the client signs itself in.
    void restartBoth()
    {
        ASSERT_NO_FATAL_FAILURE(closeClient());
        ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch());
    }
    // The demo killed (kill -9) right now: the next run finds its files as they are now,
    // whatever its stop would have written; then the window closed and both started again.
    void killAndRestartBoth()
    {
        QTemporaryDir left;
        ASSERT_TRUE(left.isValid());
        ASSERT_TRUE(qxtest::copyTree(dataRoot.path(), left.path()));
        ASSERT_NO_FATAL_FAILURE(closeClient());
        ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch([&] {
            ASSERT_TRUE(QDir(dataRoot.path()).removeRecursively());
            ASSERT_TRUE(qxtest::copyTree(left.path(), dataRoot.path()));
        }));
    }
    // The same once the window is closed already; `meanwhile` runs once the demo has ended.
    void restartDemoAndLaunch(const std::function<void()>& meanwhile = {})
    {
        demo.reset();
        qxtest::drainEvents();
        if (meanwhile) {
            ASSERT_NO_FATAL_FAILURE(meanwhile());
        }
        peer::ListenPorts::plan(ports);
        startDemo();
        launch();
        ASSERT_TRUE(qxtest::runUntil([&] { return signedInWithToken(); })) << signInProgress();
    }
    QString own() const { return demo->settings().number; }
    // The demo's record and its log cannot be written for a moment (a folder made read-only, a
    // full disc: for root, a directory where the file is), then can again.
    void blockWrites(bool blocked)
    {
        for (const QString& name : {QStringLiteral("demo-state.json"), QStringLiteral("demo-state.archive.log")}) {
            const QString path = dataRoot.filePath(name);
            ASSERT_TRUE(blocked ? qxtest::blockFile(path) : qxtest::unblockFile(path)) << name.toStdString();
        }
    }
    // A minute after sign-in, until the demo's batch has come.
    bool aMinuteLater()
    {
        clock->advance(fnd::seconds(peer::DemoNotifications::kDelaySeconds));
        return everythingSentArrived();
    }
    // Strefa's module, held by the test: its manager lives as long.
    std::shared_ptr<QXLifeModuleController> lifeModule()
    {
        return std::dynamic_pointer_cast<QXLifeModuleController>(
            QXModuleController::moduleControllerForURLSchemeInContext(QStringLiteral("qx-life"), context()));
    }

    QTemporaryDir dataRoot;
    std::vector<quint16> ports;
};

} // namespace app_test
