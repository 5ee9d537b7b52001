#include "tests/accounts/ProfileSignInTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/net/ManualReachability.h"
#include "platform/ui/AlertView.h"
#include "protocol/QXClient.h"
#include "tests/peer/AccountSettingsService.h"
#include "tests/peer/ConfigurationService.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"

#include <functional>

namespace accounts_test {
namespace {

using namespace std::chrono_literals;

// A profile signs in with nothing but what the loopback configuration service tells it: the
// load balancer, the IM server behind it and the account-settings resource, all over TLS with
// the test CA.
class ProfileSignInEndToEndTest : public SignInTest {
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        server = std::make_unique<peer::IMServer>();
        server->addAccount({12345, QString(), QStringLiteral("secret")});
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        configurationService.setAPIURL(QStringLiteral("appmsg"), balancer.baseURL());
        configurationService.setAPIURL(QStringLiteral("account-settings"), settings.baseURL().toString());
        // Nothing configured yet: what the profile uses comes from the service.
        configuration->setCurrentConfigurator(nullptr);
        configuration->setShouldReloadConfigurator(true);
        QXConfiguratorManager::setConfigurationServiceBases(configurationService.baseURL(), {});
        configuration->setAcceptedServerDomain(QStringLiteral("localhost"));

        preferences = QXPreferences::sharedPreferences();
        preferences->setDelegate(application);
        application->preferences = preferences;
        writeBack = fnd::ObserverRegistration(fnd::NotificationCenter::defaultCenter(),
                                              fnd::NotificationCenter::defaultCenter().addObserver(
                                                  kQXNotificationPreferencesChanged, nullptr, [this](const fnd::Notification&) {
                                                      preferences->writeSettingsForUserToServerInContext(profile->qxId(), context);
                                                  }));
    }

    void TearDown() override
    {
        writeBack.reset();
        application->preferences.reset();
        preferences.reset();
        SignInTest::TearDown();
        server.reset();
    }

    // The server gives the session its token, as it does after a login.
    void serverSendsToken(const QString& token)
    {
        SrvAccessToken message;
        message.set_accesstoken(token.toStdString());
        server->sessions().back()->sendMessage(140, message);
    }

    // Moves the test clock a second at a time, for at most `seconds`, each attempt of the
    // profile's client running its course before the clock moves on; true once `until` holds.
    bool runClock(fnd::ManualClock& clock, int seconds, const std::function<bool()>& until)
    {
        const auto client = context->client();
        const auto attemptSettled = [&] { return !client->connecting() && (client->isLoggedIn() || !client->isConnected()); };
        for (int t = 0; t < seconds && !until(); ++t) {
            if (!qxtest::runUntil(attemptSettled))
                return false;
            clock.advance(fnd::seconds(1));
        }
        return qxtest::runUntil(attemptSettled) && until();
    }

    // The client is closed and started again on the same stores: the profile comes back from
    // them, with a client that has not logged in yet.
    void restartOnTheSameStores()
    {
        context->client()->disconnect();
        root->save();
        closeStores();
        openProfile();
        openContext();
    }

    void setServerAway(bool away)
    {
        balancer.setDropsConnections(away);
        server->setReachable(!away);
    }

    peer::ConfigurationService configurationService;
    peer::LoadBalancer balancer;
    std::unique_ptr<peer::IMServer> server;
    peer::AccountSettingsService settings{QStringLiteral("12345"), QStringLiteral("session-token")};
    std::shared_ptr<QXPreferences> preferences;
    fnd::ObserverRegistration writeBack;
};

TEST_F(ProfileSignInEndToEndTest, SignsInWithTheFetchedConfigurationAndSyncsTheAccountSettings)
{
    // Start-up fetches the configuration (blocking: off the main thread, which serves the peers).
    fetchConfiguration(*configuration);
    ASSERT_EQ(configuration->currentConfigurator()->appMsgServer(), balancer.baseURL());

    setStored(21, QStringLiteral("wracam"));
    profile->loginByAppWithPreferencesOptions();
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); })) << application->events.join(", ").toStdString();
    EXPECT_TRUE(profile->isAuthorized());
    ASSERT_FALSE(balancer.requests().isEmpty());
    const auto& login = server->sessions().back()->login();
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->status(), quint32(QXProfile::kStatusUseLastDescriptionFlag | 2));
    EXPECT_EQ(QString::fromStdString(login->description()), QStringLiteral("wracam"));
    EXPECT_TRUE(server->sessions().back()->loginProblems().isEmpty())
        << server->sessions().back()->loginProblems().join(", ").toStdString();

    // After the login the configuration is refreshed for the profile, in the background.
    ASSERT_TRUE(qxtest::runUntil([&] { return configurationService.requests().size() == 2; }));
    EXPECT_EQ(configurationService.requests()[1].query().queryItemValue(QStringLiteral("uin")), QStringLiteral("12345"));

    serverSendsToken(QStringLiteral("session-token"));
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->accessToken() == QStringLiteral("session-token"); }));
    EXPECT_TRUE(profile->wasAlreadyConnected());

    // The token has the application read the account settings; a local change goes back.
    ASSERT_TRUE(qxtest::runUntil([&] { return preferences->agreedRemoteSettingsHash() != QXPreferences::kRemoteSettingsHashUnknown; }));
    ASSERT_EQ(settings.reads().size(), 1);
    preferences->userDefaults()->setBoolForKey(false, kQXArchiveMessagesKey);
    ASSERT_TRUE(qxtest::runUntil([&] { return settings.writes().size() == 1; }));
    EXPECT_EQ(settings.setting(QStringLiteral("aol_enabled")), QStringLiteral("OFF"));

    // Logging out forgets the token and the agreed settings; a change stays local.
    profile->logout();
    EXPECT_TRUE(profile->accessToken().isNull());
    EXPECT_FALSE(profile->isAuthorized());
    EXPECT_EQ(preferences->agreedRemoteSettingsHash(), QXPreferences::kRemoteSettingsHashUnknown);
    preferences->userDefaults()->setBoolForKey(true, kQXArchiveMessagesKey);
    qxtest::runUntil([] { return false; }, 200ms);
    EXPECT_EQ(settings.writes().size(), 1);
}

TEST_F(ProfileSignInEndToEndTest, ARefusedPasswordLeavesTheProfileUnauthorised)
{
    fetchConfiguration(*configuration);
    profile->setQxPassword(QStringLiteral("wrong"));
    profile->setAuthorized(true);
    profile->loginByAppWithStatusCode(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return !server->sessions().empty() && server->sessions().back()->login(); }));
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isAuthorized() && !context->client()->connecting(); }));
    EXPECT_FALSE(profile->isLogged());
    EXPECT_TRUE(profile->accessToken().isNull());
}

// Signed in, the server goes away for two minutes: the profile is told once that the attempts
// ran out, with what failed (the network, or the server while the client keeps trying), and is
// signed in again by itself, without any sign-in asked for, soon after the server is back.
TEST_F(ProfileSignInEndToEndTest, AServerAwayForMinutesIsToldOnceAndTheProfileComesBackByItself)
{
    struct Case {
        const char* name;
        bool networkUp;
        QString message;
    };
    const Case cases[] = {
        {"the network is up", true,
         QStringLiteral("Nie można połączyć się z serwerem. Komunikator ponawia próby i połączy się sam, gdy serwer "
                        "znów będzie dostępny.")},
        {"the network is down", false,
         fnd::localizedString(QStringLiteral("Nie można się zalogować, gdyż nie ma połączenia internetowego."))},
    };
    fnd::ScopedManualClock clock;
    fetchConfiguration(*configuration);
    profile->loginByAppWithStatusCode(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    serverSendsToken(QStringLiteral("session-token"));
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->wasAlreadyConnected(); }));
    const auto client = context->client();
    const auto alertsSaying = [](const QString& message) {
        int n = 0;
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews())
            n += alert->message() == message ? 1 : 0;
        return n;
    };
    const int signIns = application->events.count(QStringLiteral("checkDatabaseState"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock->advance(fnd::seconds(QXClient::kSessionSuccessInterval));
        setServerAway(true);
        if (!c.networkUp)
            reachability->setStatus(net::NetworkStatus::NotReachable);
        server->sessions().back()->close();
        ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isLogged(); }));
        EXPECT_FALSE(runClock(*clock, 120, [] { return false; }));
        EXPECT_EQ(alertsSaying(c.message), 1);
        EXPECT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
        EXPECT_TRUE(client->isRetrying());

        setServerAway(false);
        reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
        EXPECT_TRUE(runClock(*clock, static_cast<int>(QXClient::kBackOffMaxInterval) + 1, [&] { return profile->isLogged(); }));
        EXPECT_EQ(application->events.count(QStringLiteral("checkDatabaseState")), signIns);
        // What the alert said is over: the login closes it.
        EXPECT_TRUE(qxtest::runUntil([] { return ui::AlertView::visibleAlertViews().empty(); }));
    }
}

// A first sign-in that never gets through stops after the quick attempts: a wrong address or
// a server never reached is the user's to try again. A profile signed in since an earlier run
// is wanted online: started while the server is away, it keeps trying and is signed in again
// by itself, without any tap, soon after the server is back.
TEST_F(ProfileSignInEndToEndTest, AProfileSignedInBeforeARestartKeepsTryingAFirstSignInStops)
{
    if (!insidePrivateKeyring())
        GTEST_SKIP() << "needs the private keyring of scripts/qx test";
    fnd::ScopedManualClock clock;
    const int twoMinutes = 120;
    const int longestPause = static_cast<int>(QXClient::kBackOffMaxInterval) + 1;
    fetchConfiguration(*configuration);

    // The first sign-in, with the server away all along.
    setServerAway(true);
    profile->loginByAppWithStatusCode(2);
    EXPECT_FALSE(runClock(*clock, twoMinutes, [] { return false; }));
    EXPECT_FALSE(context->client()->isRetrying());
    EXPECT_FALSE(profile->isAuthorized());
    setServerAway(false);
    EXPECT_FALSE(runClock(*clock, longestPause, [&] { return profile->isLogged(); }));
    EXPECT_TRUE(server->sessions().empty());

    // Signed in by hand once the server is there; then the client is closed.
    profile->loginByAppWithStatusCode(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    ASSERT_TRUE(profile->isAuthorized());
    setServerAway(true);
    restartOnTheSameStores();
    ASSERT_TRUE(profile->isAuthorized());

    // Started again while the server is away: the window's activation signs the profile in.
    profile->restoreStatusCode();
    const int signIns = application->events.count(QStringLiteral("checkDatabaseState"));
    EXPECT_FALSE(runClock(*clock, twoMinutes, [] { return false; }));
    EXPECT_TRUE(context->client()->isRetrying());
    EXPECT_TRUE(profile->isAuthorized());
    setServerAway(false);
    EXPECT_TRUE(runClock(*clock, longestPause, [&] { return profile->isLogged(); }));
    EXPECT_EQ(application->events.count(QStringLiteral("checkDatabaseState")), signIns);
}

// The sign-out's short session, which tells the server the push state, finds no server: the
// sign-out ends all the same, with no failure reported and no attempt after it.
TEST_F(ProfileSignInEndToEndTest, ASignOutWhoseShortSessionFindsNoServerEndsAllTheSame)
{
    fnd::ScopedManualClock clock;
    fetchConfiguration(*configuration);
    profile->loginByAppWithStatusCode(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    const auto client = context->client();
    clock->advance(fnd::seconds(QXClient::kSessionSuccessInterval));
    setServerAway(true);
    server->sessions().back()->close();
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isLogged(); }));
    application->events.clear();

    profile->logoutAndUpdatePNState();
    EXPECT_TRUE(application->events.contains(QStringLiteral("checkDatabaseState"))) << "no short session";
    EXPECT_TRUE(runClock(*clock, 60, [&] { return !profile->isAuthorized(); }));
    EXPECT_TRUE(application->events.contains(QStringLiteral("didLogout")));
    EXPECT_FALSE(application->events.contains(QStringLiteral("logoutFail")));
    EXPECT_FALSE(application->forceNoPNFlag);

    const auto requests = balancer.requests().size();
    setServerAway(false);
    EXPECT_FALSE(runClock(*clock, 180, [&] { return client->connecting() || client->isConnected(); }));
    EXPECT_EQ(balancer.requests().size(), requests);
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
}

} // namespace
} // namespace accounts_test
