// The desktop host: the mouse is the finger, the window's state is the application's, and the
// title carries the badge and the network indicator.
#include "UiTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/WindowHost.h"

#include <QTest>

namespace {

class WindowHostTest : public uitest::UiTest {};

TEST_F(WindowHostTest, MouseClicksAreTapsAndTheTitleShowsTheBadge)
{
    ui::WindowHost host;
    host.show();
    EXPECT_EQ(host.size(), QSize(320, 480));
    auto* button = new ui::Button(QRectF(50, 50, 100, 40));
    window()->addSubview(button);
    int taps = 0;
    button->addTargetActionForControlEvents(ui::Target(), [&](ui::Control*, ui::Event*) { ++taps; }, ui::ControlEvent::TouchUpInside);
    QTest::mouseClick(host.viewport(), Qt::LeftButton, {}, QPoint(100, 70));
    EXPECT_EQ(taps, 1);

    ui::Application& app = ui::Application::sharedApplication();
    app.setApplicationIconBadgeNumber(3);
    EXPECT_EQ(host.windowTitle(), QStringLiteral("QX (3)"));
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(host.windowTitle().startsWith(QStringLiteral("QX (3) ")));
    app.setNetworkActivityIndicatorVisible(false);
    app.setApplicationIconBadgeNumber(0);
    EXPECT_EQ(host.windowTitle(), QStringLiteral("QX"));
}

TEST_F(WindowHostTest, MinimisingSendsTheApplicationToTheBackground)
{
    ui::Application& app = ui::Application::sharedApplication();
    app.becomeActive();
    ui::WindowHost host;
    host.show();
    host.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(app.applicationState(), ui::Application::State::Background);
    host.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(app.applicationState(), ui::Application::State::Active);
}

} // namespace
