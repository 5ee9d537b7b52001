// The windowing platform chosen for the session before the application object: web pages are
// windows the client places, which a Wayland compositor would not let it do.
#include "platform/ui/WindowingPlatform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

TEST(WindowingPlatformTest, WaylandSessionsWithX11RunOnX11)
{
    struct Case {
        const char* name;
        QByteArray requested, wayland, x11;
        QByteArray chosen;
    };
    const Case cases[] = {
        {"Wayland with XWayland", {}, "wayland-0", ":0", "xcb;wayland"},
        {"an X11 session", {}, {}, ":0", {}},
        {"Wayland alone", {}, "wayland-0", {}, {}},
        {"the user's own choice", "wayland", "wayland-0", ":0", {}},
        {"offscreen", "offscreen", "wayland-0", ":0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::windowingPlatformForSession(c.requested, c.wayland, c.x11), c.chosen);
    }
}

// A session whose DISPLAY is stale (or whose XWayland is off) still starts: Qt goes on to the
// next platform of the list chosen for it. The test machine has no Wayland compositor, so
// offscreen stands in for one at the list's end.
TEST(WindowingPlatformTest, AStaleX11DisplayFallsThroughToTheNextPlatform)
{
    if (qEnvironmentVariableIsSet("QX_WINDOWING_CHILD")) {
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        return;
    }
    const QByteArray chosen = ui::windowingPlatformForSession({}, "qx-no-compositor", ":9999");
    ASSERT_TRUE(chosen.contains(';')) << "a single platform aborts the client when it cannot start";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QX_WINDOWING_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(chosen + ";offscreen"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("qx-no-compositor"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9999"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WindowingPlatformTest.AStaleX11DisplayFallsThroughToTheNextPlatform")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
}

} // namespace
