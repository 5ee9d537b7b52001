#include "tests/app/DemoTestSupport.h"

#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "accounts/login/QXLoginProfileTableViewCell.h"
#include "accounts/login/QXLoginViewController.h"
#include "modules/contacts/list/QXContactsModuleController.h"
#include "modules/contacts/list/QXStatusView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowHost.h"
#include "shell/QXActionBarView.h"
#include "shell/QXRootViewController.h"
#include "tests/support/OverlappingTexts.h"

#include <QEvent>
#include <QObject>

#include <functional>
#include <vector>

namespace app_test {
namespace {

// What the user sees in one frame the desktop window draws.
struct Frame {
    QString spinner;  // the text of the spinner on screen, empty when none shows
    bool rowSpinner;  // an account's row on the login screen shows its spinner
    bool signedIn;    // a session is up
    bool loginScreen; // the login screen is up
    bool panel;       // an alert or an action sheet lies over everything
    int rowTexts;     // the most texts the own-name row draws over one another
};

// The text of the spinner panel that shows on screen (itself, its window and every view between
// not hidden), or an empty text.
QString shownSpinnerText(ui::View* view)
{
    if (!view || view->isHidden() || view->alpha() <= 0)
        return {};
    if (auto* spinner = dynamic_cast<QXSpinnerView*>(view))
        return spinner->text();
    for (ui::View* subview : view->subviews())
        if (const QString text = shownSpinnerText(subview); !text.isEmpty())
            return text;
    return {};
}

// Every frame the window draws, as the user sees it at that moment.
class DrawnFrames : public QObject {
public:
    DrawnFrames(ui::WindowHost& host, std::function<Frame()> look) : look_(std::move(look))
    {
        host.viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            frames.push_back(look_());
        return false;
    }
    std::vector<Frame> frames;

private:
    std::function<Frame()> look_;
};

class DemoSessionProgressTest : public DemoTest {
protected:
    Frame look()
    {
        Frame frame{};
        for (ui::Window* window : ui::Screen::mainScreen().windows())
            if (const QString text = shownSpinnerText(window); !text.isEmpty())
                frame.spinner = text;
        for (const auto& account : delegate->profileManager()->profiles())
            frame.signedIn = frame.signedIn || account->isLogged();
        const auto login = delegate->loginViewController();
        frame.loginScreen = login != nullptr;
        frame.panel = ui::TestDriver::visibleActionSheet() || ui::TestDriver::visibleAlertView();
        if (login && login->isViewLoaded())
            if (auto* row = dynamic_cast<QXLoginProfileTableViewCell*>(
                    login->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0))))
                frame.rowSpinner = row->isSpinnerVisible();
        frame.rowTexts = qxtest::textsOverOneAnother(ownNameRow());
        return frame;
    }
    // The contact list's header row of the own account, while the list is up.
    QXStatusView* ownNameRow() const
    {
        const auto contacts = std::dynamic_pointer_cast<QXContactsModuleController>(delegate->moduleController());
        return contacts ? contacts->titleView() : nullptr;
    }
    // The client's window drawn until `done` holds, and once more then, each frame recorded.
    bool drawUntil(const std::function<bool()>& done)
    {
        const bool held = qxtest::runUntil([&] {
            host->viewport()->update();
            return done();
        });
        ui::TestDriver::layout();
        host->viewport()->repaint();
        return held;
    }
    // The same with the clock moving a frame's time for each frame drawn while something
    // animates, so that every step of an animation is drawn.
    bool drawAnimatedUntil(const std::function<bool()>& done)
    {
        return drawUntil([&] {
            if (ui::Animator::shared().hasRunningAnimations())
                clock->advance(fnd::seconds(1.0 / 60));
            return done();
        });
    }
    bool listShown()
    {
        return delegate->loginViewController() == nullptr && delegate->moduleController() != nullptr
               && look().spinner.isEmpty();
    }

    std::unique_ptr<ui::WindowHost> host;
    std::unique_ptr<DrawnFrames> drawn;

    void showWindow()
    {
        host = std::make_unique<ui::WindowHost>();
        host->show();
        drawn = std::make_unique<DrawnFrames>(*host, [this] { return look(); });
        qxtest::drainEvents();
    }
    void TearDown() override
    {
        drawn.reset();
        host.reset();
        DemoTest::TearDown();
    }
};

// Signing in, "Wyloguj" and signing in again each hold the main thread for a while: the first
// frame drawn after the tap says the client is busy, while the work has not begun, and progress
// stays on screen until the next screen is there.
TEST_F(DemoSessionProgressTest, EachStepDrawsItsProgressBeforeItsLongWork)
{
    launch();
    showWindow();
    QXAddProfileViewController* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(typeTheDemoAccountIn(form));
    // The form came by itself: the user taps once it has settled, and the frames counted are
    // those after the tap.
    ui::TestDriver::waitUntilAtRest(form->loginButton(), form->loginButton()->bounds().center());
    drawn->frames.clear();
    ui::TestDriver::tap(form->loginButton());
    ASSERT_TRUE(drawUntil([&] { return listShown(); }));
    ASSERT_FALSE(drawn->frames.empty());
    EXPECT_EQ(drawn->frames.front().spinner, QStringLiteral("Trwa logowanie...")) << "the form's tap";
    EXPECT_FALSE(drawn->frames.front().signedIn);
    // Every frame until the list is there shows progress; the last one with the login screen
    // up shows it while the session is up already: the screens are taken in after it.
    int withoutProgress = 0;
    bool switchShown = false;
    for (const Frame& frame : drawn->frames) {
        if (!frame.loginScreen)
            break;
        withoutProgress += frame.spinner != QStringLiteral("Trwa logowanie...");
        switchShown = switchShown || frame.signedIn;
    }
    EXPECT_EQ(withoutProgress, 0) << "frames of the login screen without the spinner";
    EXPECT_TRUE(switchShown) << "the screens of the signed-in account are built under the spinner";
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());

    // "Wyloguj" from the application menu.
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    ui::TestDriver::tap(root->actionBar()->menuButton());
    drawn->frames.clear();
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wyloguj")));
    QXLoginProfileTableViewCell* row = nullptr;
    ASSERT_TRUE(drawUntil([&] {
        const auto login = delegate->loginViewController();
        row = login && login->isViewLoaded() ? dynamic_cast<QXLoginProfileTableViewCell*>(
                                                   login->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0)))
                                             : nullptr;
        return row && !profile()->isLogged() && look().spinner.isEmpty();
    }));
    ASSERT_FALSE(drawn->frames.empty());
    EXPECT_EQ(drawn->frames.front().spinner, QStringLiteral("Trwa wylogowanie..."));
    EXPECT_FALSE(drawn->frames.front().panel) << "the menu has gone from over the spinner";
    EXPECT_TRUE(drawn->frames.front().signedIn) << "drawn before the logout's work";
    EXPECT_FALSE(drawn->frames.back().signedIn);
    EXPECT_TRUE(drawn->frames.back().loginScreen);
    EXPECT_TRUE(drawn->frames.back().spinner.isEmpty());

    // In again from the account's row: its spinner while the session comes, then the full spinner
    // while the screens are taken in.
    ui::TestDriver::waitUntilAtRest(row, row->bounds().center());
    drawn->frames.clear();
    ui::TestDriver::tap(row);
    ASSERT_TRUE(drawUntil([&] { return listShown(); }));
    withoutProgress = 0;
    switchShown = false;
    for (const Frame& frame : drawn->frames) {
        if (!frame.loginScreen)
            break;
        withoutProgress += !frame.rowSpinner && frame.spinner.isEmpty();
        switchShown = switchShown || (frame.signedIn && frame.spinner == QStringLiteral("Trwa logowanie..."));
    }
    EXPECT_EQ(withoutProgress, 0) << "frames of the login screen without progress";
    EXPECT_TRUE(switchShown) << "the screens of the signed-in account are built under the spinner";
}

// The own name comes from the public directory after the list is up: the header row goes from
// the number to the name without ever drawing the two texts over one another.
TEST_F(DemoSessionProgressTest, TheOwnNameRowDrawsOneTextAtATimeWhileSigningIn)
{
    ui::View::setAnimationsEnabled(true);
    launch();
    showWindow();
    QXAddProfileViewController* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(typeTheDemoAccountIn(form));
    // The form came by itself: the user taps once it has settled, and the frames counted are
    // those after the tap.
    ui::TestDriver::waitUntilAtRest(form->loginButton(), form->loginButton()->bounds().center());
    drawn->frames.clear();
    ui::TestDriver::tap(form->loginButton());
    ASSERT_TRUE(drawAnimatedUntil([&] {
        const QXStatusView* row = ownNameRow();
        return listShown() && row && row->showName() == QStringLiteral("Jan Demo")
               && !ui::Animator::shared().hasRunningAnimations();
    }));
    int withRow = 0;
    int withTwoTexts = 0;
    for (const Frame& frame : drawn->frames) {
        withRow += frame.rowTexts > 0;
        withTwoTexts += frame.rowTexts > 1;
    }
    EXPECT_GT(withRow, 0);
    EXPECT_EQ(withTwoTexts, 0) << "frames of the own-name row with texts over one another, of " << withRow;
}

} // namespace
} // namespace app_test
