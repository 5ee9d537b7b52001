#include "tests/app/AppDelegateTestSupport.h"

#include "protocol/QXClientDelegate.h"

#include <functional>

namespace app_test {
namespace {

using namespace std::chrono_literals;

// Counts the logins the client announces.
class LoginCounter : public QXClientDelegate {
public:
    int logins = 0;
    void clientDidLoginWithQXNumber(QXClient&, qint32) override { ++logins; }
};

class SignOutTest : public AppDelegateTest {
protected:
    void setServerAway(bool away)
    {
        server.setReachable(!away);
        balancer.setDropsConnections(away);
    }

    // Moves the clock a second at a time, each attempt of the client running its course first.
    void runClock(const std::shared_ptr<QXClient>& client, int seconds)
    {
        const auto settled = [&] { return !client->connecting() && (client->isLoggedIn() || !client->isConnected()); };
        for (int t = 0; t < seconds; ++t) {
            ASSERT_TRUE(qxtest::runUntil(settled));
            clock->advance(fnd::seconds(1));
        }
        ASSERT_TRUE(qxtest::runUntil(settled));
    }

    // Signs the account in and brings its screens up.
    void signInToTheScreens()
    {
        ASSERT_TRUE(signIn());
        if (const auto login = delegate->loginViewController()) {
            delegate->loginViewControllerDidLoginWithProfile(login.get(), profile());
            ASSERT_TRUE(qxtest::runUntil([&] { return !delegate->loginViewController(); }));
        }
    }

    // The signed-in session, having stood a while, is lost: the client waits to connect again.
    void loseTheSession(bool serverAway)
    {
        peer::IMSession* session = server.sessions().back();
        clock->advance(fnd::seconds(QXClient::kSessionSuccessInterval));
        setServerAway(serverAway);
        session->close();
        ASSERT_TRUE(qxtest::runUntil([&] { return !profile()->client()->isLoggedIn(); }));
    }

    bool loginScreenShown() const { return delegate->loginViewController() != nullptr; }
};

// The menu's "Wyloguj" ends the session whether the server is there or away: the login screen,
// the account no longer signed in, no connection of it left, no attempt after it even once the
// server is back, and no word of a failure; the account then signs in again as before.
TEST_F(SignOutTest, SigningOutEndsTheSessionWithTheServerThereOrAway)
{
    enum class Server { There, DroppedTheSession, AwayJustNow, AwayForLong };
    struct Case {
        const char* name;
        Server server;
    };
    const Case cases[] = {
        {"the server is there", Server::There},
        // Signed out while the client waits to connect again: a short session tells the server
        // the push state, and ends once it is told.
        {"the server dropped the session just now", Server::DroppedTheSession},
        // The sign-out tries to tell the server the push state, and does not wait for it.
        {"the server went away just now", Server::AwayJustNow},
        // Long enough for the client to say so and keep trying: the sign-out tries nothing.
        {"the server is away for long", Server::AwayForLong},
        {"the server is there again", Server::There},
    };
    launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInToTheScreens();
        ASSERT_FALSE(HasFatalFailure());
        const auto account = profile();
        const auto client = account->client();
        peer::IMSession* session = server.sessions().back();
        if (c.server != Server::There) {
            loseTheSession(c.server != Server::DroppedTheSession);
            ASSERT_FALSE(HasFatalFailure());
        }
        // The IM server away, its balancer there: an attempt asks the balancer once.
        if (c.server == Server::AwayJustNow)
            balancer.setDropsConnections(false);
        if (c.server == Server::AwayForLong) {
            runClock(client, 20);
            ASSERT_TRUE(client->isRetrying());
            ASSERT_EQ(alerts().size(), 1u);
        }

        // A short session tells the server the push state when it may be there and is not
        // told by the session itself: one attempt.
        const bool shortSession = c.server == Server::DroppedTheSession || c.server == Server::AwayJustNow;
        const auto sessions = server.sessions().size() + (c.server == Server::DroppedTheSession ? 1 : 0);
        const auto requests = balancer.requests().size() + (shortSession ? 1 : 0);
        account->logoutAndUpdatePNState();
        // Nothing the sign-out waits for is on the clock: its spinner is drawn, and it ends.
        ASSERT_TRUE(qxtest::runUntil([&] { return loginScreenShown(); }));
        EXPECT_FALSE(account->isAuthorized());
        EXPECT_FALSE(account->isLogged());
        EXPECT_EQ(delegate->spinnerView(), nullptr);
        ASSERT_TRUE(qxtest::runUntil(
            [&] { return balancer.requests().size() >= requests && server.sessions().size() >= sessions; }));
        if (c.server == Server::There || c.server == Server::DroppedTheSession) {
            peer::IMSession* last = server.sessions().back();
            EXPECT_EQ(last != session, c.server == Server::DroppedTheSession) << "a short session";
            ASSERT_TRUE(qxtest::runUntil([&] { return !last->isOpen(); })) << "the connection stays open";
            EXPECT_EQ(last->received().back().type, 56u);
        }

        // Minutes later, the server there: nothing signs the account in or says a word.
        setServerAway(false);
        runClock(client, 180);
        EXPECT_EQ(server.sessions().size(), sessions);
        EXPECT_EQ(balancer.requests().size(), requests);
        EXPECT_FALSE(client->isConnected());
        EXPECT_FALSE(account->isAuthorized());
        EXPECT_TRUE(alertMessages().isEmpty()) << alertMessages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_NE(delegate->loginViewController(), nullptr);
    }
}

// "Wyloguj" while the client is on its way back after a loss: the login screen comes within a
// second, no attempt starts after the choice, and a login still on its way (held by a slow
// server well past any wait) is answered with the sign-out, never announced: no observer hears
// it, the profile stays signed out, the server keeps no connection of the account, a later
// activation of the window signs nothing in, and a restart on the same stores starts at the
// login screen.
TEST_F(SignOutTest, ASignOutDuringAReturnLeavesNothingSignedIn)
{
    struct Case {
        const char* name;
        // Brings the client to the moment of the choice, the session lost just before.
        std::function<void()> bringAbout;
        // The logins the server holds after the choice (the short session's, and one sent before).
        std::size_t heldLogins;
    };
    const Case cases[] = {
        // The client went back by itself; its login is sent and the slow server holds the answer.
        {"its login is on its way",
         [this] {
             loseTheSession(false);
             server.holdVerdicts();
             clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval));
             ASSERT_TRUE(qxtest::runUntil([&] { return server.heldVerdictsCount() == 1; }));
         },
         2},
        // The short session of the sign-out is answered only long after the choice.
        {"the short session's login comes late",
         [this] {
             loseTheSession(false);
             server.holdVerdicts();
         },
         1},
        // Logged in again a moment before the choice.
        {"it came back just now",
         [this] {
             loseTheSession(false);
             clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval));
             ASSERT_TRUE(qxtest::runUntil([&] { return profile()->isLogged() && !profile()->accessToken().isEmpty(); }));
         },
         0},
        // Between the quick attempts, before the outage is told: the server is evidently away.
        {"an attempt to come back failed",
         [this] {
             loseTheSession(true);
             // The IM server away, its balancer there: an attempt asks the balancer once.
             balancer.setDropsConnections(false);
             const auto requests = balancer.requests().size();
             clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval));
             ASSERT_TRUE(qxtest::runUntil(
                 [&] { return balancer.requests().size() > requests && !profile()->client()->connecting(); }));
             ASSERT_TRUE(alerts().empty());
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch();
        signInToTheScreens();
        ASSERT_FALSE(HasFatalFailure());
        const auto account = profile();
        const auto client = account->client();
        c.bringAbout();
        ASSERT_FALSE(HasFatalFailure());
        const auto logins = std::make_shared<LoginCounter>();
        client->addDelegate(logins);

        // The sign-out's short session is the one attempt after the choice, made when a login
        // may still reach the server.
        const auto requests = balancer.requests().size() + (c.heldLogins ? 1 : 0);
        account->logoutAndUpdatePNState();
        clock->advance(fnd::seconds(1));
        ASSERT_TRUE(qxtest::runUntil([&] { return loginScreenShown(); }));
        EXPECT_EQ(delegate->spinnerView(), nullptr);
        EXPECT_FALSE(account->isAuthorized());
        ASSERT_TRUE(qxtest::runUntil([&] { return server.heldVerdictsCount() == c.heldLogins; }));

        // Long past any wait, the logins on their way are answered.
        runClock(client, 10);
        EXPECT_EQ(balancer.requests().size(), requests) << "an attempt after the choice";
        if (c.heldLogins) {
            peer::IMSession* last = server.sessions().back();
            ASSERT_TRUE(last->isOpen());
            server.releaseHeldVerdicts();
            ASSERT_TRUE(qxtest::runUntil([&] { return !last->isOpen(); })) << "the connection stays open";
            EXPECT_EQ(last->received().back().type, 56u);
        }
        setServerAway(false);
        ASSERT_TRUE(qxtest::runUntil([&] { return server.openSessionsOf(kNumber).empty(); }));
        EXPECT_EQ(logins->logins, 0);
        EXPECT_FALSE(account->isAuthorized());
        EXPECT_FALSE(account->isLogged());

        // The window activated again, minutes later: nothing signs the account in.
        const auto sessions = server.sessions().size();
        ui::Application::sharedApplication().resignActive();
        ui::Application::sharedApplication().becomeActive();
        runClock(client, 180);
        EXPECT_EQ(server.sessions().size(), sessions);
        EXPECT_EQ(balancer.requests().size(), requests);
        EXPECT_FALSE(account->isAuthorized());
        EXPECT_TRUE(loginScreenShown());
        EXPECT_TRUE(alertMessages().isEmpty()) << alertMessages().join(QStringLiteral(" | ")).toStdString();

        // What the stores keep: the next start is at the login screen.
        client->removeDelegate(logins.get());
        quit();
        launch();
        EXPECT_FALSE(profile()->isAuthorized());
        EXPECT_TRUE(loginScreenShown());
        quit();
    }
}

} // namespace
} // namespace app_test
