#include "tests/app/AppDelegateTestSupport.h"

namespace app_test {
namespace {

using namespace std::chrono_literals;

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
        int wait; // seconds of the clock the sign-out may take
    };
    const int notice = static_cast<int>(QXAppDelegate::kSignOutNoticeTimeout);
    const Case cases[] = {
        {"the server is there", Server::There, 0},
        // Signed out while the client waits to connect again: a short session tells the server
        // the push state, and ends once it is told.
        {"the server dropped the session just now", Server::DroppedTheSession, 0},
        // The sign-out tries to tell the server the push state, and waits a little for it.
        {"the server went away just now", Server::AwayJustNow, notice},
        // Long enough for the client to say so and keep trying: the sign-out tries nothing.
        {"the server is away for long", Server::AwayForLong, 0},
        {"the server is there again", Server::There, 0},
    };
    launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(signIn());
        if (const auto login = delegate->loginViewController()) {
            delegate->loginViewControllerDidLoginWithProfile(login.get(), profile());
            ASSERT_TRUE(qxtest::runUntil([&] { return !delegate->loginViewController(); }));
        }
        const auto account = profile();
        const auto client = account->client();
        peer::IMSession* session = server.sessions().back();
        if (c.server != Server::There) {
            clock->advance(fnd::seconds(QXClient::kSessionSuccessInterval));
            setServerAway(c.server != Server::DroppedTheSession);
            session->close();
            ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
        }
        if (c.server == Server::AwayForLong) {
            runClock(client, 20);
            ASSERT_TRUE(client->isRetrying());
            ASSERT_EQ(alerts().size(), 1u);
        }

        account->logoutAndUpdatePNState();
        // What the sign-out waits for (its spinner drawn, the short session's attempts) runs
        // its course before the clock moves on.
        const auto loginScreen = [&] { return delegate->loginViewController() != nullptr; };
        bool shown = qxtest::runUntil(loginScreen, c.wait ? 300ms : 10000ms);
        for (int t = 0; t < c.wait && !shown; ++t) {
            runClock(client, 1);
            shown = qxtest::runUntil(loginScreen, 300ms);
        }
        ASSERT_TRUE(shown);
        EXPECT_FALSE(account->isAuthorized());
        EXPECT_FALSE(account->isLogged());
        EXPECT_EQ(delegate->spinnerView(), nullptr);
        const auto sessions = server.sessions().size();
        const auto requests = balancer.requests().size();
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

} // namespace
} // namespace app_test
