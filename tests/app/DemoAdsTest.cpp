#include "tests/app/DemoTestSupport.h"

#include "modules/ads/QXBigAdBannerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/peer/AdService.h"
#include "tests/peer/DemoAds.h"
#include "tests/peer/PublicDirectoryService.h"
#include "tests/support/ClockedWait.h"

#include <utility>

namespace app_test {
namespace {

using DemoAdsTest = DemoSignedInTest;

TEST_F(DemoAdsTest, TheLoginAdShowsOnceAndTheContactListBannerCycles)
{
    peer::AdService& ads = demo->ads().service();
    // The profile has its public-directory data from the demo's directory, so it asks at once.
    ASSERT_TRUE(qxtest::runUntil([&] { return ads.queries(peer::AdService::kLogin).size() == 1; }));
    const QUrlQuery query = ads.queries(peer::AdService::kLogin).front();
    EXPECT_EQ(query.queryItemValue(QStringLiteral("qxid")), demo->settings().number);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("platform")), QStringLiteral("iOS"));
    const auto adScreen = [&]() -> QXBigAdBannerViewController* {
        for (auto controller = delegate->rootViewController(); controller; controller = controller->presentedViewController())
            if (auto* screen = dynamic_cast<QXBigAdBannerViewController*>(controller.get()))
                return screen;
        return nullptr;
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return adScreen() != nullptr; })) << "the login ad is presented";
    ASSERT_TRUE(qxtest::runUntil([&] { return ads.hits() == 1; }));
    EXPECT_FALSE(profile()->shouldLoadBigAd()) << "shown today";
    // Closed the way a user closes it: a tap that has to find its way through every window.
    ui::Button* close = adScreen()->closeButton();
    ASSERT_NE(close, nullptr);
    ui::TestDriver::waitUntilAtRest(close);
    const QPointF centre = ui::TestDriver::screenPoint(close, close->bounds().center());
    ui::Window* window = ui::Screen::mainScreen().windowForTouchAtPoint(centre);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->hitTestWithEvent(window->convertPointFromScreen(centre), nullptr), close)
        << ui::TestDriver::dumpViewTree(window).toStdString();
    ui::TestDriver::tap(close);
    ASSERT_TRUE(qxtest::runUntil([&] { return adScreen() == nullptr; }));

    // The contact list's banner: asked for, its pictures fetched, then in after 5 s.
    ASSERT_TRUE(qxtest::runUntil([&] { return ads.queries(peer::AdService::kContacts).size() == 1; }));
    // The pictures come over the loopback link at the machine's pace; the 5 s run on the clock.
    const bool shown = qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] { return ads.hits() >= 2; });
    EXPECT_TRUE(shown) << "the banner slid in and counted its display";
    EXPECT_EQ(ads.queries(peer::AdService::kLogin).size(), 1);
}

// Signing out drops the day's ad descriptions and the login ad's showing with the rest of the
// account's public-directory data: the next sign-in asks for both again, and the banner shows.
TEST_F(DemoAdsTest, SigningOutAndInAgainBringsTheContactListBannerAnew)
{
    peer::AdService& ads = demo->ads().service();
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_TRUE(qxtest::runUntil([&] { return ads.queries(peer::AdService::kContacts).size() == 1; }));

    const auto account = profile();
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());

    EXPECT_TRUE(qxtest::runUntil([&] { return ads.queries(peer::AdService::kContacts).size() == 2; }));
    EXPECT_TRUE(qxtest::runUntil([&] { return ads.queries(peer::AdService::kLogin).size() == 2; }));
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    EXPECT_FALSE(account->shouldLoadBigAd()) << "shown again, and noted for the day";

    // The banner of the list kept through the sign-out slides in again and counts its display.
    // Each login ad counted its display; the banner waits for the clock.
    ASSERT_TRUE(qxtest::runUntil([&] { return ads.hits() == 2; }));
    EXPECT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] { return ads.hits() >= 3; }))
        << "the banner came back";
}

using DemoLoginAdTest = DemoTest;

// The own public-directory data cannot be had (the directory fails, or answers that it has
// nothing): the login ad is asked for and shown all the same, at each sign-in.
TEST_F(DemoLoginAdTest, AFailedDirectoryLookupStillBringsTheLoginAd)
{
    peer::AdService& ads = demo->ads().service();
    const struct {
        const char* name;
        peer::PublicDirectoryService::Fault fault;
    } cases[] = {
        {"the directory fails", peer::PublicDirectoryService::Fault::ServerError},
        {"the directory answers with a failure", peer::PublicDirectoryService::Fault::FailureStatus},
    };
    int signIns = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        demo->directory().setFault(c.fault, 100);
        if (signIns++ == 0)
            ASSERT_NO_FATAL_FAILURE(signIn());
        else
            ASSERT_NO_FATAL_FAILURE(signOutAndIn());
        ASSERT_TRUE(qxtest::runUntil([&] { return !demo->directory().requests().isEmpty(); }));
        EXPECT_TRUE(qxtest::runUntil([&] { return ads.queries(peer::AdService::kLogin).size() == signIns; }))
            << "no login ad asked for";
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        EXPECT_FALSE(profile()->hasPublicDirectoryData());
    }
}

// The own directory lookup that the login ad waits for is still on its way when the user signs
// out. Whether it then succeeds or fails, its answer changes nothing: no login ad is asked for or
// shown over the login screen, and the signed-out profile keeps neither the directory's data nor
// a date of the ad.
TEST_F(DemoLoginAdTest, ADirectoryAnswerAfterTheSignOutChangesNothing)
{
    peer::AdService& ads = demo->ads().service();
    peer::PublicDirectoryService& directory = demo->directory();
    const struct {
        const char* name;
        bool fails;
    } cases[] = {
        {"the lookup succeeds afterwards", false},
        {"the lookup fails afterwards", true},
    };
    bool signedIn = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        directory.setFault(peer::PublicDirectoryService::Fault::Stalled);
        if (!std::exchange(signedIn, true))
            ASSERT_NO_FATAL_FAILURE(signIn());
        else
            ASSERT_NO_FATAL_FAILURE(signInAgain());
        ASSERT_TRUE(qxtest::runUntil([&] { return directory.fixture().stalledAnswers() == 1; }));
        const auto account = profile();
        const auto adsAsked = ads.queries(peer::AdService::kLogin).size();

        account->logoutAndUpdatePNState();
        ASSERT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() != nullptr && !account->isLogged(); }));
        if (c.fails)
            directory.fixture().dropConnections();
        else
            directory.fixture().releaseStalled();
        ASSERT_TRUE(qxtest::runUntil([&] { return directory.fixture().stalledAnswers() == 0; }));
        // Whatever the answer could set off would be under way by now.
        qxtest::runUntil([] { return false; }, std::chrono::milliseconds(300));

        EXPECT_EQ(ads.queries(peer::AdService::kLogin).size(), adsAsked);
        EXPECT_EQ(presentedOverRoot<QXBigAdBannerViewController>(), nullptr);
        EXPECT_NE(delegate->loginViewController(), nullptr);
        EXPECT_TRUE(account->model()->attributeValueForName(QStringLiteral("bigAdDisplayedDate")).isNull());
        EXPECT_FALSE(account->hasPublicDirectoryData());
    }
}

} // namespace
} // namespace app_test
