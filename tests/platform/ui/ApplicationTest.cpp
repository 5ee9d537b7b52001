// The application: lifecycle order, the background time budget, URL opening by scheme, the
// counted network indicator, the icon badge, local notifications and the device's settings.
#include "UiTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ToolkitSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Device.h"
#include "platform/ui/LocalNotification.h"
#include "platform/ui/NotificationPresenter.h"

#include "tests/support/EventLoop.h"
#include "tests/support/FreshProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSettings>

namespace {

using ui::Application;

// The application object is driven through its life by direct calls, with a recording delegate, a
// fake desktop presenter and a manual clock around it. Each delegate callback adds a short word to
// a log, so order is checked by comparing lists. The application is one shared object for the
// whole process, so the fixture brings it to the active state before a test and puts most of what
// it changed back afterwards. The last test stands outside the fixture, because it changes the
// process environment and has to run in a process of its own.
class Delegate : public ui::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(Application*, const QVariantMap& options) override
    {
        log.push_back("launch");
        launchOptions = options;
        return true;
    }
    void applicationWillResignActive(Application*) override { log.push_back("resign"); }
    void applicationDidBecomeActive(Application*) override { log.push_back("active"); }
    void applicationDidEnterBackground(Application*) override { log.push_back("background"); }
    void applicationWillEnterForeground(Application*) override { log.push_back("foreground"); }
    void applicationWillTerminate(Application*) override { log.push_back("terminate"); }
    void applicationDidReceiveLocalNotification(Application*, std::shared_ptr<ui::LocalNotification> n) override
    {
        // Only the URL from the user info is logged, which is enough to tell one notification from
        // another.
        log.push_back("local " + n->userInfo().value(QStringLiteral("module_url")).toString().toStdString());
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(Application*, const fnd::Error& error) override
    {
        log.push_back("push failed " + std::to_string(error.code));
    }
    std::vector<std::string> log;
    QVariantMap launchOptions;
};

// Stands in for the desktop. It keeps the text it was asked to show and the callback for opening,
// so a test can act as the user and open the notification when it chooses.
class FakePresenter : public ui::NotificationPresenter {
public:
    void presentNotification(const ui::LocalNotification& n, std::function<void()> opened) override
    {
        shown.push_back(n.alertBody());
        // Only the latest callback is kept; a second notification replaces the one before it.
        open = std::move(opened);
    }
    std::vector<QString> shown;
    std::function<void()> open;
};

class ApplicationTest : public uitest::UiTest {
protected:
    // The delegate is installed before the application is made active, so the log may pick up
    // lines from that step. It is cleared last, and each test starts from an empty log.
    void SetUp() override
    {
        UiTest::SetUp();
        delegate = std::make_shared<Delegate>();
        app.setDelegate(delegate);
        presenter = std::make_shared<FakePresenter>();
        app.setNotificationPresenter(presenter);
        app.becomeActive();
        delegate->log.clear();
    }
    // The application outlives the test, so pending notifications, the delegate and the URL opener
    // must not reach the next one. Becoming active matters for tests that end in the background.
    void TearDown() override
    {
        app.cancelAllLocalNotifications();
        app.becomeActive();
        app.setDelegate({});
        app.setURLOpener(nullptr);
        UiTest::TearDown();
    }
    Application& app = Application::sharedApplication();
    std::shared_ptr<Delegate> delegate;
    std::shared_ptr<FakePresenter> presenter;
};

TEST_F(ApplicationTest, LifecycleEventsComeInOrderWithTheirNotifications)
{
    // The empty name lets the observer hear notifications of every name posted by the application,
    // so an unexpected one would show up in the list as well.
    std::vector<QString> posted;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(QString(), &app, [&](const fnd::Notification& n) {
        posted.push_back(n.name);
    });
    app.resignActive();
    app.becomeActive();
    // Called while active, this first resigns and then enters the background. In the same way
    // enterForeground ends by becoming active, so the four calls give six events.
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), Application::State::Background);
    app.enterForeground();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"resign", "active", "resign", "background", "foreground", "active"}));
    EXPECT_EQ(posted, (std::vector<QString>{ui::ApplicationWillResignActiveNotification, ui::ApplicationDidBecomeActiveNotification,
                                            ui::ApplicationWillResignActiveNotification, ui::ApplicationDidEnterBackgroundNotification,
                                            ui::ApplicationWillEnterForegroundNotification,
                                            ui::ApplicationDidBecomeActiveNotification}));
    // The observer's closure refers to the local vector, so it has to go before the test returns.
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ApplicationTest, BackgroundTasksHaveATimeBudget)
{
    // While the application is in the foreground there is no limit, expressed as the largest
    // double.
    EXPECT_EQ(app.backgroundTimeRemaining(), std::numeric_limits<double>::max());
    int expired = 0;
    const auto task = app.beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    EXPECT_NE(task, ui::BackgroundTaskInvalid);
    app.setBackgroundTimeBudget(600);
    // The budget starts to count here. After 595 of the 600 seconds 5 are left and the handler has
    // not run.
    app.enterBackground();
    clock_->advance(fnd::seconds(595));
    EXPECT_NEAR(app.backgroundTimeRemaining(), 5, 1e-6);
    EXPECT_EQ(expired, 0);
    // 605 seconds have passed. The handler runs once, and the time remaining stops at zero instead
    // of going negative.
    clock_->advance(fnd::seconds(10));
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(app.backgroundTimeRemaining(), 0);
    // The task is ended even though its time has run out. The second stay in the background then
    // passes the budget again, and the count must stay at one.
    app.endBackgroundTask(task);
    app.enterForeground();
    app.enterBackground();
    clock_->advance(fnd::seconds(700)); // an ended task hears nothing
    EXPECT_EQ(expired, 1);
}

TEST_F(ApplicationTest, OnlyWebAndMailURLsLeaveTheApplication)
{
    std::vector<QUrl> opened;
    // Replaces the real opener, so nothing is launched and each URL that gets through is recorded.
    // Its true becomes the answer of openURL.
    app.setURLOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(app.openURL(QUrl(QStringLiteral("https://qx.example/licencje"))));
    EXPECT_TRUE(app.openURL(QUrl(QStringLiteral("mailto:pomoc@qx.example"))));
    EXPECT_FALSE(app.openURL(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(app.openURL(QUrl(QStringLiteral("tel:123,,45"))));
    EXPECT_FALSE(app.canOpenURL(QUrl(QStringLiteral("javascript:alert(1)"))));
    // The refused URLs must not have reached the opener at all; a false answer alone would not
    // show that.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ApplicationTest, NetworkIndicatorCountsAndBadgeIsObservable)
{
    std::vector<bool> indicator;
    // The observer hears changes of visibility, not every call, so repeated takes and releases
    // leave no entry.
    auto o1 = app.observe(QStringLiteral("networkActivityIndicatorVisible"), fnd::ObservingOption::New,
                          [&](const fnd::KeyValueChange& c) { indicator.push_back(c.newValue.toBool()); });
    // The count goes 1, 2, 1 and the indicator is still visible. The next release brings it to 0
    // and the extra one leaves it there. If the count could fall to -1, the following take would
    // only reach 0 and the last true would be missing from the list.
    app.setNetworkActivityIndicatorVisible(true);
    app.setNetworkActivityIndicatorVisible(true);
    app.setNetworkActivityIndicatorVisible(false);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    app.setNetworkActivityIndicatorVisible(false);
    app.setNetworkActivityIndicatorVisible(false); // more releases than takes stay at zero
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_EQ(indicator, (std::vector<bool>{true, false, true}));
    // Gives back the last take, because the count lives in the shared application.
    app.setNetworkActivityIndicatorVisible(false);

    std::vector<int> badges;
    auto o2 = app.observe(QStringLiteral("applicationIconBadgeNumber"), fnd::ObservingOption::New,
                          [&](const fnd::KeyValueChange& c) { badges.push_back(c.newValue.toInt()); });
    app.setApplicationIconBadgeNumber(3);
    // Setting the same number again is not a change, so the observer hears 3 only once.
    app.setApplicationIconBadgeNumber(3);
    app.setApplicationIconBadgeNumber(0);
    EXPECT_EQ(badges, (std::vector<int>{3, 0}));
}

TEST_F(ApplicationTest, LocalNotificationsReachTheDelegateOrTheDesktop)
{
    auto make = [&](const QString& url, int secondsAhead) {
        auto n = std::make_shared<ui::LocalNotification>();
        n->setAlertBody(QStringLiteral("Nowa wiadomość"));
        n->setUserInfo({{QStringLiteral("module_url"), url}});
        n->setApplicationIconBadgeNumber(2);
        // The fire date is taken from the manual clock, so advancing that clock is what makes the
        // notification due.
        n->setFireDate(clock_->now().addSecs(secondsAhead));
        return n;
    };
    app.scheduleLocalNotification(make(QStringLiteral("qx-chats://a"), 60));
    EXPECT_EQ(app.scheduledLocalNotifications().size(), 1u);
    // One second past the fire date of 60.
    clock_->advance(fnd::seconds(61));
    // Active: straight to the delegate, no desktop notification, no badge.
    EXPECT_EQ(delegate->log, std::vector<std::string>{"local qx-chats://a"});
    EXPECT_TRUE(presenter->shown.empty());
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);

    app.enterBackground();
    // Entering the background has logged its own lines. They are cleared so that the checks below
    // see only what the notifications cause.
    delegate->log.clear();
    app.scheduleLocalNotification(make(QStringLiteral("qx-chats://b"), 10));
    // Held in a variable because cancelling takes the same object that was scheduled. Both
    // notifications are due at the same moment, so only the cancellation can explain a single one
    // being shown.
    auto cancelled = make(QStringLiteral("qx-chats://c"), 10);
    app.scheduleLocalNotification(cancelled);
    app.cancelLocalNotification(cancelled);
    clock_->advance(fnd::seconds(11));
    EXPECT_EQ(presenter->shown, std::vector<QString>{QStringLiteral("Nowa wiadomość")});
    // In the background the badge number carried by the notification is applied, unlike in the
    // active case above.
    EXPECT_EQ(app.applicationIconBadgeNumber(), 2);
    EXPECT_TRUE(delegate->log.empty());
    ASSERT_TRUE(presenter->open);
    presenter->open(); // the user opens it
    // Opening brings the application forward, and the notification is delivered after it enters
    // the foreground but before it becomes active.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"foreground", "local qx-chats://b", "active"}));
    // The badge belongs to the shared application and would otherwise remain for later tests.
    app.setApplicationIconBadgeNumber(0);
}

TEST_F(ApplicationTest, RemoteNotificationRegistrationFailsOnTheDesktop)
{
    app.registerForRemoteNotificationTypes(7);
    // The refusal is waited for with the event loop running, so the test does not depend on it
    // arriving inside the call.
    qxtest::runUntil([&] { return !delegate->log.empty(); });
    EXPECT_EQ(delegate->log, std::vector<std::string>{"push failed 3010"});
}

TEST_F(ApplicationTest, DeviceDescriptionComesFromSettings)
{
    ui::Device& device = ui::Device::currentDevice();
    // Reads the settings before any file is written, so the model checked next is the built-in
    // default.
    device.reloadSettings();
    EXPECT_EQ(device.model(), QStringLiteral("iPhone"));
    QDir().mkpath(fnd::paths::library() + QStringLiteral("/Preferences"));
    {
        // The inner scope matters: QSettings writes its pending values when it is destroyed, so
        // the file is complete before the device reads it again.
        QSettings settings(fnd::paths::library() + QStringLiteral("/Preferences/device.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Device/model"), QStringLiteral("QX Phone"));
        settings.setValue(QStringLiteral("Device/systemVersion"), QStringLiteral("4.2.1"));
    }
    device.reloadSettings();
    EXPECT_EQ(device.model(), QStringLiteral("QX Phone"));
    EXPECT_EQ(device.systemVersion(), QStringLiteral("4.2.1"));
    EXPECT_EQ(device.userInterfaceIdiom(), ui::UserInterfaceIdiom::Phone);
    // The device object is shared, so removing the file is not enough; it also has to reload to
    // return to its defaults.
    QFile::remove(fnd::paths::library() + QStringLiteral("/Preferences/device.ini"));
    device.reloadSettings();
}

// A link leaves the client for the user's own programs in the user's own environment: what the
// client keeps under its data root at start leaves the browser the user's home.
TEST(ApplicationOpenerTest, ALinkOpensWithTheUsersOwnHome)
{
    // The body changes PATH, HOME and the data root for the whole process. It therefore runs in a
    // separate process, started by the test's full name, and this one returns once that has been
    // done.
    if (qxtest::ranInFreshProcess("ApplicationOpenerTest.ALinkOpensWithTheUsersOwnHome"))
        return;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString home = folder.filePath(QStringLiteral("home"));
    const QString programs = folder.filePath(QStringLiteral("bin"));
    const QString said = folder.filePath(QStringLiteral("said"));
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(programs));
    // The desktop's opener, standing in: it writes down the home it was started with and the link.
    QFile opener(programs + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // Both file names come from the single argument. The script writes to a ".part" file and
    // renames it when finished, so once the final name exists its content is complete and the wait
    // below cannot read half a line.
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s %s' \"$HOME\" \"$1\" > '%1.part' && mv '%1.part' '%1'\n").arg(said).toUtf8());
    // Closing flushes the script to disk, and Linux refuses to execute a file that is still open
    // for writing.
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder goes in front, so this xdg-open is found before an installed one. The old PATH
    // stays behind it because the script needs mv.
    qputenv("PATH", QFile::encodeName(programs) + ':' + qgetenv("PATH"));
    // The user's home has to be in place before the data root is set and the toolkit's settings
    // are moved there. The test then shows that the opened program still gets this home.
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_CACHE_HOME");
    fnd::paths::setDataRoot(folder.filePath(QStringLiteral("root")));
    fnd::keepToolkitSettingsInDataRoot();

    EXPECT_TRUE(Application::sharedApplication().openURL(QUrl(QStringLiteral("https://qx.example/pomoc"))));
    // openURL does not wait for the program it starts, so the test waits for the file, for up to
    // 30 seconds.
    ASSERT_TRUE(qxtest::runUntil([&] { return QFile::exists(said); }, std::chrono::seconds(30)));
    QFile written(said);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), home + QStringLiteral(" https://qx.example/pomoc"));
}

} // namespace
