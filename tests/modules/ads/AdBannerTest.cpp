/*
 * Takes ad banners through their cycle of delay, showing, interval and hourly reload, and checks
 * what is seen, what the ad service was asked and what a touch opens. A test gives the service a
 * description, lets readyBanner() or makeBanner() build a banner from it and then moves the manual
 * clock with advance(). Answers from the service arrive in their own time, so they are awaited
 * with runUntil, while the cycle moves by the clock. The ad manager is shared, so a test that
 * builds several banners in turn resets it between them.
 */
#include "tests/modules/ads/AdsTestSupport.h"

#include "modules/ads/QXAdPrelandingViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TestDriver.h"
#include "tests/peer/web/WebReply.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <memory>
#include <ostream>
#include <string>

namespace ads_test {
namespace {

// The screen under the banner (a chat), counting the presses it gets.
class PressedScreen : public ui::View {
public:
    using ui::View::View;
    // Presses and releases are counted apart, so a test can tell when a view got the one without
    // the other.
    void touchesBeganWithEvent(const ui::TouchSet&, ui::Event*) override { ++began; }
    void touchesEndedWithEvent(const ui::TouchSet&, ui::Event*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

class AdBannerTest : public AdsTest {
protected:
    // A banner of the location whose description arrived and whose pictures all ended; its
    // first wait starts now.
    QXAdViewImpl* readyBanner(int location, const QJsonObject& description)
    {
        // The service keeps one description per place: the top banner's belongs to the chats, any
        // other location's to the contacts. It has to be set before continueDisplay() sets the
        // banner to work.
        const QString place = location == QXAdView::kLocationTop ? peer::AdService::kChats : peer::AdService::kContacts;
        service.setDescription(place, description);
        QXAdViewImpl* banner = makeBanner(location);
        banner->continueDisplay();
        // EXPECT, since the function returns a value; after a failure the banner is still returned
        // and the test goes on.
        EXPECT_TRUE(picturesSettled(banner));
        return banner;
    }
    QJsonObject withPicture(QJsonObject description, const QString& group, const QString& orientation, const QString& url)
    {
        // value() returns a copy, so the inner object is changed and then put back. A missing
        // group starts as an empty object and ends up with this one orientation.
        QJsonObject inner = description.value(group).toObject();
        inner.insert(orientation, url);
        description.insert(group, inner);
        return description;
    }
    QPointF inWindow(QXAdViewImpl* banner, const QPointF& point) const { return banner->convertPointToView(point, window.get()); }
    // A finger down on the banner's middle, moved by dy in steps, and lifted.
    void drag(QXAdViewImpl* banner, qreal dy)
    {
        // Taken once, before the finger goes down. The banner moves along with the drag, so points
        // measured from it later would drift.
        const QPointF from = inWindow(banner, banner->bounds().center());
        ui::TestDriver::touchDown(window.get(), from);
        const int steps = 4;
        // Equal steps from the starting point: dy = -60 visits -15, -30, -45 and -60, and the
        // finger lifts at the last of them.
        for (int step = 1; step <= steps; ++step)
            ui::TestDriver::touchMove(window.get(), from + QPointF(0, dy * step / steps));
        ui::TestDriver::touchUp(window.get(), from + QPointF(0, dy));
    }
    void tap(QXAdViewImpl* banner)
    {
        const QPointF at = inWindow(banner, banner->bounds().center());
        ui::TestDriver::touchDown(window.get(), at);
        ui::TestDriver::touchUp(window.get(), at);
    }
    bool clicksReach(int count)
    {
        // At least `count`, since clicks are reported over the network and arrive some time after
        // the touch.
        return qxtest::runUntil([&] { return service.clicks() >= count; });
    }
};

TEST_F(AdBannerTest, TheCycleShowsHidesAndShowsAgainOnTheClock)
{
    // The numbers are the delay before the first showing, the time on screen, the interval between
    // showings, all in seconds, and how many showings the description allows.
    QXAdViewImpl* banner = readyBanner(QXAdView::kLocationTop, service.description(QStringLiteral("cycle"), 5, 10, 20, 5));
    EXPECT_EQ(banner->portraitBanner().state(), QXAdViewImageHandler::Loaded);
    EXPECT_EQ(banner->frame().size(), QSizeF(320, 50));
    // The height is asked for as 0 and the width is that of the screen: 320 upright and 480 on its
    // side. Both pictures are loaded in advance.
    EXPECT_EQ(service.pictureParams().value(0), QStringLiteral("fs=320x0"));
    EXPECT_TRUE(service.pictureParams().contains(QStringLiteral("fs=480x0")));
    // The clock is read just before and just after each change: 4.9 and 5.1 around the first
    // showing, 14.9 and 15.1 around its end, 34.9 and 35.1 around the return.
    advance(4.9);
    EXPECT_FALSE(banner->isShowed());
    advance(0.2);
    EXPECT_TRUE(banner->isShowed()) << "slides in 5 s after it is ready";
    EXPECT_EQ(banner->frame().top(), 0);
    EXPECT_TRUE(qxtest::runUntil([&] { return service.hits() == 1; }));
    advance(9.8);
    EXPECT_TRUE(banner->isShowed());
    advance(0.2);
    EXPECT_FALSE(banner->isShowed()) << "away after 10 s on screen";
    EXPECT_EQ(banner->frame().bottom(), 0);
    advance(19.8);
    EXPECT_FALSE(banner->isShowed());
    // The 5 s delay is not repeated here: the second showing comes 20 s after the first ended, not
    // 25.
    advance(0.2);
    EXPECT_TRUE(banner->isShowed()) << "back at once after the 20 s interval";
    EXPECT_TRUE(qxtest::runUntil([&] { return service.hits() == 2; }));
    // Both showings were served by one description; the service was not asked again between them.
    EXPECT_EQ(service.queries(peer::AdService::kChats).size(), 1);
}

// A display or a click counts each time it reaches the server: one whose connection closes before
// the answer is not sent again.
TEST_F(AdBannerTest, ACounterClosedUnansweredGoesOutOnce)
{
    service.fixture().route(QStringLiteral("GET"), QStringLiteral("/ads/hit"), peer::WebReply::raw({}));
    // Held weakly, so the test does not keep the connection alive; the pointer expires when the
    // load is over.
    const std::weak_ptr<net::HttpConnection> counter = QXModuleMainView::updateCounterAtUrl(service.hitURL());
    ASSERT_FALSE(counter.expired());
    ASSERT_TRUE(qxtest::runUntil([&] { return counter.expired(); })) << "the load ends";
    // Gives a repeated request the chance to go out before the hits are counted.
    qxtest::drainEvents();
    EXPECT_EQ(service.hits(), 1);
}

// A description whose delay, showing or interval is longer than the clock holds: that step
// lasts (as good as) for ever, instead of ending at once.
struct EndlessStep {
    const char* name;
    // The field of the description that `seconds` replaces; the others keep their short values.
    const char* key;
    double seconds;
    double reached; // when the step began
    bool shownDuringIt;
    // GoogleTest finds this by its name and prints the case's name instead of the bytes of the
    // struct.
    friend void PrintTo(const EndlessStep& step, std::ostream* out) { *out << step.name; }
};

class AdBannerEndlessStepTest : public AdBannerTest, public ::testing::WithParamInterface<EndlessStep> {};

TEST_P(AdBannerEndlessStepTest, LastsInsteadOfEndingAtOnce)
{
    const EndlessStep& step = GetParam();
    // With 1, 2 and 3 s the showing would begin at 1 and the interval at 3, which is where the
    // `reached` values of the cases come from.
    QJsonObject description = service.description(QStringLiteral("endless"), 1, 2, 3, 5);
    description.insert(QString::fromLatin1(step.key), step.seconds);
    QXAdViewImpl* banner = readyBanner(QXAdView::kLocationTop, description);
    advance(step.reached + 0.1);
    EXPECT_EQ(banner->isShowed(), step.shownDuringIt) << "as the step began";
    // A million seconds is far beyond the short steps, so a step that had ended early would have
    // let the cycle run on through its five showings.
    advance(1e6);
    EXPECT_EQ(banner->isShowed(), step.shownDuringIt) << "11 days later";
    // The description is dropped once its showings are spent, so its presence shows that the cycle
    // stood still.
    EXPECT_FALSE(banner->advertismentData().isEmpty()) << "its showings are not used up";
}

// 1e10 s is 1e13 ms, too much for a 32-bit count but not for a 64-bit one; 1e300 exceeds both.
INSTANTIATE_TEST_SUITE_P(
    TooLongForTheClock, AdBannerEndlessStepTest,
    ::testing::Values(EndlessStep{"delay", "delay", 1e10, 0, false}, EndlessStep{"showing", "show", 1e10, 1, true},
                      EndlessStep{"interval", "interval", 1e10, 3, false},
                      EndlessStep{"delay_past_any_clock", "delay", 1e300, 0, false}),
    [](const ::testing::TestParamInfo<EndlessStep>& info) { return std::string(info.param.name); });

TEST_F(AdBannerTest, StopAndStartKeepTheTimeLeft)
{
    QXAdViewImpl* banner = readyBanner(QXAdView::kLocationTop, service.description(QStringLiteral("pause"), 5, 10, 20, 5));
    advance(5);
    ASSERT_TRUE(banner->isShowed());
    // Uses up 3 of the 10 seconds on screen, which leaves 7 for after the pause.
    advance(3);
    QXAdManagerImpl::defaultAdManager()->stopAllAds();
    EXPECT_TRUE(banner->isStopped());
    // Longer than the rest of the showing and the interval together, so a clock that still ran for
    // the banner would have moved it.
    advance(100);
    EXPECT_TRUE(banner->isShowed()) << "a stopped banner stays where it is";
    QXAdManagerImpl::defaultAdManager()->startAllAds();
    // 6.9 s is just short of the 7 that were left, and the next step goes just past them. Had the
    // showing started afresh, the banner would still be up then.
    advance(6.9);
    EXPECT_TRUE(banner->isShowed());
    advance(0.2);
    EXPECT_FALSE(banner->isShowed()) << "7 s of the showing were left";
}

TEST_F(AdBannerTest, AfterItsShowingsTheBannerWaitsAnHourForANewDescription)
{
    QXAdViewImpl* banner = readyBanner(QXAdView::kLocationTop, service.description(QStringLiteral("twice"), 1, 10, 20, 2));
    // With 1, 10, 20 and two showings the banner is up from 1 to 11 and from 31 to 41. The checks
    // fall at 1.1, 31.1, 41.1 and 61.1.
    advance(1.1);
    EXPECT_TRUE(banner->isShowed());
    advance(30);
    EXPECT_TRUE(banner->isShowed()) << "the second of two showings";
    advance(10);
    EXPECT_FALSE(banner->isShowed());
    // The interval after the last showing runs out too, at 61, and the description is gone by
    // then.
    advance(20);
    EXPECT_TRUE(banner->advertismentData().isEmpty());
    EXPECT_TRUE(banner->isWaitingForReload());
    // Counted from 61, the hour ends at 3661. This step reaches 3651.1, still without a new
    // request, and the next one 3671.1.
    advance(3590);
    EXPECT_EQ(service.queries(peer::AdService::kChats).size(), 1);
    advance(20);
    EXPECT_TRUE(requestsReach(peer::AdService::kChats, 2));
}

TEST_F(AdBannerTest, PicturesOfTheWrongWidthFailAndTheBannerAsksAgainAfterAnHour)
{
    QJsonObject description = service.description(QStringLiteral("narrow"), 5, 10, 20, 5);
    // Both orientations get a picture of the wrong width, so the banner has none left to show.
    description = withPicture(description, QStringLiteral("banners"), QStringLiteral("portrait"),
                              service.imageURL(QStringLiteral("narrow_p2"), {Qt::red, 50, true}));
    description = withPicture(description, QStringLiteral("banners"), QStringLiteral("landscape"),
                              service.imageURL(QStringLiteral("narrow_l2"), {Qt::red, 40, true}));
    service.setDescription(peer::AdService::kChats, description);
    QXAdViewImpl* banner = makeBanner(QXAdView::kLocationTop);
    banner->continueDisplay();
    // The description is accepted at first; it is the failure of its pictures that later throws it
    // away.
    ASSERT_TRUE(qxtest::runUntil([&] { return !banner->advertismentData().isEmpty(); }));
    advance(2.1);
    ASSERT_TRUE(qxtest::runUntil([&] { return banner->isWaitingForReload(); }));
    EXPECT_TRUE(banner->advertismentData().isEmpty());
    EXPECT_FALSE(banner->isShowed());
    // Together with the 2 s below this makes 3601, so the request falls within a narrow window
    // around the full hour.
    advance(3599);
    EXPECT_EQ(service.queries(peer::AdService::kChats).size(), 1);
    advance(2);
    EXPECT_TRUE(requestsReach(peer::AdService::kChats, 2));
}

TEST_F(AdBannerTest, AnswersThatAreNoDescriptionPauseTheBannerForAnHour)
{
    // The flag tells whether the answer is still taken as a description. A wrong landscape entry
    // or missing optional fields do not spoil it; the other answers leave the banner waiting.
    const QList<std::pair<peer::AdService::Script, bool>> cases{
        {peer::AdService::Script::ShowZero, false},       {peer::AdService::Script::RepeatZero, false},
        {peer::AdService::Script::NegativeDelay, false},  {peer::AdService::Script::NotJson, false},
        {peer::AdService::Script::Empty, false},          {peer::AdService::Script::ServerError, false},
        {peer::AdService::Script::LandscapeNumber, true}, {peer::AdService::Script::WithoutDefaults, true},
    };
    service.setDescription(peer::AdService::kContacts, service.description(QStringLiteral("scripted"), 5, 10, 20, 5));
    for (const auto& [script, usable] : cases) {
        // Ends the previous round: its banner must not ask on, and its requests must not count
        // towards the two expected below.
        QXAdManagerImpl::defaultAdManager()->reset();
        service.fixture().clearRequests();
        service.setScript(peer::AdService::kContacts, script);
        QXAdViewImpl* banner = makeBanner(QXAdView::kLocationBottom);
        banner->continueDisplay();
        // Waits for either outcome, so that a wrong one is reported by the comparison below and
        // not as a timeout.
        ASSERT_TRUE(qxtest::runUntil([&] { return banner->isWaitingForReload() || !banner->advertismentData().isEmpty(); }))
            << int(script);
        EXPECT_EQ(!banner->advertismentData().isEmpty(), usable) << int(script);
        // A usable description starts the cycle, so there is no hour of waiting to check.
        if (usable)
            continue;
        advance(3600.1);
        EXPECT_TRUE(requestsReach(peer::AdService::kContacts, 2)) << int(script);
    }
    // Asks once more for the description that lacks its optional fields, to see the values the
    // banner goes by: no delay, and `close` false.
    service.setScript(peer::AdService::kContacts, peer::AdService::Script::WithoutDefaults);
    QXAdManagerImpl::defaultAdManager()->reset();
    QXAdViewImpl* banner = makeBanner(QXAdView::kLocationBottom);
    banner->continueDisplay();
    ASSERT_TRUE(qxtest::runUntil([&] { return !banner->advertismentData().isEmpty(); }));
    EXPECT_EQ(banner->advertismentData().value(QStringLiteral("delay")).toDouble(), 0);
    EXPECT_EQ(banner->advertismentData().value(QStringLiteral("close")), QVariant(false));
}

// A press belongs, up to its release, to what is seen under it: a pull-down on the chat where
// the sliding banner is headed but not yet seen stays the chat's while the banner slides in
// under the finger, and opens no ad.
TEST_F(AdBannerTest, ABannerSlidingInUnderAFingerTakesNeitherItsPressNorItsRelease)
{
    QXAdViewImpl* banner = readyBanner(QXAdView::kLocationTop, service.description(QStringLiteral("slide"), 5, 10, 20, 5));
    ui::View* container = banner->superview();
    auto* chat = new PressedScreen(container->superview()->bounds());
    // Index 0 puts the chat at the bottom, behind the banner's container, so it gets the touches
    // the banner leaves alone.
    container->superview()->insertSubviewAtIndex(chat, 0);
    // The other tests see the banner jump straight to its place; here it must really slide, or
    // there would be no halfway.
    ui::View::setAnimationsEnabled(true);
    advance(4.95);
    ASSERT_FALSE(banner->isShowed());
    // Completes the 5 s delay and then half of the slide. The banner already counts as shown while
    // it is still moving.
    advance(0.05 + QXModuleMainView::kAdAnimationDuration / 2);
    ASSERT_TRUE(banner->isShowed());
    // Halfway: the banner is headed for the container's top and seen above its lower edge.
    ASSERT_EQ(banner->frame().top(), 0);
    // frame() already gives the place the banner is headed for, while the layer's position gives
    // where it is drawn now. That position is the middle, so half the height is added to reach the
    // lower edge.
    const qreal seenBottom = banner->layer()->position().y() + banner->bounds().height() / 2;
    // Leaves at least 10 points between the edge seen now and the 50 where it will rest.
    ASSERT_LT(seenBottom, 40);
    // Halfway between the two edges: with seenBottom at 25 the press lands at 37.5, below the
    // banner as seen but inside its final place.
    const QPointF press = container->convertPointToView(QPointF(160, (seenBottom + 50) / 2), window.get());

    ui::TestDriver::touchDown(window.get(), press);
    // The four steps last a whole slide, so the banner arrives under the finger while it is still
    // down. The finger travels 160 points, more than the 121 that open the panel in the touch
    // test.
    for (int step = 1; step <= 4; ++step) {
        advance(QXModuleMainView::kAdAnimationDuration / 4);
        ui::TestDriver::touchMove(window.get(), press + QPointF(0, 40 * step));
    }
    ui::TestDriver::touchUp(window.get(), press + QPointF(0, 160));
    EXPECT_EQ(chat->began, 1);
    EXPECT_EQ(chat->ended, 1);
    EXPECT_FALSE(banner->prelandingViewCtrl());
    EXPECT_EQ(banner->frame().top(), 0) << "not dragged";
    EXPECT_EQ(service.clicks(), 0);

    // Once seen there, the same place is the banner's.
    ui::TestDriver::touchDown(window.get(), press);
    ui::TestDriver::touchUp(window.get(), press);
    // Still 1 from the first press: this time the banner took the touch, and its click is counted.
    EXPECT_EQ(chat->began, 1);
    EXPECT_TRUE(clicksReach(1));
}

TEST_F(AdBannerTest, TouchesPullThePanelSnapBackAndDismissForAnHour)
{
    QXAdViewImpl* banner = readyBanner(QXAdView::kLocationBottom, service.description(QStringLiteral("touch"), 5, 10, 20, 5));
    advance(5.1);
    ASSERT_TRUE(banner->isShowed());
    // The resting place, to which the banner must return after a closed panel and after a pull
    // that was too short.
    const QPointF home = banner->center();

    tap(banner);
    ASSERT_TRUE(banner->prelandingViewCtrl()) << "a tap opens the panel";
    EXPECT_EQ(banner->prelandingViewCtrl()->view()->frame().top(), 0);
    // The panel covers the screen from its top, so the banner that pulled it up ends just above
    // the upper edge.
    EXPECT_EQ(banner->frame().bottom(), 0) << "the banner went across the screen";
    EXPECT_TRUE(clicksReach(1));
    banner->prelandingViewCtrl()->close();
    qxtest::drainEvents();
    EXPECT_FALSE(banner->prelandingViewCtrl());
    EXPECT_EQ(banner->center(), home);
    EXPECT_FALSE(banner->isStopped()) << "the cycle goes on";

    // Upwards, away from the banner's own edge. A pull that opens nothing is still counted as a
    // click.
    drag(banner, -60);
    EXPECT_FALSE(banner->prelandingViewCtrl()) << "60 points snap back";
    EXPECT_EQ(banner->center(), home);
    EXPECT_TRUE(clicksReach(2));

    // The panel opens somewhere above 60 and by 121 points.
    drag(banner, -121);
    ASSERT_TRUE(banner->prelandingViewCtrl()) << "121 points open the panel";
    EXPECT_EQ(banner->prelandingViewCtrl()->view()->frame().top(), 0);
    EXPECT_TRUE(clicksReach(3));
    banner->prelandingViewCtrl()->close();
    qxtest::drainEvents();

    // Downwards, towards the edge the banner came from: that dismisses it, and 30 points are
    // enough.
    drag(banner, 30);
    EXPECT_TRUE(clicksReach(4)) << "a dismissal counts its click too";
    EXPECT_FALSE(banner->prelandingViewCtrl());
    EXPECT_FALSE(banner->isShowed());
    EXPECT_TRUE(banner->isWaitingForReload());
    // One second short of the hour, nothing has changed; the 2 s below go past it.
    advance(3599);
    EXPECT_FALSE(banner->isShowed());
    EXPECT_TRUE(banner->isWaitingForReload());
    advance(2);
    EXPECT_FALSE(banner->isWaitingForReload()) << "the hour is over";
    bool back = false;
    // The clock and the pending events take turns, a second at a time, because the return may need
    // both. The loop stops at the first sight of the banner and gives up after a minute.
    for (int second = 0; second < 60 && !back; ++second) {
        advance(1);
        qxtest::drainEvents();
        back = banner->isShowed();
    }
    EXPECT_TRUE(back) << "the cycle goes on after the hour";
    EXPECT_TRUE(landings.isEmpty());
}

TEST_F(AdBannerTest, InLandscapeTheLandscapePanelIsPulledOrTheLandingOpens)
{
    QJsonObject description = service.description(QStringLiteral("land"), 5, 10, 20, 5);
    // An empty address makes the upright panel picture fail, while the landscape one still loads.
    description = withPicture(description, QStringLiteral("prelanding"), QStringLiteral("portrait"), QString());
    QXAdViewImpl* banner = readyBanner(QXAdView::kLocationBottom, description);
    EXPECT_EQ(banner->portraitPrelanding().state(), QXAdViewImageHandler::Failed);
    // The panel's picture is chosen by orientation: held upright, this banner would have none to
    // show.
    banner->setInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight);
    advance(5.1);
    tap(banner);
    EXPECT_TRUE(banner->prelandingViewCtrl()) << "the landscape picture is loaded";
    banner->prelandingViewCtrl()->close();
    qxtest::drainEvents();

    QXAdManagerImpl::defaultAdManager()->reset();
    // Now the landscape picture is of the wrong width as well, so neither orientation has a panel,
    // though the banner itself still shows.
    description = withPicture(description, QStringLiteral("prelanding"), QStringLiteral("landscape"),
                              service.imageURL(QStringLiteral("land_lp2"), {Qt::blue, 260, true}));
    QXAdViewImpl* second = readyBanner(QXAdView::kLocationBottom, description);
    second->setInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight);
    advance(5.1);
    tap(second);
    EXPECT_FALSE(second->prelandingViewCtrl());
    ASSERT_EQ(landings.size(), 1) << "without its picture the landing opens";
    EXPECT_EQ(landings.front().path(), QStringLiteral("/landing/land"));
}

TEST_F(AdBannerTest, ATopUpLandingOpensTheChatInsteadOfABrowser)
{
    QJsonObject description = service.description(QStringLiteral("topup"), 5, 10, 20, 5);
    // Without a panel the tap goes straight to the landing.
    description.remove(QStringLiteral("prelanding"));
    // The message is percent-encoded UTF-8: %C5%82 is "ł", so the chat with 77 must open with
    // "doładuj".
    description.insert(QStringLiteral("landing"), QStringLiteral("qxadv:/topup?uid=77&message=do%C5%82aduj"));
    QXAdViewImpl* banner = readyBanner(QXAdView::kLocationBottom, description);
    advance(5.1);
    tap(banner);
    EXPECT_EQ(chats, QStringList{QStringLiteral("77 doładuj")});
    EXPECT_TRUE(landings.isEmpty());
    EXPECT_TRUE(clicksReach(1));
}

TEST_F(AdBannerTest, ATapThatOpensNothingTellsTheUser)
{
    struct TapCase {
        const char* name;
        const char* landing; // null: the description's own web page
        bool opens;          // whether the application's browser opens it
        bool throughPanel;
        // Whether the banner itself raises the alert.
        bool told;
    };
    // The ftp and news rows have an opener that would succeed, so their alert can come only from
    // the address not being a web page.
    const TapCase cases[] = {
        {"opened", nullptr, true, false, false},
        // The application's opener tells of a web page it could not open, as for every link.
        {"the browser opened nothing", nullptr, false, false, false},
        {"no web page", "ftp://qx.pl/reklama", true, false, true},
        {"from the panel, opened", nullptr, true, true, false},
        {"from the panel, the browser opened nothing", nullptr, false, true, false},
        {"from the panel, no web page", "news://qx.pl/reklama", true, true, true},
    };
    int index = 0;
    for (const auto& c : cases) {
        QXAdManagerImpl::defaultAdManager()->reset();
        landingOpens = c.opens;
        // A new name in each round, tap0, tap1 and so on, keeps the descriptions apart.
        QJsonObject description = service.description(QStringLiteral("tap%1").arg(index++), 5, 10, 20, 5);
        if (!c.throughPanel)
            description.remove(QStringLiteral("prelanding"));
        if (c.landing)
            description.insert(QStringLiteral("landing"), QString::fromLatin1(c.landing));
        QXAdViewImpl* banner = readyBanner(QXAdView::kLocationBottom, description);
        advance(5.1);
        tap(banner);
        // With a panel the first tap only opens it; the landing is tried when the panel itself is
        // clicked.
        if (c.throughPanel) {
            ASSERT_TRUE(banner->prelandingViewCtrl()) << c.name;
            banner->prelandingViewCtrl()->prelandingClicked();
        }
        QStringList told;
        // Every visible alert is noted and then dismissed, so that none is left to be counted in
        // the next round.
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews()) {
            told << alert->message();
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        EXPECT_EQ(told, c.told ? QStringList{QStringLiteral("Nie udało się otworzyć strony reklamy.")} : QStringList()) << c.name;
        qxtest::drainEvents();
    }
}

TEST_F(AdBannerTest, ATransparentPointReachesTheViewBelow)
{
    QJsonObject description = service.description(QStringLiteral("clear"), 5, 10, 20, 5);
    // This picture is clear at its left end and red further on; the points tried below are x = 10
    // and x = 200.
    description = withPicture(description, QStringLiteral("banners"), QStringLiteral("portrait"),
                              service.imageURL(QStringLiteral("clear_p"), {Qt::red, 50, false, 40}));
    QXAdViewImpl* banner = readyBanner(QXAdView::kLocationBottom, description);
    advance(5.1);
    ASSERT_TRUE(banner->isShowed());
    ui::View* opaque = window->hitTestWithEvent(inWindow(banner, QPointF(200, 25)), nullptr);
    EXPECT_EQ(opaque, banner->imageView());
    ui::View* clear = window->hitTestWithEvent(inWindow(banner, QPointF(10, 25)), nullptr);
    // The touch must pass the picture, the banner and its container, and yet land on some view
    // beneath them.
    EXPECT_NE(clear, banner->imageView());
    EXPECT_NE(clear, banner);
    EXPECT_NE(clear, banner->adContainer());
    EXPECT_NE(clear, nullptr);
}

TEST_F(AdBannerTest, TheShownBannerIsDrawnInItsBand)
{
    QXAdViewImpl* bottom = readyBanner(QXAdView::kLocationBottom, service.description(QStringLiteral("paint"), 5, 10, 20, 5));
    advance(5.1);
    ASSERT_TRUE(bottom->isShowed());
    const QImage screen = ui::TestDriver::renderView(window.get());
    // The middle of the 50-point band; the second point lies 20 above its top edge, where no red
    // may show.
    const QPointF inside = inWindow(bottom, QPointF(160, 25));
    EXPECT_EQ(screen.pixelColor(inside.toPoint()), QColor(Qt::red));
    const QPointF above = inWindow(bottom, QPointF(160, -20));
    EXPECT_NE(screen.pixelColor(above.toPoint()), QColor(Qt::red));
}

TEST_F(AdBannerTest, TheTopBannerIsDrawnUnderTheScreensTopEdge)
{
    QXAdViewImpl* top = readyBanner(QXAdView::kLocationTop, service.description(QStringLiteral("painttop"), 5, 10, 20, 5));
    const QImage before = ui::TestDriver::renderView(window.get());
    // Converted while the banner is still parked out of sight, to be compared with the same point
    // once it has slid in.
    const QPointF inside = inWindow(top, QPointF(160, 25));
    advance(5.1);
    ASSERT_TRUE(top->isShowed());
    const QPointF shown = inWindow(top, QPointF(160, 25));
    const QImage after = ui::TestDriver::renderView(window.get());
    EXPECT_EQ(after.pixelColor(shown.toPoint()), QColor(Qt::red));
    // Reads the earlier picture at the place the banner takes later, so the red found there
    // afterwards is the banner's.
    EXPECT_NE(before.pixelColor(shown.toPoint()), QColor(Qt::red)) << "not drawn before it slid in";
    // The same point of the banner lies lower in the window after the slide: it came down from
    // above.
    EXPECT_LT(inside.y(), shown.y());
    EXPECT_NEAR(top->convertRectToView(top->bounds(), window.get()).top(), 44 + QXModuleMainView::kTopAdHeight, 0.5);
}

} // namespace
} // namespace ads_test
