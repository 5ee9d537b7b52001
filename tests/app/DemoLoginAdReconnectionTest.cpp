// The full-screen login ad belongs to a sign-in the user made. The user signed in and went on to a
// chat; the connection is then lost and the client signs itself in again: no login ad comes over
// the chat, neither one asked for anew (the first sign-in's ad had failed) nor the first
// sign-in's own, still waiting for the directory data it is asked with. The user's next sign-in
// brings it again.
#include "tests/app/DemoChatScreenSupport.h"

#include "modules/ads/QXBigAdBannerViewController.h"
#include "platform/ui/TestDriver.h"
#include "tests/peer/AdService.h"
#include "tests/peer/DemoAds.h"
#include "tests/peer/PublicDirectoryService.h"
#include "tests/support/ClockedWait.h"

namespace app_test {
namespace {

class DemoLoginAdReconnectionTest : public DemoChatScreenTest {
protected:
    // The connection lost under the open chat, and the client signed in again by itself, with a
    // new access token.
    void reconnect()
    {
        const std::int32_t own = demo->settings().number.toInt();
        const auto sessions = demo->imServer().openSessionsOf(own);
        ASSERT_EQ(sessions.size(), 1u) << signInProgress();
        sessions.front()->close();
        ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(1), [&] {
            const auto now = demo->imServer().openSessionsOf(own);
            return now.size() == 1 && now.front() != sessions.front() && signedInWithToken();
        })) << signInProgress();
    }
    // The chat with Echo open in the window, as the user has it.
    void openTheChat()
    {
        ASSERT_NO_FATAL_FAILURE(showWindow());
        ASSERT_TRUE(openChatWith(peer::DemoServer::kEchoNumber));
    }
    // Ten seconds of the clock after the reconnection: nothing covers the chat.
    void expectTheChatStaysUncovered(qsizetype loginAdsAsked)
    {
        peer::AdService& ads = demo->ads().service();
        const bool covered = stepUntil(10, [&] {
            return presentedOverRoot<QXBigAdBannerViewController>() != nullptr
                   || ads.queries(peer::AdService::kLogin).size() != loginAdsAsked;
        });
        EXPECT_FALSE(covered) << "the login ad came after the reconnection";
        EXPECT_EQ(ads.queries(peer::AdService::kLogin).size(), loginAdsAsked);
        EXPECT_EQ(presentedOverRoot<QXBigAdBannerViewController>(), nullptr);
        EXPECT_TRUE(chatScreen()) << "the chat is no longer on top";
    }
};

// The ad of the user's sign-in failed to load; after the reconnection the service would answer,
// but the client's own sign-in asks for no ad.
TEST_F(DemoLoginAdReconnectionTest, NoLoginAdIsAskedForWhenTheClientSignsItselfInAgain)
{
    peer::AdService& ads = demo->ads().service();
    ads.setScript(peer::AdService::kLogin, peer::AdService::Script::ServerError);
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(qxtest::runUntil([&] { return ads.queries(peer::AdService::kLogin).size() == 1; }));
    ASSERT_TRUE(stepUntil(2, [&] { return !profile()->isWaitingToLoadBigAd(); }));
    ads.setScript(peer::AdService::kLogin, peer::AdService::Script::Valid);
    ASSERT_NO_FATAL_FAILURE(openTheChat());

    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE(outage);
        ASSERT_NO_FATAL_FAILURE(reconnect());
        expectTheChatStaysUncovered(1);
    }

    // The user signs out and in: that sign-in is the user's, and its ad comes.
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    EXPECT_EQ(ads.queries(peer::AdService::kLogin).size(), 2);
}

// The ad of the user's sign-in waits for the directory data it is asked with; the lookup is
// held until after the reconnection. Its answer then brings no ad over the chat: that sign-in's
// session is gone.
TEST_F(DemoLoginAdReconnectionTest, TheFirstSignInsAdDoesNotComeAfterTheReconnection)
{
    peer::PublicDirectoryService& directory = demo->directory();
    directory.setFault(peer::PublicDirectoryService::Fault::Stalled);
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(qxtest::runUntil([&] { return directory.fixture().stalledAnswers() == 1; }));
    ASSERT_TRUE(profile()->isWaitingToLoadBigAd());
    ASSERT_NO_FATAL_FAILURE(openTheChat());

    ASSERT_NO_FATAL_FAILURE(reconnect());
    directory.fixture().releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return directory.fixture().stalledAnswers() == 0; }));
    ASSERT_TRUE(qxtest::runUntil([&] { return profile()->hasPublicDirectoryData(); }));
    expectTheChatStaysUncovered(0);
}

} // namespace
} // namespace app_test
