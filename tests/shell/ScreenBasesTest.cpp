// The module screen bases: parameters and their announcements, the main view and its banner ad,
// the counted activity indicator, theme changes and the table screen.
#include "tests/Framework/ViewsTestSupport.h"
#include "tests/shell/ShellTestSupport.h"

#include "shell/AdContainerView.h"
#include "shell/QXAdView.h"
#include "shell/QXModuleHost.h"
#include "shell/QXModuleMainView.h"

#include "platform/net/TrustStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ViewOutline.h"

#include <QPointer>

namespace shell_test {
namespace {

// Stands in for the ads subsystem's banner.
class StandInAd : public QXAdView {
public:
    // The banner starts at the origin and is 320 wide. The tests work out its resting places from
    // the height: 40 gives a hidden top ad at y = -40, and the default 50 gives a shown bottom ad
    // at 460 - 50 = 410.
    StandInAd(int location, qreal height = 50) : QXAdView(QRectF(0, 0, 320, height), location) {}
    // Counts instead of loading pictures, so a test can tell from the total how often the main
    // view asked for a refresh.
    void updateImages() override { ++imageUpdates; }
    int imageUpdates = 0;
};

// A content view that counts the touches it receives.
class TouchCounter : public ui::View {
public:
    using ui::View::View;
    void touchesBeganWithEvent(const ui::TouchSet&, ui::Event*) override { ++touches; }
    int touches = 0;
};

// The root screen as far as the modules reach it.
class StandInRoot : public QXModuleHost {
public:
    // A plain pointer without ownership: the test has to keep the module alive for as long as it
    // is set here.
    QXBaseModuleController* activeModule() const override { return active; }
    // The space is added even when the message is empty, so a start without a label is logged as
    // "show " with a trailing space.
    void showActivityIndicatorWithMessage(const QString& message) override { log.push_back("show " + message.toStdString()); }
    void hideActivityIndicator() override { log.push_back("hide"); }
    void setStatusBarAutohide(bool autohide) override { log.push_back(autohide ? "autohide" : "no autohide"); }
    // Tells by pointer whether the reporting module is the active one, so a report passed on for
    // the wrong module shows up as "other".
    void notifyActivity(QXBaseModuleController* module) override { log.push_back(module == active ? "activity" : "other"); }
    QXBaseModuleController* active = nullptr;
    std::vector<std::string> log;
};

class ThemedScreen : public ZetaIndex {
public:
    using ZetaIndex::ZetaIndex;
    void updateTheme() override { ++themeUpdates; }
    int themeUpdates = 0;
};

class ScreenBasesTest : public viewstest::ViewsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The registration after it runs for every test but does
        // its work only once per process.
        ViewsTest::SetUp();
        registerTestModules();
    }
    void TearDown() override
    {
        // The maker belongs to the class, not to a screen, so it would outlive the test that set
        // it. The main view test counts on starting without one.
        QXAdView::setMaker(nullptr);
        ViewsTest::TearDown();
    }

    // A screen shown in the key window, its view the screen's content area.
    std::shared_ptr<ZetaIndex> shownScreen()
    {
        auto screen = QXModuleViewController::initWithContext<ZetaIndex>(nullptr);
        window()->setRootViewController(screen);
        // Layout runs before the screen is handed out, because the tests read frames and compute
        // ad positions from the view's final size.
        ui::TestDriver::layout();
        return screen;
    }
};

TEST_F(ScreenBasesTest, ParametersAreAnnouncedUnderTheirCapitalisedKeys)
{
    struct Case {
        const char* name;
        const char* key;
    };
    // Each word gets a capital first letter and small letters after it, so the inner capital of
    // "conferenceId" is lost. Spaces stay, letters outside ASCII follow the same rule, and an
    // empty name leaves the bare prefix.
    const Case cases[] = {
        {"interlocutors", "parameterInterlocutors"},
        {"conferenceId", "parameterConferenceid"},
        {"send now", "parameterSend Now"},
        {"ŻÓŁW", "parameterŻółw"},
        {"", "parameter"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(QXModuleViewController::parameterKeyForName(QString::fromUtf8(name)), QString::fromUtf8(key)) << name;

    const auto screen = QXModuleViewController::initWithContext<ZetaIndex>(nullptr);
    std::vector<QVariant> heard;
    // The callback reads the value back from the screen instead of using the change it is given,
    // so the list shows what a listener finds at that moment. The list is declared first because
    // the callback refers to it until the observation is destroyed.
    fnd::Observation observation = screen->observe(QStringLiteral("parameterConferenceid"), {},
                                                   [&](const fnd::KeyValueChange&) {
                                                       heard.push_back(screen->valueForKey(QStringLiteral("parameterConferenceid")));
                                                   });
    // Setting a null value removes the parameter, and removing one that is already gone is still
    // announced. The three calls therefore give "12", null, null, and leave no parameters behind.
    screen->setParameterValueForKey(QStringLiteral("12"), QStringLiteral("conferenceId"));
    screen->setParameterValueForKey(QVariant(), QStringLiteral("conferenceId"));
    screen->setParameterValueForKey(QVariant(), QStringLiteral("conferenceId"));
    EXPECT_EQ(heard, (std::vector<QVariant>{QStringLiteral("12"), QVariant(), QVariant()}));
    EXPECT_TRUE(screen->parameters().isEmpty());

    // The call replaces the whole set: two parameters after this one, none after the empty map.
    // Both calls together add a single announcement for the observed key, taking the total from 3
    // to 4.
    screen->performActionWithParameters({{QStringLiteral("conferenceId"), QStringLiteral("9")}, {QStringLiteral("a"), 1}});
    EXPECT_EQ(screen->parameters().size(), 2);
    screen->performActionWithParameters({});
    EXPECT_TRUE(screen->parameters().isEmpty());
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(ScreenBasesTest, TheMainViewHostsContentAboveTheAdContainer)
{
    const auto screen = shownScreen();
    // The later tests cast with static_cast and rely on the type that is checked here.
    auto* mainView = dynamic_cast<QXModuleMainView*>(screen->view());
    ASSERT_TRUE(mainView);
    EXPECT_EQ(screen->adView(), nullptr);
    auto* label = new ui::Label(QRectF(10, 10, 200, 30));
    label->setText(QStringLiteral("Treść"));
    // Adding to the screen's view puts the label into the inner main view, and sendSubviewToBack
    // is passed on in the same way. A caller need not know about the inner view, but must not
    // expect itself as the label's superview.
    screen->view()->addSubview(label);
    EXPECT_EQ(label->superview(), mainView->mainView());
    screen->view()->sendSubviewToBack(label);
    // Subviews are ordered from back to front: the label sent to the back comes first, and the ad
    // container stays last, above the content.
    EXPECT_EQ(mainView->mainView()->subviews().front(), label);
    EXPECT_EQ(mainView->mainView()->subviews().back(), mainView->adContainer());

    // Without an ads maker nothing is made.
    screen->loadAdViewAtLocationWithSize(QXAdView::kLocationBottom, QSizeF(320, 480));
    EXPECT_EQ(screen->adView(), nullptr);

    QXAdView::setMaker([](const QVariantMap& params, int location, ui::InterfaceOrientation, QXModuleController*) {
        // The size handed to the screen is not a width and a height: its first number is the ad's
        // width in portrait and its second the width in landscape, so (320, 480) arrives as 320
        // and 480.
        EXPECT_EQ(params.value(QStringLiteral("portraitWidth")).toDouble(), 320);
        EXPECT_EQ(params.value(QStringLiteral("landscapeWidth")).toDouble(), 480);
        return new StandInAd(location);
    });
    screen->loadAdViewAtLocationWithSize(QXAdView::kLocationBottom, QSizeF(320, 480));
    ASSERT_TRUE(screen->adView());
    EXPECT_EQ(screen->adView()->adContainer(), mainView->adContainer());
    qxtest::expectViewOutline(screen->view(), QStringLiteral("module_main_view_bottom_ad"));
}

TEST_F(ScreenBasesTest, OnlyTheFirstAdIsTakenLaterOnesRefreshIt)
{
    const auto screen = shownScreen();
    auto* mainView = static_cast<QXModuleMainView*>(screen->view());
    auto* first = new StandInAd(QXAdView::kLocationTop, 40);
    // The ad reports to the main view through this delegate. The test sets it itself, and the show
    // and hide requests below go through it.
    first->setDelegate(mainView->adViewDelegate());
    mainView->setAdView(first);
    EXPECT_EQ(first->imageUpdates, 1);
    const qreal height = mainView->frame().height();
    // The container starts kTopAdHeight below the top edge and is shorter by the same amount, so
    // its lower edge still meets that of the main view.
    EXPECT_EQ(mainView->adContainer()->frame(), QRectF(0, QXModuleMainView::kTopAdHeight, 320, height - QXModuleMainView::kTopAdHeight));
    EXPECT_EQ(first->frame(), QRectF(0, -40, 320, 40));

    // QPointer turns null when its object is destroyed. That is how the test sees that the main
    // view deletes a second ad it does not take, while the first one is refreshed again (count 2).
    QPointer<StandInAd> second(new StandInAd(QXAdView::kLocationBottom));
    mainView->setAdView(second);
    EXPECT_EQ(mainView->adView(), first);
    EXPECT_EQ(first->imageUpdates, 2);
    EXPECT_TRUE(second.isNull());
    // Handing over the ad already in place must not delete it as a surplus one. It is only
    // refreshed (count 3) and is not added to the container twice.
    mainView->setAdView(first);
    EXPECT_EQ(first->imageUpdates, 3);
    EXPECT_EQ(mainView->adContainer()->subviews().size(), 1u);

    // Shown and hidden as the ad asks: a top ad slides to the top edge and back above it.
    first->delegate().lock()->adViewShouldShow(first);
    // The position is relative to the container: at 0 the 40 high ad touches the container's upper
    // edge, and at -40 it lies wholly above it.
    EXPECT_EQ(first->frame().y(), 0);
    EXPECT_EQ(mainView->mainView()->subviews().back(), mainView->adContainer());
    first->delegate().lock()->adViewShouldHide(first);
    EXPECT_EQ(first->frame().y(), -40);
}

TEST_F(ScreenBasesTest, ABottomAdKeepsItsPlaceThroughLayoutAndLetsOtherTouchesThrough)
{
    const auto screen = shownScreen();
    auto* mainView = static_cast<QXModuleMainView*>(screen->view());
    auto* content = new TouchCounter(mainView->bounds());
    mainView->addSubview(content);
    auto* ad = new StandInAd(QXAdView::kLocationBottom);
    ad->setDelegate(mainView->adViewDelegate());
    mainView->setAdView(ad);

    // Not shown: just below the visible area, whatever the size.
    for (const qreal height : {416.0, 300.0, 460.0}) {
        // A hidden bottom ad has y equal to the view's height, for example 300 in a view 300 high,
        // so it has to move with each resize. The last height, 460, is the one the checks below
        // use.
        mainView->setFrame(QRectF(0, 0, 320, height));
        mainView->layoutIfNeeded();
        EXPECT_EQ(ad->frame().y(), height) << height;
    }
    // Only the flag is set here, without the delegate, so layout alone has to place the shown ad
    // at 410. The second forced pass checks that repeated layout does not shift it further.
    ad->setShowed(true);
    mainView->layoutIfNeeded();
    mainView->setNeedsLayout();
    mainView->layoutIfNeeded();
    EXPECT_EQ(ad->frame().y(), 460 - 50);

    // The container is in front of the content, yet only the ad takes touches.
    ad->delegate().lock()->adViewShouldShow(ad);
    EXPECT_EQ(mainView->mainView()->subviews().back(), mainView->adContainer());
    // The shown ad covers y from 410 to 460. The point at y = 100 falls through the container to
    // the content, while the one at y = 440 hits the ad.
    ui::TestDriver::tap(mainView, QPointF(160, 100));
    EXPECT_EQ(content->touches, 1);
    EXPECT_EQ(mainView->hitTestWithEvent(QPointF(160, 440), nullptr), ad);
    EXPECT_EQ(mainView->hitTestWithEvent(QPointF(160, 100), nullptr), content);
}

TEST_F(ScreenBasesTest, TheIndicatorGoesOnlyAfterTheLastStop)
{
    const auto module = QXModuleController::initWithContext<ZetaModule>(nullptr);
    const auto root = std::make_shared<StandInRoot>();
    module->setRootViewController(root);
    // The count goes 1 with this start, 2 with the login, stays 2 for the repeated login value,
    // and drops to 1 with the stop. Nothing is hidden until the login ends and it reaches 0.
    module->startActivityIndicatorWithLabel(QStringLiteral("Wczytuję"));
    module->setLoginInProgress(true);
    module->setLoginInProgress(true); // the same value counts once
    module->stopActivityIndicator();
    // Each start that raises the count is passed on with its own message, and the login's is
    // empty. The stop in between leaves no entry.
    EXPECT_EQ(root->log, (std::vector<std::string>{"show Wczytuję", "show "}));
    module->setLoginInProgress(false);
    EXPECT_EQ(root->log.back(), "hide");
    module->stopActivityIndicator(); // one stop too many changes nothing
    module->startActivityIndicator();
    // The surplus stop has to leave the count at 0. Had it gone below, this start would not bring
    // it to 1.
    EXPECT_EQ(module->activityIndicatorShowCount(), 1u);

    // The status bar goes to the root screen only from its active module.
    module->setStatusBarAutohide(true);
    // The call before this one came while no module was active and was dropped. The same value is
    // sent again afterwards and does get through, which makes exactly one "autohide" in the log.
    root->active = module.get();
    module->setStatusBarAutohide(true);
    EXPECT_EQ(root->log.back(), "autohide");
    EXPECT_EQ(std::count(root->log.begin(), root->log.end(), "autohide"), 1);
}

TEST_F(ScreenBasesTest, TheModulesOwnOverlayBlocksItsView)
{
    const auto module = QXModuleController::initWithContext<ZetaModule>(nullptr);
    // The start comes before the module is put in the window, so the overlay has to take its first
    // state from the count when it is built.
    module->startActivityIndicator();
    window()->setRootViewController(module);
    ASSERT_TRUE(module->activityIndicator());
    EXPECT_FALSE(module->activityIndicator()->isHidden()) << "a count above zero shows the overlay when it is built";
    EXPECT_FALSE(module->view()->isUserInteractionEnabled());
    // Hides the overlay directly instead of through a stop. The view has to accept touches again
    // at the same moment, or the module would stay blocked with nothing showing why.
    module->hideActivityIndicator();
    EXPECT_TRUE(module->activityIndicator()->isHidden());
    EXPECT_TRUE(module->view()->isUserInteractionEnabled());
    EXPECT_TRUE(module->isNavigationBarHidden());
}

TEST_F(ScreenBasesTest, ScreensRepaintOnThemeChanges)
{
    const auto screen = QXModuleViewController::initWithContext<ThemedScreen>(nullptr);
    // The screen is put in no window, so theme changes have to reach it without its being shown.
    // Each of the two changes counts once.
    themeManager()->setActiveTheme(QXThemeManager::kNightTheme);
    themeManager()->setActiveTheme(QXThemeManager::kDefaultTheme);
    EXPECT_EQ(screen->themeUpdates, 2);
}

TEST_F(ScreenBasesTest, TheTableScreenFillsItsView)
{
    const auto module = QXModuleController::initWithContext<ZetaModule>(nullptr);
    window()->setRootViewController(module);
    // The scheme belongs to the module and the path lists its screens from the bottom up, so
    // "/index/list" leaves the list on top.
    module->setURL(QUrl(QStringLiteral("qx-zeta:/index/list")));
    const auto list = std::dynamic_pointer_cast<ZetaList>(module->topQXViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->tableView());
    EXPECT_EQ(list->tableView()->superview(), static_cast<QXModuleMainView*>(list->view())->mainView());
    EXPECT_EQ(list->tableView()->frame().size(), list->view()->bounds().size());
    // The cast picks the data source part of the screen, whose address may differ from that of the
    // whole object, so that like is compared with like.
    EXPECT_EQ(list->tableView()->dataSource().lock().get(), static_cast<ui::TableViewDataSource*>(list.get()));
    EXPECT_EQ(module->url().toString(), QStringLiteral("qx-zeta:/index/list"));
    EXPECT_EQ(list->moduleController(), module.get());

    const auto root = std::make_shared<StandInRoot>();
    root->active = module.get();
    module->setRootViewController(root);
    list->notifyActivity();
    EXPECT_EQ(root->log, std::vector<std::string>{"activity"});
    EXPECT_EQ(module->topNavigationItem(), list->navigationItem());
    EXPECT_EQ(module->toolbarType(), 0);
    EXPECT_TRUE(list->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(module->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
}

TEST_F(ScreenBasesTest, TheContactsButtonRestoresTheContactsModule)
{
    AppDelegateScope scope;
    // The screen is a temporary that is gone when this statement ends, so the request has to reach
    // the application delegate before showContacts returns.
    QXModuleViewController::initWithContext<ZetaIndex>(nullptr)->showContacts();
    ASSERT_EQ(scope.delegate->shown.size(), 1u);
    EXPECT_EQ(scope.delegate->shown[0].url.toString(), QStringLiteral("qx-contacts:"));
}

TEST_F(ScreenBasesTest, TheAdTurnsWithItsScreenAndCountsItsDisplays)
{
    // The test server's certificate comes from the test authority, so that authority is added
    // before the first https request. The setting is shared by the process, and the end of the
    // test clears it.
    net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
    const auto server = peer::WebServiceFixture::https();
    server->route(QStringLiteral("GET"), QStringLiteral("/hit"), peer::WebReply::text(200, "ok"));

    const auto screen = shownScreen();
    auto* mainView = static_cast<QXModuleMainView*>(screen->view());
    auto* ad = new StandInAd(QXAdView::kLocationBottom);
    ad->setDelegate(mainView->adViewDelegate());
    ad->setAdvertismentData({{QStringLiteral("hit"), server->url(QStringLiteral("/hit?ad=7")).toString()}});
    mainView->setAdView(ad);

    ASSERT_TRUE(screen->rotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0));
    EXPECT_EQ(ad->interfaceOrientation(), ui::InterfaceOrientation::LandscapeLeft);

    // Showing the ad is what requests its "hit" address. The request runs in the background, so
    // the test turns the event loop until the server has seen it, for at most ten seconds.
    ad->delegate().lock()->adViewShouldShow(ad);
    ASSERT_TRUE(qxtest::runUntil([&] { return !server->requestsForPath(QStringLiteral("/hit")).isEmpty(); }, std::chrono::seconds(10)));
    const auto hit = server->requestsForPath(QStringLiteral("/hit")).at(0);
    EXPECT_EQ(hit.method, QStringLiteral("GET"));
    // The route is matched by path alone, so the query is checked separately: the ad's own number
    // has to arrive unchanged.
    EXPECT_EQ(hit.query().queryItemValue(QStringLiteral("ad")), QStringLiteral("7"));
    EXPECT_FALSE(hit.header("User-Agent").isEmpty());
    // An ad without a display address counts nothing.
    QXModuleMainView::updateCounterAtUrl(QString());
    net::trust::setExtraCAFiles({});
}

} // namespace
} // namespace shell_test
