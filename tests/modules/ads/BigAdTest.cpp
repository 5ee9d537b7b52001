/*
 * Takes the login ad from request to closing against the test's ad service. The loader fetches a
 * description and its pictures, the screen lays them out and reports display, tap and close, and
 * the profile decides when an ad is due again. loaded() puts the service's answer in place, asks,
 * and waits for the loader's first event, so most tests start from an ended load. Two recording
 * delegates keep events as ordered lists, which the tests compare with the service's own counts of
 * queries, hits and clicks.
 */
#include "tests/modules/ads/AdsTestSupport.h"

#include "modules/ads/QXBigAd.h"
#include "modules/ads/QXBigAdBannerViewController.h"

#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "accounts/QXProfileDelegate.h"
#include "accounts/QXProfileModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <functional>

namespace ads_test {
namespace {

// Keeps the loader's events in the order they come. A list that is no longer empty is also what
// loaded() waits for, so it has to be empty before a load starts.
class RecordingBigAdDelegate : public QXBigAdDelegate {
public:
    void bigAdDidDisplay(QXBigAdLoader&) override { events << QStringLiteral("displayed"); }
    void bigAdFinishedLoading(QXBigAdLoader&) override { events << QStringLiteral("finished"); }
    void bigAdFailedToLoad(QXBigAdLoader&) override { events << QStringLiteral("failed"); }
    QStringList events;
};

// Separate from the loader's recorder, so that a test can compare the screen's whole list without
// the events of the load in it.
class RecordingScreenDelegate : public QXBigAdBannerViewControllerDelegate {
public:
    void bigAdPrelandingViewControllerShouldDismiss(QXBigAdBannerViewController*) override { events << QStringLiteral("dismiss"); }
    void bigAdPrelandingViewControllerDidOpenAd(QXBigAdBannerViewController*) override { events << QStringLiteral("opened"); }
    QStringList events;
};

// The application delegate as far as the profile's login ad goes.
class RecordingApplication : public QXContextApplication, public QXProfileDelegate {
public:
    void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>&) override {}
    // Holds the ad through an untyped pointer, which also keeps it alive. A test that wants it
    // back has to cast to QXBigAdLoader, the type the profile holds.
    void showBigAd(const std::shared_ptr<void>& bigAd) override { shown << bigAd; }
    QList<std::shared_ptr<void>> shown;
};

class BigAdTest : public AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        // The device is shared by the whole process and the screen's answers depend on how it is
        // held, so the orientation is set before each test and put back after it.
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        // These two values go into the ad's query; the first test expects exactly 2 and 30 there.
        profile->model()->setAttributeValueForName(QStringLiteral("2"), QStringLiteral("gender"));
        profile->model()->setAttributeValueForName(QStringLiteral("30"), QStringLiteral("age"));
    }
    void TearDown() override
    {
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        AdsTest::TearDown();
    }
    // The login description: a tall portrait picture and a landscape one 2 points narrow.
    QJsonObject loginDescription(const QString& landing)
    {
        QJsonObject description = service.description(QStringLiteral("login"), 0, 10, 0, 1);
        // QJsonObject::insert replaces a value already under its key, so these pictures stand
        // whatever the service's basic description holds.
        description.insert(QStringLiteral("banners"),
                           QJsonObject{{QStringLiteral("portrait"), service.imageURL(QStringLiteral("login_p"), {Qt::red, 700})},
                                       {QStringLiteral("landscape"),
                                        service.imageURL(QStringLiteral("login_l"), {Qt::green, 280, true})}});
        description.insert(QStringLiteral("landing"), landing);
        return description;
    }
    // The answer has to be set before the loader asks. Any event ends the wait, a failure as well,
    // so a test that needs the load to have succeeded must check for "finished" itself.
    std::shared_ptr<QXBigAd> loaded(const QString& landing)
    {
        service.setDescription(peer::AdService::kLogin, loginDescription(landing));
        auto ad = std::make_shared<QXBigAd>(context, recorder);
        ad->getDataForProfile(*profile);
        // EXPECT and not ASSERT, because googletest's fatal assertions can only stand in functions
        // that return void.
        EXPECT_TRUE(qxtest::runUntil([&] { return !recorder->events.isEmpty(); }));
        return ad;
    }
    std::shared_ptr<RecordingBigAdDelegate> recorder = std::make_shared<RecordingBigAdDelegate>();
    std::shared_ptr<RecordingScreenDelegate> screenEvents = std::make_shared<RecordingScreenDelegate>();
};

TEST_F(BigAdTest, TheAdIsAskedForThePersonAndLoadsThePicturesOfTheRightWidth)
{
    const auto ad = loaded(service.fixture().url(QStringLiteral("/landing/login")).toString());
    EXPECT_EQ(recorder->events, QStringList{QStringLiteral("finished")});
    ASSERT_EQ(service.queries(peer::AdService::kLogin).size(), 1);
    const QUrlQuery query = service.queries(peer::AdService::kLogin).front();
    // The screen's size is sent as text with six decimals, 320 by 480, and gender and age are
    // those given to the profile in SetUp.
    const QList<std::pair<QString, QString>> expected{{QStringLiteral("platform"), QStringLiteral("iOS")},
                                                      {QStringLiteral("version"), kVersion},
                                                      {QStringLiteral("sizex"), QStringLiteral("320.000000")},
                                                      {QStringLiteral("sizey"), QStringLiteral("480.000000")},
                                                      {QStringLiteral("qxid"), QStringLiteral("1000")},
                                                      {QStringLiteral("gender"), QStringLiteral("2")},
                                                      {QStringLiteral("age"), QStringLiteral("30")}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(query.queryItemValue(key), value) << key.toStdString();
    // Each picture is asked for by the width the screen has in its orientation, 320 upright and
    // 480 on its side, with 0 for the height.
    EXPECT_TRUE(service.pictureParams().contains(QStringLiteral("fs=320x0")));
    EXPECT_TRUE(service.pictureParams().contains(QStringLiteral("fs=480x0")));
    // Both pictures were asked for, yet only the portrait one is kept. The landscape one arrives 2
    // points short of its width and counts as no picture, which does not keep the load from
    // finishing.
    EXPECT_FALSE(ad->portraitBanner().isNull());
    EXPECT_TRUE(ad->landscapeBanner().isNull()) << "2 points narrow";
}

TEST_F(BigAdTest, TheScreenShowsOnlyWhatTheDeviceCanShow)
{
    const auto ad = loaded(service.fixture().url(QStringLiteral("/landing/login")).toString());
    auto screen = std::make_shared<QXBigAdBannerViewController>(ad);
    EXPECT_TRUE(screen->isEnabledContentForCurrentOrientation());
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft))
        << "no landscape picture";
    // Upside down is refused although the portrait picture is there and would fit.
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
    // Only the first of these lacks a picture. Lying flat or upside down the device is refused
    // too, with the portrait picture loaded. The loop leaves the device upside down, which
    // TearDown puts right.
    for (const auto orientation : {ui::DeviceOrientation::LandscapeLeft, ui::DeviceOrientation::FaceUp,
                                   ui::DeviceOrientation::FaceDown, ui::DeviceOrientation::PortraitUpsideDown}) {
        ui::Device::currentDevice().setOrientation(orientation);
        EXPECT_FALSE(screen->isEnabledContentForCurrentOrientation()) << int(orientation);
    }
}

TEST_F(BigAdTest, TheScreenScrollsATallPictureCountsAndOpensTheLanding)
{
    const QUrl landing = service.fixture().url(QStringLiteral("/landing/login"));
    const auto ad = loaded(landing.toString());
    auto screen = std::make_shared<QXBigAdBannerViewController>(ad);
    screen->setDelegate(screenEvents);
    // Called for its effect: the views and frames checked below are there once the view has been
    // asked for.
    screen->view();
    ASSERT_TRUE(screen->contentView());
    // The bar takes the top 40 of the 480 points and leaves 440 for the content. A picture 700
    // high therefore has 260 points to scroll.
    EXPECT_EQ(screen->contentView()->frame(), QRectF(0, 40, 320, 440));
    EXPECT_EQ(screen->contentView()->contentSize().height(), 700) << "the tall picture scrolls";
    EXPECT_FALSE(screen->portraitImageView()->isHidden());
    EXPECT_TRUE(screen->landscapeImageView()->isHidden());
    EXPECT_EQ(screen->navigationBar()->frame().height(), 40);
    EXPECT_EQ(screen->closeButton()->titleForState(ui::ControlStateFlag::Normal), QStringLiteral("Zamknij"));

    // No window shows the screen here, so the test calls this itself. The count travels to the
    // service over the event loop and has to be waited for.
    screen->viewDidAppear(false);
    EXPECT_TRUE(qxtest::runUntil([&] { return service.hits() == 1; }));
    // Looked up and not compared as a whole list, since "finished" from the load is already in it.
    EXPECT_TRUE(recorder->events.contains(QStringLiteral("displayed")));
    screen->prelandingPressed();
    EXPECT_TRUE(qxtest::runUntil([&] { return service.clicks() == 1; }));
    EXPECT_EQ(landings, QList<QUrl>{landing});
    // Compared before the screen is closed, so the list shows that a tap alone does not ask for
    // the dismissal.
    EXPECT_EQ(screenEvents->events, QStringList{QStringLiteral("opened")});
    screen->closePressed();
    EXPECT_EQ(screenEvents->events.last(), QStringLiteral("dismiss"));
}

// The user signs out (or the context changes) as the ad's display or click is being counted: the
// loader is reset and let go with its screen before the count has reached the server. What the
// count counts has happened, so it still reaches the server, once; nothing else of the ad goes on.
TEST_F(BigAdTest, ACountSentAsTheLoaderIsResetStillReachesTheServerOnce)
{
    const struct {
        const char* name;
        std::function<void(QXBigAdBannerViewController&)> action;
        // A pointer to the service's getter, so that one loop can read the hits for one case and
        // the clicks for the other.
        int (peer::AdService::*count)() const;
    } cases[] = {
        {"the display", [](QXBigAdBannerViewController& screen) { screen.viewDidAppear(false); }, &peer::AdService::hits},
        {"a tap on the picture", [](QXBigAdBannerViewController& screen) { screen.prelandingPressed(); }, &peer::AdService::clicks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ad = loaded(service.fixture().url(QStringLiteral("/landing/login")).toString());
        auto screen = std::make_shared<QXBigAdBannerViewController>(ad);
        screen->view();
        // The service lives through both rounds, so a round measures the growth of its count and
        // not the count itself.
        const int before = (service.*c.count)();
        c.action(*screen);
        // The event loop does not run between the action and these three calls. That is what lets
        // the reset come before the count is delivered.
        ad->reset();
        screen.reset();
        ad.reset();
        EXPECT_TRUE(qxtest::runUntil([&] { return (service.*c.count)() == before + 1; }));
        // runUntil returns at the first match, so a second count could still be on its way.
        // Draining the events gives it the chance to arrive before the number is checked again.
        qxtest::drainEvents();
        EXPECT_EQ((service.*c.count)(), before + 1);
        // Without this the next round's loaded() would find the old "finished" and return before
        // its own pictures are in.
        recorder->events.clear();
    }
}

// The bar's "Zamknij" is the text button of the other bars: their font and colours, as far
// from the bar's right edge and from its divider as they keep theirs.
TEST_F(BigAdTest, TheCloseButtonIsTheOtherBarsButtonWithTheirMargins)
{
    const auto ad = loaded(service.fixture().url(QStringLiteral("/landing/login")).toString());
    auto screen = std::make_shared<QXBigAdBannerViewController>(ad);
    screen->view();
    QXCustomNavigationBar* bar = screen->navigationBar();
    // The frames compared below are only settled once the bar has been laid out.
    bar->layoutIfNeeded();
    ui::Button* close = screen->closeButton();
    // Made with the same title, or the widths could not be compared. The function returns a bare
    // pointer, which the test owns and frees.
    const std::unique_ptr<ui::Button> other(qxBarButtonWithTitleAndCrook(QStringLiteral("Zamknij"), 1));
    EXPECT_EQ(close->titleLabel()->font(), other->titleLabel()->font());
    EXPECT_EQ(close->titleColorForState(ui::ControlStateFlag::Normal), other->titleColorForState(ui::ControlStateFlag::Normal));
    EXPECT_EQ(close->frame().width(), other->frame().width());
    EXPECT_EQ(bar->bounds().width() - close->frame().right(), kQXBarButtonGap) << "off the bar's edge";
    qreal divider = -1;
    // The divider is recognised by its width of 1. Of those ending at or before the button's left
    // edge the rightmost is taken, as the bar may hold others further left.
    for (ui::View* view : bar->subviews())
        if (view->frame().width() == 1 && view->frame().right() <= close->frame().left())
            divider = std::max(divider, view->frame().right());
    EXPECT_EQ(close->frame().left() - divider, kQXBarButtonGap) << "off its divider";
}

TEST_F(BigAdTest, ATopUpLinkFillsTheChatAfterTheScreenIsGone)
{
    // The message is percent-encoded UTF-8: %C5%82 is one letter, ł, and %20 a space, so the chat
    // gets "Doładuj konto".
    const auto ad = loaded(QStringLiteral("qxadv:/topup?uid=54321&message=Do%C5%82aduj%20konto"));
    auto screen = std::make_shared<QXBigAdBannerViewController>(ad);
    screen->setDelegate(screenEvents);
    screen->view();
    screen->prelandingPressed();
    EXPECT_TRUE(landings.isEmpty());
    EXPECT_TRUE(chats.isEmpty()) << "not while the ad is on screen";
    // The tap only keeps the number and the text. They are handed to the chat here, when the
    // screen has gone.
    screen->viewDidDisappear(false);
    EXPECT_EQ(chats, QStringList{QStringLiteral("54321 Doładuj konto")}) << "in the field, not sent";
}

TEST_F(BigAdTest, FailuresAreReportedAndADescriptionWithoutPortraitFinishesLater)
{
    // The description set next is a good one, so the failure comes from the service's script
    // alone.
    service.setScript(peer::AdService::kLogin, peer::AdService::Script::ServerError);
    service.setDescription(peer::AdService::kLogin, loginDescription(QStringLiteral("https://example.org")));
    auto ad = std::make_shared<QXBigAd>(context, recorder);
    ad->getDataForProfile(*profile);
    ASSERT_TRUE(qxtest::runUntil([&] { return !recorder->events.isEmpty(); }));
    EXPECT_EQ(recorder->events, QStringList{QStringLiteral("failed")});

    // The same loader is used again. Its old "failed" has to go, or the wait for two events would
    // be half met already.
    recorder->events.clear();
    QJsonObject landscapeOnly = loginDescription(QStringLiteral("https://example.org"));
    landscapeOnly.insert(QStringLiteral("banners"),
                         QJsonObject{{QStringLiteral("landscape"), service.imageURL(QStringLiteral("wide"), {Qt::green, 280})}});
    service.setScript(peer::AdService::kLogin, peer::AdService::Script::Valid);
    service.setDescription(peer::AdService::kLogin, landscapeOnly);
    ad->getDataForProfile(*profile);
    // Two events come from one load: "failed" since there is no portrait picture, then "finished"
    // when the landscape one is in. Waiting for the first alone would miss the second.
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->events.size() >= 2; }));
    EXPECT_EQ(recorder->events, (QStringList{QStringLiteral("failed"), QStringLiteral("finished")}));
    EXPECT_FALSE(ad->landscapeBanner().isNull());
}

TEST_F(BigAdTest, TheProfileAsksOnceACalendarDayAfterItsToken)
{
    auto application = std::make_shared<RecordingApplication>();
    // The application is set for the whole process, so the end of the test takes it away again.
    QXContextMutable::setApplication(application);
    service.setDescription(peer::AdService::kLogin, loginDescription(QStringLiteral("https://example.org")));
    EXPECT_TRUE(profile->shouldLoadBigAd()) << "never shown";

    // With its public-directory data the profile asks at once (without it, it waits for it:
    // DemoLoginAdTest).
    const auto client = profile->client();
    ASSERT_TRUE(client);
    profile->model()->setAttributeValueForName(QStringLiteral("Kraków"), QStringLiteral("city"));
    profile->clientDidReceiveAccessToken(*client, QStringLiteral("token"));
    const auto loader = profile->bigAd();
    ASSERT_TRUE(loader);
    EXPECT_FALSE(profile->isWaitingToLoadBigAd());
    ASSERT_TRUE(qxtest::runUntil([&] { return !application->shown.isEmpty(); }));
    // The application gets the very loader the profile holds, not a copy or a second one.
    EXPECT_EQ(std::static_pointer_cast<QXBigAdLoader>(application->shown.front()), loader);
    EXPECT_EQ(service.queries(peer::AdService::kLogin).size(), 1);

    // The connection is lost and the client signs itself in again: its token is no sign-in of
    // the user's, and asks for no ad (the one shown has not been noted as shown yet).
    profile->clientDidDisconnect(*client);
    profile->clientDidReceiveAccessToken(*client, QStringLiteral("token again"));
    EXPECT_EQ(profile->bigAd(), loader) << "made once";
    EXPECT_FALSE(profile->isWaitingToLoadBigAd());
    // The condition is never true, so this just lets 300 ms of events pass, time for an unwanted
    // query to show. The result is left unread on purpose.
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(service.queries(peer::AdService::kLogin).size(), 1);
    EXPECT_EQ(application->shown.size(), 1);

    struct Case {
        QTime shown;
        QDateTime now;
        bool due;
    };
    // The calendar day decides, not the hours passed. Shown at 23:55, an ad is due again ten
    // minutes later, past midnight. Shown at 8:00, it is not due at 23:30 the same day, but is at
    // 7:00 the next, after only 23 hours.
    const QList<Case> cases{
        {QTime(23, 55), QDateTime(QDate(2026, 3, 5), QTime(0, 5)), true},
        {QTime(8, 0), QDateTime(QDate(2026, 3, 4), QTime(23, 30)), false},
        {QTime(8, 0), QDateTime(QDate(2026, 3, 5), QTime(7, 0)), true},
    };
    for (const Case& c : cases) {
        clock->setNow(QDateTime(QDate(2026, 3, 4), c.shown));
        // Notes the display at the clock's present time, so the clock is set to the showing before
        // this call and to the moment of asking after it.
        profile->bigAdDidDisplay(*loader);
        clock->setNow(c.now);
        EXPECT_EQ(profile->shouldLoadBigAd(), c.due) << c.shown.toString().toStdString();
    }
    QXContextMutable::setApplication({});
}

} // namespace
} // namespace ads_test
