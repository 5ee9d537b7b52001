// The windowing platform chosen for the session before the application object: web pages are
// windows the client places, which a Wayland compositor would not let it do.
#include "platform/ui/WindowingPlatform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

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

// With no display to open at all, the client says which displays it tried and ends with status
// 1, not with Qt's abort advising to reinstall. The child is this test binary, whose application
// object is made as the client's is.
TEST(WindowingPlatformTest, NoDisplayToOpenIsSaidAndEndsWithStatusOne)
{
    if (qEnvironmentVariableIsSet("QX_WINDOWING_CHILD"))
        return; // not reached: the child ends while making its application object
    struct Case {
        const char* name;
        QByteArray wayland, x11;
        QStringList named; // the displays the line names
    };
    const Case cases[] = {
        {"a stale DISPLAY with no Wayland compositor", "qx-no-compositor", ":9999",
         {QStringLiteral("X11 display \":9999\""), QStringLiteral("Wayland display \"qx-no-compositor\"")}},
        {"a stale DISPLAY alone", {}, ":9998", {QStringLiteral("X11 display \":9998\"")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QX_WINDOWING_CHILD"), QStringLiteral("1"));
        // The platform as the client's start would choose it in such a session.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QString::fromLatin1(c.wayland.isEmpty() ? QByteArray("xcb")
                                                                   : ui::windowingPlatformForSession({}, c.wayland, c.x11)));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!c.wayland.isEmpty())
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(c.wayland));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.x11));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=WindowingPlatformTest.NoDisplayToOpenIsSaidAndEndsWithStatusOne")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(child.readAllStandardError());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(child.exitCode(), 1) << said.toStdString();
        const QStringList lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("qx: no display could be opened"))) << said.toStdString();
        for (const QString& display : c.named)
            EXPECT_TRUE(lines.last().contains(display)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Reinstalling"))) << said.toStdString();
    }
}

} // namespace
