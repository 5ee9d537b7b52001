// GoogleTest entry point for every test executable: offscreen Qt, one QApplication, and a
// private data root so tests never touch a user's files or each other's.
#include "platform/foundation/Dispatch.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dataRoot;
    if (qEnvironmentVariableIsEmpty("QX_DATA_ROOT"))
        qputenv("QX_DATA_ROOT", dataRoot.path().toUtf8());

    // Web pages (test_webview) run the web engine offscreen: as root, and inside the tests'
    // keyring sandbox, its own process sandbox cannot start. Its GL context sharing is set up
    // at the first web view, as in the application.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QX"));
    QApplication::setOrganizationName(QStringLiteral("QX"));
    const int status = RUN_ALL_TESTS();
    fnd::drainBackgroundWork(std::chrono::seconds(10));
    // Process-wide services (image controller, avatar manager) outlive the application object
    // and are torn down by static destructors in no fixed order; that teardown is no part of
    // what a test checks and has crashed processes whose tests all passed. End here instead.
    dataRoot.remove();
    std::fflush(nullptr);
    std::_Exit(status);
}
