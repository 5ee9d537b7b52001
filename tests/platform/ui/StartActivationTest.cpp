// A start as a window manager makes it: the window activated the moment it maps, or a field
// focused before the window is activated, and then what comes first (an alert the client
// shows by itself, a key typed). Nothing the toolkit calls back into while the screen's
// windows are being made (the input method's questions to the window, the focus and the
// activation of the window) makes one of them again or reaches it half made: the start goes
// on, where it once waited on itself for good with a black window.
//
// Each start runs in a process of its own, as the client's does: the overlay window that
// shows alerts is made once per process, at its first use. A start that hangs is killed and
// fails within a bound far below the test's own.
#include "UiTestSupport.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/OverlayWindow.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/WindowHost.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FreshProcess.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// A start that has not got past its first alert in this time has hung (a sound one takes well
// under a second).
constexpr std::chrono::seconds kHung(30);

class StartActivationTest : public uitest::UiTest {};

// The host up and activated, as a window manager activates a window the moment it maps: the
// window takes the keyboard focus, so the input method asks it (and only it) what it holds.
void showActivated(ui::WindowHost& host)
{
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    ASSERT_TRUE(qxtest::runUntil([&] { return QGuiApplication::focusObject() == &host; }, std::chrono::seconds(5)));
}

// What the window answers the input method.
QVariant askedByTheInputMethod(QWidget& host, Qt::InputMethodQuery query)
{
    QInputMethodQueryEvent event(query);
    QCoreApplication::sendEvent(&host, &event);
    return event.value(query);
}

// The list's search field, focused before the window is activated (a signed-in start).
ui::TextField* focusSearchFieldIn(ui::Window& window)
{
    auto* field = new ui::TextField(QRectF(10, 30, 300, 30));
    field->setPlaceholder(QStringLiteral("Szukaj kontaktu…"));
    window.addSubview(field);
    ui::TestDriver::layout();
    EXPECT_TRUE(field->becomeFirstResponder());
    return field;
}

// One alert the client shows by itself as the application becomes active, the way a start
// shows its first one; nothing more is shown once `listening` is reset.
struct AlertOnBecomingActive {
    AlertOnBecomingActive(const QString& title, const QString& message, const QString& button)
    {
        ui::Application& app = ui::Application::sharedApplication();
        auto& center = fnd::NotificationCenter::defaultCenter();
        listening = fnd::ObserverRegistration(
            center, center.addObserver(ui::ApplicationDidBecomeActiveNotification, &app,
                                       [this, title, message, button](const fnd::Notification&) {
                                           if (alert)
                                               return;
                                           alert = new ui::AlertView(title, message, {}, button, {});
                                           alert->show();
                                           ++shown;
                                       }));
    }
    // The observer holds this object's address.
    AlertOnBecomingActive(const AlertOnBecomingActive&) = delete;
    AlertOnBecomingActive& operator=(const AlertOnBecomingActive&) = delete;

    QPointer<ui::AlertView> alert;
    int shown = 0;
    fnd::ObserverRegistration listening;
};

// Whether the main thread still turns: work posted to it runs.
bool mainThreadTurns()
{
    bool ran = false;
    fnd::dispatchMain([&ran] { ran = true; });
    return qxtest::runUntil([&] { return ran; }, std::chrono::seconds(5));
}

// An empty data root: the root window is made, then the desktop window shows and is activated
// at once. The application becomes active with the window (its activation comes before the
// window has taken the keyboard focus inside it), and what the client does then shows the
// first alert: the overlay window that holds it is made there, while the window host is
// already what the input method asks.
TEST_F(StartActivationTest, AnAlertShownAsTheWindowIsActivatedAsItMaps)
{
    if (qxtest::ranInFreshProcess("StartActivationTest.AnAlertShownAsTheWindowIsActivatedAsItMaps", kHung))
        return;
    ASSERT_EQ(ui::OverlayWindow::existing(), nullptr) << "made before the start";
    ASSERT_NE(ui::Application::sharedApplication().applicationState(), ui::Application::State::Active);
    AlertOnBecomingActive first(QString(), QStringLiteral("Brak połączenia z internetem."), QStringLiteral("OK"));
    ui::WindowHost host;
    showActivated(host);
    first.listening.reset();
    ASSERT_EQ(first.shown, 1) << "the application did not become active with its window";
    const QPointer<ui::AlertView>& alert = first.alert;
    ASSERT_NE(ui::OverlayWindow::existing(), nullptr);
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), alert.data());
    EXPECT_TRUE(mainThreadTurns());
    // The alert answers the user once it has settled, and goes.
    clock_->advance(fnd::seconds(2));
    ASSERT_TRUE(alert->hasSettled());
    QTest::keyClick(&host, Qt::Key_Return);
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
    EXPECT_TRUE(mainThreadTurns());
}

// Once the window has been activated, the first alert the client shows by itself makes the
// overlay window.
TEST_F(StartActivationTest, AnAlertFirstShownOnceTheWindowIsActivatedAsItMaps)
{
    if (qxtest::ranInFreshProcess("StartActivationTest.AnAlertFirstShownOnceTheWindowIsActivatedAsItMaps", kHung))
        return;
    ui::WindowHost host;
    showActivated(host);
    EXPECT_EQ(ui::OverlayWindow::existing(), nullptr) << "made by the window's activation";
    auto* alert = new ui::AlertView(QString(), QStringLiteral("Brak połączenia z internetem."), {},
                                    QStringLiteral("OK"), {});
    alert->show();
    ASSERT_NE(ui::OverlayWindow::existing(), nullptr);
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), alert);
    EXPECT_TRUE(mainThreadTurns());
}

// A signed-in data root: the search field of the list is focused before the window is
// activated, and the application, becoming active with the window, shows an alert by itself
// (an offer of the service). The user types as soon as the window is activated: the keys go on
// into the field while the alert has not settled, and the client goes on.
TEST_F(StartActivationTest, AFieldFocusedBeforeActivationAndAnAlertAsTheWindowIsActivated)
{
    if (qxtest::ranInFreshProcess("StartActivationTest.AFieldFocusedBeforeActivationAndAnAlertAsTheWindowIsActivated",
                                  kHung))
        return;
    ui::TextField* field = focusSearchFieldIn(*window());
    ASSERT_TRUE(field->isFirstResponder());

    ASSERT_NE(ui::Application::sharedApplication().applicationState(), ui::Application::State::Active);
    AlertOnBecomingActive offer(QStringLiteral("Ania"), QStringLiteral("Ania udostępnia Wspólne zdjęcia"),
                                QStringLiteral("Odrzuć"));
    ui::WindowHost host;
    showActivated(host);
    offer.listening.reset();
    const QPointer<ui::AlertView>& alert = offer.alert;
    ASSERT_TRUE(alert) << "the application did not become active with its window";
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), alert.data());
    QTest::keyClicks(&host, QStringLiteral("Ania"));
    EXPECT_EQ(field->text(), QStringLiteral("Ania"));
    EXPECT_TRUE(field->isFirstResponder());
    // What the input method asks the window now, with the field to type into behind an alert
    // that lets the typing through.
    EXPECT_TRUE(askedByTheInputMethod(host, Qt::ImEnabled).toBool());
    EXPECT_TRUE(mainThreadTurns());
}

// Typing into a field focused before the window was activated, while an alert comes by itself:
// the first alert's window is made there, with the field in focus.
TEST_F(StartActivationTest, TypingIntoAFieldFocusedBeforeActivationWhileAnAlertComes)
{
    if (qxtest::ranInFreshProcess("StartActivationTest.TypingIntoAFieldFocusedBeforeActivationWhileAnAlertComes", kHung))
        return;
    ui::TextField* field = focusSearchFieldIn(*window());
    ASSERT_TRUE(field->isFirstResponder());

    ui::WindowHost host;
    showActivated(host);
    EXPECT_EQ(ui::OverlayWindow::existing(), nullptr) << "made by the window's activation";
    QTest::keyClicks(&host, QStringLiteral("An"));
    ASSERT_EQ(field->text(), QStringLiteral("An"));
    EXPECT_TRUE(askedByTheInputMethod(host, Qt::ImEnabled).toBool());
    EXPECT_EQ(ui::OverlayWindow::existing(), nullptr) << "made by a question of the input method";

    auto* alert = new ui::AlertView(QStringLiteral("Ania"), QStringLiteral("Ania udostępnia Wspólne zdjęcia"), {},
                                    QStringLiteral("Odrzuć"), {});
    alert->show();
    ASSERT_NE(ui::OverlayWindow::existing(), nullptr);
    QTest::keyClicks(&host, QStringLiteral("ia"));
    EXPECT_EQ(field->text(), QStringLiteral("Ania"));
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), alert);
    EXPECT_TRUE(mainThreadTurns());
}

// With the window in focus, each item the screen's scene takes makes the window tell the input
// method what it holds now (a window made, a field focused or let go), and the input method
// asks the window. Its answers make nothing: the first alert's window is made by the alert, not
// inside the making of another window, where it would be reached through that one half made.
TEST_F(StartActivationTest, TheInputMethodsQuestionsWhileWindowsAreMadeMakeNothing)
{
    if (qxtest::ranInFreshProcess("StartActivationTest.TheInputMethodsQuestionsWhileWindowsAreMadeMakeNothing", kHung))
        return;
    ui::WindowHost host;
    showActivated(host);
    int asked = 0;
    struct Questions : QObject {
        explicit Questions(int& count) : count_(count) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::InputMethodQuery)
                ++count_;
            return false;
        }
        int& count_;
    } questions(asked);
    host.installEventFilter(&questions);

    auto other = std::make_unique<ui::Window>();
    other->makeKeyAndVisible();
    EXPECT_EQ(ui::OverlayWindow::existing(), nullptr) << "made by a question of the input method";
    auto* field = new ui::TextField(QRectF(10, 30, 300, 30));
    other->addSubview(field);
    ui::TestDriver::layout();
    ASSERT_TRUE(field->becomeFirstResponder());
    QTest::keyClicks(&host, QStringLiteral("a"));
    EXPECT_TRUE(askedByTheInputMethod(host, Qt::ImEnabled).toBool());
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(askedByTheInputMethod(host, Qt::ImEnabled).toBool());
    EXPECT_EQ(ui::OverlayWindow::existing(), nullptr) << "made by a question of the input method";
    EXPECT_GT(asked, 2) << "the input method asked only what the test asked: the test tells nothing";

    auto* alert = new ui::AlertView(QString(), QStringLiteral("Trwa ponowne łączenie z serwerem."), {},
                                    QStringLiteral("OK"), {});
    {
        const ui::UserInput::Scope byTheUser;
        alert->show();
    }
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), alert);
    // Over the alert, the input method hears of no field.
    EXPECT_FALSE(askedByTheInputMethod(host, Qt::ImEnabled).toBool());
    EXPECT_TRUE(mainThreadTurns());
    host.removeEventFilter(&questions);
}

// The window manager activates (or minimises, or closes) the window while the client is still
// launching: a wait for the keychain inside the launch runs the event loop. The delegate hears
// of the launch first and of the activation after it, never of an application active (or
// gone) that it has not finished launching.
TEST_F(StartActivationTest, TheWindowsActivationDuringTheLaunchComesAfterTheLaunch)
{
    if (qxtest::ranInFreshProcess("StartActivationTest.TheWindowsActivationDuringTheLaunchComesAfterTheLaunch", kHung))
        return;
    struct Delegate : ui::ApplicationDelegate {
        bool applicationDidFinishLaunchingWithOptions(ui::Application*, const QVariantMap&) override
        {
            log.push_back("launch begins");
            // The keychain's wait: the event loop runs while the window maps and is activated.
            host = std::make_unique<ui::WindowHost>();
            host->show();
            host->activateWindow();
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                if (!QTest::qWaitForWindowActive(host.get()))
                    log.push_back("not activated");
                host->setWindowState(Qt::WindowMinimized);
                host->setWindowState(Qt::WindowNoState);
                loop.quit();
            });
            loop.exec();
            log.push_back("launch ends");
            return true;
        }
        void applicationWillResignActive(ui::Application*) override { log.push_back("resign"); }
        void applicationDidBecomeActive(ui::Application*) override { log.push_back("active"); }
        void applicationDidEnterBackground(ui::Application*) override { log.push_back("background"); }
        void applicationWillEnterForeground(ui::Application*) override { log.push_back("foreground"); }
        std::vector<std::string> log;
        std::unique_ptr<ui::WindowHost> host;
    };
    auto delegate = std::make_shared<Delegate>();
    ui::Application& app = ui::Application::sharedApplication();
    app.setDelegate(delegate);
    app.launchWithOptions({});
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"launch begins", "launch ends", "active"}));
    EXPECT_EQ(app.applicationState(), ui::Application::State::Active);
    app.setDelegate({});
}

} // namespace
