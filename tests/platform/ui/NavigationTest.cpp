// View controllers: loading, appearance callbacks through navigation and modal presentation,
// the navigation bar's back button and items, memory warnings and rotation.
#include "UiTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"

#include <QPointer>

namespace {

using ui::TestDriver;

std::vector<std::string>* gLog = nullptr;

class Screen : public ui::ViewController {
public:
    explicit Screen(std::string name) : name_(std::move(name)) { setTitle(QString::fromStdString(name_)); }
    void loadView() override
    {
        record("load");
        ViewController::loadView();
    }
    void viewDidLoad() override { record("didLoad"); }
    void viewDidUnload() override { record("unload"); }
    void viewWillAppear(bool) override { record("willAppear"); }
    void viewDidAppear(bool) override { record("didAppear"); }
    void viewWillDisappear(bool) override { record("willDisappear"); }
    void viewDidDisappear(bool) override { record("didDisappear"); }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) override
    {
        return o != ui::InterfaceOrientation::PortraitUpsideDown;
    }
    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation, double) override { record("willRotate"); }
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation) override { record("didRotate"); }
    void record(const std::string& what)
    {
        if (gLog)
            gLog->push_back(name_ + "." + what);
    }
    std::string name_;
};

class NavDelegate : public ui::NavigationControllerDelegate {
public:
    void navigationControllerWillShowViewControllerAnimated(ui::NavigationController*, ui::ViewController* c, bool) override
    {
        gLog->push_back("will show " + static_cast<Screen*>(c)->name_);
    }
    void navigationControllerDidShowViewControllerAnimated(ui::NavigationController*, ui::ViewController* c, bool) override
    {
        gLog->push_back("did show " + static_cast<Screen*>(c)->name_);
    }
};

class NavigationTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        gLog = &log;
        root = std::make_shared<Screen>("root");
        nav = std::make_shared<ui::NavigationController>(root);
        delegate = std::make_shared<NavDelegate>();
        nav->setDelegate(delegate);
        window()->setRootViewController(nav);
        log.clear();
    }
    void TearDown() override
    {
        UiTest::TearDown();
        gLog = nullptr;
    }
    std::vector<std::string> log;
    std::shared_ptr<Screen> root;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<NavDelegate> delegate;
};

TEST_F(NavigationTest, PushAndPopTellBothScreensInOrder)
{
    auto detail = std::make_shared<Screen>("detail");
    nav->pushViewControllerAnimated(detail, true);
    EXPECT_EQ(log, (std::vector<std::string>{"will show detail", "detail.load", "detail.didLoad", "detail.willAppear",
                                             "root.willDisappear", "root.didDisappear", "detail.didAppear", "did show detail"}));
    EXPECT_EQ(detail->navigationController(), nav.get());
    EXPECT_EQ(detail->view()->frame(), QRectF(0, 44, 320, 416));
    EXPECT_EQ(root->view()->superview(), nullptr); // off screen while covered
    EXPECT_EQ(nav->navigationBar()->topItem(), detail->navigationItem());

    log.clear();
    auto popped = nav->popViewControllerAnimated(true);
    EXPECT_EQ(popped, detail);
    EXPECT_EQ(log, (std::vector<std::string>{"will show root", "root.willAppear", "detail.willDisappear", "detail.didDisappear",
                                             "root.didAppear", "did show root"}));
    EXPECT_EQ(detail->navigationController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr); // the root stays
}

TEST_F(NavigationTest, BackButtonPopsAndIsTitledAfterThePreviousScreen)
{
    auto detail = std::make_shared<Screen>("detail");
    nav->pushViewControllerAnimated(detail, false);
    TestDriver::layout();
    ui::View* back = nav->navigationBar()->backButtonView();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<ui::Button*>(back)->currentTitle(), QStringLiteral("root"));
    TestDriver::tap(back);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(nav->navigationBar()->backButtonView(), nullptr);

    // A left item replaces the back button; its action runs on a tap.
    int taps = 0;
    auto second = std::make_shared<Screen>("second");
    second->navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        QStringLiteral("Anuluj"), ui::BarButtonItem::Style::Bordered, ui::Target(), [&](ui::BarButtonItem*) { ++taps; }));
    nav->pushViewControllerAnimated(second, false);
    TestDriver::layout();
    EXPECT_EQ(nav->navigationBar()->backButtonView(), nullptr);
    TestDriver::tap(nav->navigationBar()->leftItemView());
    EXPECT_EQ(taps, 1);
    // Changing the item's title reaches the bar at once.
    second->navigationItem()->leftBarButtonItem()->setTitle(QStringLiteral("Zamknij"));
    EXPECT_EQ(static_cast<ui::Button*>(nav->navigationBar()->leftItemView())->currentTitle(), QStringLiteral("Zamknij"));
}

TEST_F(NavigationTest, ABarItemKeepsItsCustomViewAcrossBars)
{
    auto* badge = new ui::View(QRectF(0, 0, 40, 30));
    QPointer<ui::View> guard(badge);
    auto item = std::make_shared<ui::BarButtonItem>(badge);
    root->navigationItem()->setRightBarButtonItem(item);
    TestDriver::layout();
    EXPECT_EQ(nav->navigationBar()->rightItemView(), badge);
    EXPECT_EQ(badge->frame(), QRectF(320 - 5 - 40, 7, 40, 30));
    root->navigationItem()->setRightBarButtonItem(nullptr); // the bar lets go, the item keeps it
    EXPECT_TRUE(guard);
    EXPECT_EQ(badge->superview(), nullptr);
    item.reset(); // the item goes, and its view with it
    EXPECT_FALSE(guard);
}

// A long text title beside the back button is cut short of the bar's bare edge, as far from it
// as twice the items' margin, and never runs under the button.
TEST_F(NavigationTest, ALongTitleBesideTheBackButtonKeepsItsMarginFromTheEdge)
{
    auto detail = std::make_shared<Screen>("detail");
    detail->navigationItem()->setTitle(QStringLiteral("Obrazek_2026-12-17 23.06.05 z wycieczki w góry.jpg"));
    nav->pushViewControllerAnimated(detail, false);
    TestDriver::layout();
    const QRectF title = nav->navigationBar()->titleItemView()->frame();
    EXPECT_EQ(title.right(), 320 - 10);
    EXPECT_GE(title.left(), nav->navigationBar()->backButtonView()->frame().right() + 5);
}

// A title view never runs under the bar's items: it is narrowed to the room between them (a
// label then cuts its text) and has its own width back once there is room or it leaves the bar.
TEST_F(NavigationTest, ATitleViewIsNarrowedToTheRoomBetweenTheItems)
{
    struct Case {
        const char* name;
        qreal titleWidth;
        qreal leftWidth;  // 0: no left item
        qreal rightWidth; // 0: no right item
        QRectF frame;     // where the title view is shown
        bool dividers = false; // the items draw a divider 4 points past their inner edges
    };
    // The bar is 320 wide with 5-point margins beside each item.
    const Case cases[] = {
        {"wide title between two items", 280, 40, 80, QRectF(50, 7, 180, 30)},
        {"wide title beside a right item", 280, 0, 80, QRectF(5, 7, 225, 30)},
        {"short title stays centred", 100, 40, 80, QRectF(110, 7, 100, 30)},
        {"short title pushed left of a wide right item", 100, 0, 180, QRectF(30, 7, 100, 30)},
        {"no items", 400, 0, 0, QRectF(5, 7, 310, 30)},
        {"wide title clear of the items' dividers", 280, 40, 80, QRectF(55, 7, 170, 30), true},
    };
    const auto item = [](qreal width, qreal divider) {
        auto* view = new ui::View(QRectF(0, 0, width, 30));
        if (divider != 0)
            view->addSubview(new ui::View(QRectF(divider, 0, 1, 30)));
        return std::make_shared<ui::BarButtonItem>(view);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<Screen>("screen");
        auto* title = new ui::Label(QRectF(0, 0, c.titleWidth, 30));
        screen->navigationItem()->setTitleView(title);
        screen->navigationItem()->setHidesBackButton(true);
        if (c.leftWidth > 0)
            screen->navigationItem()->setLeftBarButtonItem(item(c.leftWidth, c.dividers ? c.leftWidth + 4 : 0));
        if (c.rightWidth > 0)
            screen->navigationItem()->setRightBarButtonItem(item(c.rightWidth, c.dividers ? -5 : 0));
        nav->pushViewControllerAnimated(screen, false);
        TestDriver::layout();
        EXPECT_EQ(title->frame(), c.frame);
        nav->popViewControllerAnimated(false);
        EXPECT_EQ(title->frame().width(), c.titleWidth) << "out of the bar it has its own width back";
    }

    // The room changes while the title is shown: it widens again, up to its own width; a width
    // given from outside (a new text sized to fit) is its own from then on.
    auto screen = std::make_shared<Screen>("screen");
    auto* title = new ui::Label(QRectF(0, 0, 280, 30));
    screen->navigationItem()->setTitleView(title);
    screen->navigationItem()->setHidesBackButton(true);
    screen->navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(new ui::View(QRectF(0, 0, 80, 30))));
    nav->pushViewControllerAnimated(screen, false);
    TestDriver::layout();
    EXPECT_EQ(title->frame().width(), 225);
    screen->navigationItem()->setRightBarButtonItem(nullptr);
    TestDriver::layout();
    EXPECT_EQ(title->frame(), QRectF(20, 7, 280, 30));
    title->setFrame(QRectF(0, 0, 120, 30));
    screen->navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(new ui::View(QRectF(0, 0, 150, 30))));
    TestDriver::layout();
    EXPECT_EQ(title->frame(), QRectF(40, 7, 120, 30));
}

TEST_F(NavigationTest, PopToRootReleasesTheScreensAbove)
{
    auto a = std::make_shared<Screen>("a");
    auto b = std::make_shared<Screen>("b");
    nav->pushViewControllerAnimated(a, false);
    nav->pushViewControllerAnimated(b, false);
    std::weak_ptr<Screen> weakA = a, weakB = b;
    a.reset();
    b.reset();
    log.clear();
    const auto popped = nav->popToRootViewControllerAnimated(true);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"will show root", "root.willAppear", "b.willDisappear", "b.didDisappear",
                                             "root.didAppear", "did show root"}));
    EXPECT_FALSE(weakA.expired()); // until the caller lets go of what was popped
}

TEST_F(NavigationTest, HidingTheBarsResizesTheScreen)
{
    nav->setToolbarHidden(false);
    root->setToolbarItems({std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::FlexibleSpace, ui::Target(), nullptr),
                           std::make_shared<ui::BarButtonItem>(QStringLiteral("Wróć"), ui::BarButtonItem::Style::Bordered,
                                                               ui::Target(), nullptr)});
    nav->setNavigationBarHiddenAnimated(true, true);
    EXPECT_EQ(root->view()->frame(), QRectF(0, 0, 320, 460 - 44));
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    TestDriver::layout();
    ui::View* item = nav->toolbar()->viewForItemAtIndex(1);
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->frame().right(), 320 - 6, 0.5); // pushed right by the flexible space
}

TEST_F(NavigationTest, ModalPresentationCoversAndRestoresThePresenter)
{
    auto modal = std::make_shared<Screen>("modal");
    root->presentModalViewControllerAnimated(modal, true);
    EXPECT_EQ(nav->modalViewController(), modal); // the root of the containment presents
    EXPECT_EQ(modal->presentingViewController(), nav.get());
    EXPECT_EQ(modal->view()->frame(), ui::Screen::mainScreen().applicationFrame());
    EXPECT_EQ(modal->view()->window(), window());
    EXPECT_TRUE(nav->view()->isHidden());
    EXPECT_EQ(log.back(), "modal.didAppear");
    std::weak_ptr<Screen> weak = modal;
    modal.reset();
    log.clear();
    weak.lock()->dismissModalViewControllerAnimated(true); // asked of the presented one
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(nav->view()->isHidden());
    EXPECT_EQ(nav->modalViewController(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"modal.willDisappear", "will show root", "root.willAppear", "modal.didDisappear",
                                             "root.didAppear", "did show root"}));
}

TEST_F(NavigationTest, AScreenPresentedWhileTheModalSlidesOutStaysAndTakesTouches)
{
    // A sign-in dismisses the login screen; the login ad arrives before its slide has ended.
    ui::View::setAnimationsEnabled(true);
    auto login = std::make_shared<Screen>("login");
    root->presentModalViewControllerAnimated(login, true);
    clock_->advance(fnd::seconds(1));
    ASSERT_EQ(nav->modalViewController(), login);
    std::weak_ptr<Screen> loginWeak = login;
    login->dismissModalViewControllerAnimated(true);
    login.reset();
    clock_->advance(fnd::seconds(0.1));

    auto ad = std::make_shared<Screen>("ad");
    int taps = 0;
    auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(QRectF(10, 10, 80, 40));
    button->addTargetActionForControlEvents(ui::Target(), [&](ui::Control*, ui::Event*) { ++taps; },
                                            ui::ControlEvent::TouchUpInside);
    ad->view()->addSubview(button);
    root->presentModalViewControllerAnimated(ad, true);
    clock_->advance(fnd::seconds(1));

    EXPECT_TRUE(loginWeak.expired()) << "the login screen is gone";
    EXPECT_EQ(nav->modalViewController(), ad);
    EXPECT_EQ(ad->presentingViewController(), nav.get());
    EXPECT_EQ(ad->view()->window(), window());
    EXPECT_TRUE(nav->view()->isHidden()) << "covered by the ad";
    TestDriver::tap(button);
    EXPECT_EQ(taps, 1);

    ad->dismissModalViewControllerAnimated(true);
    clock_->advance(fnd::seconds(1));
    EXPECT_EQ(nav->modalViewController(), nullptr);
    EXPECT_FALSE(nav->view()->isHidden());
}

// What the window shows in the middle of the screen, as drawn.
QColor drawnInTheMiddle()
{
    TestDriver::layout();
    return TestDriver::renderScreen(1).pixelColor(160, 300);
}

// A screen dismissed while it still slides in (an upload that ends as its screen comes) leaves
// the screen it was to cover drawn, at every moment of the slide: never a black window.
TEST_F(NavigationTest, AScreenDismissedAsItSlidesInLeavesThePresenterDrawn)
{
    ui::View::setAnimationsEnabled(true);
    window()->setBackgroundColor(ui::Color::clearColor());
    root->view()->setBackgroundColor(ui::Color::rgb255(0, 160, 0));
    ASSERT_TRUE(uitest::colorNear(drawnInTheMiddle(), QColor(0, 160, 0)));
    for (const double after : {0.0, 0.05, 0.15, 0.29, 0.3, 0.31}) {
        SCOPED_TRACE(after);
        auto upload = std::make_shared<Screen>("upload");
        root->presentModalViewControllerAnimated(upload, true);
        clock_->advance(fnd::seconds(after));
        upload->dismissModalViewControllerAnimated(true);
        for (int frame = 0; frame < 12; ++frame)
            clock_->advance(fnd::seconds(0.05));
        EXPECT_EQ(nav->modalViewController(), nullptr);
        EXPECT_EQ(upload->view()->superview(), nullptr);
        EXPECT_FALSE(nav->view()->isHidden()) << "the screen under the dismissed one is hidden";
        EXPECT_TRUE(uitest::colorNear(drawnInTheMiddle(), QColor(0, 160, 0))) << drawnInTheMiddle().name().toStdString();
    }
    // The screen goes on: another one presented covers it and uncovers it again.
    auto next = std::make_shared<Screen>("next");
    root->presentModalViewControllerAnimated(next, true);
    clock_->advance(fnd::seconds(1));
    EXPECT_TRUE(nav->view()->isHidden());
    next->dismissModalViewControllerAnimated(true);
    clock_->advance(fnd::seconds(1));
    EXPECT_FALSE(nav->view()->isHidden());
    EXPECT_TRUE(uitest::colorNear(drawnInTheMiddle(), QColor(0, 160, 0)));
}

// A screen presented over one that goes away meanwhile (the one it was to cover dismissed as
// it comes, or the one under it popped as it is pushed) leaves the window drawn: what is on
// top at the end is what is shown.
TEST_F(NavigationTest, AScreenPresentedWhileTheOneItCoversGoesAwayLeavesAScreenDrawn)
{
    ui::View::setAnimationsEnabled(true);
    window()->setBackgroundColor(ui::Color::clearColor());
    root->view()->setBackgroundColor(ui::Color::rgb255(0, 160, 0));

    // The upload's screen comes over the picker while the picker slides out.
    auto picker = std::make_shared<Screen>("picker");
    root->presentModalViewControllerAnimated(picker, true);
    clock_->advance(fnd::seconds(1));
    picker->dismissModalViewControllerAnimated(true);
    clock_->advance(fnd::seconds(0.1));
    auto upload = std::make_shared<Screen>("upload");
    upload->view()->setBackgroundColor(ui::Color::rgb255(0, 0, 160));
    picker->presentModalViewControllerAnimated(upload, true);
    clock_->advance(fnd::seconds(0.1));
    // ... and the upload ends as it comes.
    upload->dismissModalViewControllerAnimated(true);
    clock_->advance(fnd::seconds(1));
    EXPECT_EQ(nav->modalViewController(), nullptr);
    EXPECT_EQ(picker->view()->superview(), nullptr);
    EXPECT_EQ(upload->view()->superview(), nullptr);
    EXPECT_FALSE(nav->view()->isHidden());
    EXPECT_TRUE(uitest::colorNear(drawnInTheMiddle(), QColor(0, 160, 0))) << drawnInTheMiddle().name().toStdString();

    // A screen pushed, and popped before its slide has ended: the screen under it stays.
    auto detail = std::make_shared<Screen>("detail");
    nav->pushViewControllerAnimated(detail, true);
    clock_->advance(fnd::seconds(0.1));
    nav->popViewControllerAnimated(true);
    clock_->advance(fnd::seconds(1));
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(root->view()->superview(), nav->view());
    EXPECT_EQ(detail->view()->superview(), nullptr);
    EXPECT_TRUE(uitest::colorNear(drawnInTheMiddle(), QColor(0, 160, 0))) << drawnInTheMiddle().name().toStdString();
}

TEST_F(NavigationTest, MemoryWarningUnloadsOnlyScreensOffScreen)
{
    auto detail = std::make_shared<Screen>("detail");
    root->view();
    nav->pushViewControllerAnimated(detail, false);
    log.clear();
    ui::Application::sharedApplication().receiveMemoryWarning();
    EXPECT_EQ(log, std::vector<std::string>{"root.unload"});
    EXPECT_FALSE(root->isViewLoaded());
    EXPECT_TRUE(detail->isViewLoaded());
    log.clear();
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(log.front(), "will show root");
    EXPECT_EQ(log[1], "root.load"); // made again when it comes back
}

TEST_F(NavigationTest, AToolbarItemsActionMayReplaceTheItems)
{
    ui::Toolbar bar;
    std::weak_ptr<ui::BarButtonItem> pressedGone;
    std::weak_ptr<ui::BarButtonItem> otherGone;
    auto replacement = std::make_shared<ui::BarButtonItem>(QStringLiteral("Nowy"), ui::BarButtonItem::Style::Bordered,
                                                           ui::Target(), nullptr);
    {
        // Only the bar holds the items: the action that replaces them is the last of them.
        auto other = std::make_shared<ui::BarButtonItem>(QStringLiteral("Inny"), ui::BarButtonItem::Style::Bordered,
                                                         ui::Target(), nullptr);
        auto pressed = std::make_shared<ui::BarButtonItem>(
            QStringLiteral("Wyślij"), ui::BarButtonItem::Style::Done, ui::Target(), [&](ui::BarButtonItem* item) {
                bar.setItemsAnimated({replacement}, true);
                item->setTitle(QStringLiteral("po")); // the pressed item still lives, unobserved
            });
        pressedGone = pressed;
        otherGone = other;
        bar.setItemsAnimated({other, pressed}, false);
    }
    auto* button = dynamic_cast<ui::Control*>(bar.viewForItemAtIndex(1));
    ASSERT_NE(button, nullptr);
    QPointer<ui::Control> guard(button);
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(pressedGone.expired());
    EXPECT_TRUE(otherGone.expired());
    EXPECT_FALSE(guard);
    EXPECT_EQ(bar.items(), std::vector<std::shared_ptr<ui::BarButtonItem>>{replacement});
    ASSERT_NE(bar.viewForItemAtIndex(0), nullptr);
    EXPECT_EQ(bar.viewForItemAtIndex(0)->superview(), &bar);
}

TEST_F(NavigationTest, RotationAsksAndTellsTheVisibleScreens)
{
    EXPECT_FALSE(nav->rotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
    EXPECT_TRUE(nav->rotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(log, (std::vector<std::string>{"root.willRotate", "root.didRotate"}));
    EXPECT_EQ(ui::Application::sharedApplication().statusBarOrientation(), ui::InterfaceOrientation::LandscapeLeft);
    nav->rotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait);
}

} // namespace
