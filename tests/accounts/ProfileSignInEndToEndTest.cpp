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
#include "tests/peer/TestCertificateAuthority.h"
#include "platform/ui/TestDriver.h"

#include <algorithm>
#include <functional>
#include <vector>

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

// The account settings read with the session's token are still on their way when the profile
// logs out: their answer, for an ended session, changes nothing, and a change made afterwards
// stays local.
TEST_F(ProfileSignInEndToEndTest, AnAccountSettingsAnswerAfterTheLogoutChangesNothing)
{
    fetchConfiguration(*configuration);
    settings.setAnswerMode(peer::AccountSettingsService::Answer::Stalled);
    profile->loginByAppWithStatusCode(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    serverSendsToken(QStringLiteral("session-token"));
    ASSERT_TRUE(qxtest::runUntil([&] { return settings.fixture().stalledAnswers() == 1; }));

    profile->logout();
    settings.fixture().releaseStalled();
    qxtest::runUntil([] { return false; }, 300ms);
    EXPECT_EQ(preferences->agreedRemoteSettingsHash(), QXPreferences::kRemoteSettingsHashUnknown);
    preferences->userDefaults()->setBoolForKey(false, kQXArchiveMessagesKey);
    qxtest::runUntil([] { return false; }, 200ms);
    EXPECT_TRUE(settings.writes().isEmpty());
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
// ran out, with what failed (the network, or the server while the client keeps trying, not a
// certificate the configuration service showed while the session stood), and is signed in
// again by itself, without any sign-in asked for, soon after the server is back.
TEST_F(ProfileSignInEndToEndTest, AServerAwayForMinutesIsToldOnceAndTheProfileComesBackByItself)
{
    struct Case {
        const char* name;
        bool networkUp;
        QString message;
        // What happened while the session stood.
        std::function<void()> meanwhile;
    };
    const QString keepsTrying = QStringLiteral(
        "Nie można połączyć się z serwerem. Komunikator ponawia próby i połączy się sam, gdy serwer znów będzie "
        "dostępny.");
    // A configuration service whose certificate is refused: the configuration in use has
    // carried a login, so a later outage has causes of its own.
    peer::ConfigurationService impostor(peer::TestCertificateAuthority::untrusted());
    const auto refuseTheConfigurationService = [&] {
        QXConfiguratorManager::setConfigurationServiceBases(impostor.baseURL(), {});
        EXPECT_FALSE(qxtest::offMainThread([&] { return configuration->loadGlobalConfigurationFromServer(); }));
        EXPECT_TRUE(configuration->serverCertificateError());
    };
    const Case cases[] = {
        {"the network is up", true, keepsTrying, {}},
        {"the network is down", false,
         fnd::localizedString(QStringLiteral("Nie można się zalogować, gdyż nie ma połączenia internetowego.")), {}},
        {"the configuration service's certificate was refused meanwhile", true, keepsTrying,
         refuseTheConfigurationService},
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
        if (c.meanwhile)
            c.meanwhile();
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

// An account first signed in by its e-mail address learns its number at the login and signs in
// by the number afterwards: still the same account, so an outage is told once, also when the
// user closes the alert and the window's activation signs in again during the pauses.
TEST_F(ProfileSignInEndToEndTest, AnOutageIsToldOnceHoweverTheAccountFirstSignedIn)
{
    struct Case {
        const char* name;
        QString number; // the profile's number before its first sign-in
    };
    const Case cases[] = {
        {"by its number", QStringLiteral("12345")},
        {"by its e-mail address", QString()},
    };
    server->addAccount({12345, QStringLiteral("ala@qx.pl"), QStringLiteral("secret")});
    fnd::ScopedManualClock clock;
    fetchConfiguration(*configuration);
    const int longestPause = static_cast<int>(QXClient::kBackOffMaxInterval) + 1;
    int shown = 0;
    std::vector<ui::AlertView*> up;
    const auto alertUp = [&] {
        const auto now = ui::AlertView::visibleAlertViews();
        for (ui::AlertView* alert : now)
            shown += std::find(up.begin(), up.end(), alert) == up.end() ? 1 : 0;
        up = now;
        return !now.empty();
    };
    const auto look = [&] {
        alertUp();
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->setReachable(true);
        if (const auto client = context->client())
            client->logout();
        profile->setEditable(true);
        profile->setQxId(c.number);
        profile->setEmail(QStringLiteral("ala@qx.pl"));
        profile->setQxPassword(QStringLiteral("secret"));
        profile->loginByAppWithStatusCode(2);
        ASSERT_TRUE(runClock(*clock, 10, [&] { return profile->isLogged(); }));
        EXPECT_EQ(profile->qxId(), QStringLiteral("12345"));
        serverSendsToken(QStringLiteral("session-token"));
        ASSERT_TRUE(qxtest::runUntil([&] { return !profile->accessToken().isEmpty(); }));
        clock->advance(fnd::seconds(QXClient::kSessionSuccessInterval));

        shown = 0;
        server->setReachable(false);
        for (peer::IMSession* session : server->openSessionsOf(12345))
            session->close();
        ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isLogged(); }));
        ASSERT_TRUE(runClock(*clock, longestPause, alertUp));
        ASSERT_TRUE(ui::TestDriver::pressAlertButtonAtIndex(0));
        runClock(*clock, 1, look);
        profile->restoreStatusCode();
        runClock(*clock, 180, look);
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(context->client()->isRetrying());
        server->setReachable(true);
        EXPECT_TRUE(runClock(*clock, longestPause, [&] { return profile->isLogged(); }));
    }
}

// Every alert that comes up while the test runs, in order, each counted once however long it
// stays up.
class AlertLog {
public:
    void look()
    {
        const auto now = ui::AlertView::visibleAlertViews();
        for (ui::AlertView* alert : now)
            if (std::find(visible_.begin(), visible_.end(), alert) == visible_.end())
                texts << alert->message();
        visible_ = now;
    }
    void clear()
    {
        look();
        texts.clear();
    }
    QStringList texts;

private:
    std::vector<ui::AlertView*> visible_;
};

// Counts the client's connection attempts.
class StartedAttemptCounter : public QXClientDelegate {
public:
    int attempts = 0;
    void clientReconnectAttemptOutOf(QXClient&, qint32, qint32) override { ++attempts; }
};

// What a signed-in user meets when the server goes away: however the outage shows (the
// balancer gone, the IM server's port closed, its certificate refused) and whenever it starts
// (in a session that stood, one that came back by itself 20 s ago, or a start of the client),
// the user is told once, with what failed and that the client keeps trying; a return by
// itself closes the alert. Closing the alert and choosing "not available" ends the retries
// without another word; the window activated while a login is on its way leaves one
// connection and one login.
TEST_F(ProfileSignInEndToEndTest, EachOutageIsToldOnceAndSaysWhatTheClientDoes)
{
    enum class Outage { BalancerDown, IMPortClosed, CertificateRefused };
    enum class Start { SessionThatStood, BackByItself20sAgo, ClientStart };
    enum class Choice { StaysDown, PicksNotAvailable, ActivatesTheWindowMidHandshake };
    const QString keepsTrying = QStringLiteral(
        "Nie można połączyć się z serwerem. Komunikator ponawia próby i połączy się sam, gdy serwer znów będzie "
        "dostępny.");
    const QString untrusted = QStringLiteral(
        "Nie można się zalogować: certyfikat serwera nie jest zaufany, więc połączenie nie zostało nawiązane.");
    // What the alert says is the cause of the attempt that ran out: of a session back by itself
    // less than a minute ago, that is the loss of the connection itself, heard at once.
    const struct {
        Outage outage;
        const char* name;
        QString told;
        QString toldOfALoss;
    } outages[] = {
        {Outage::BalancerDown, "the balancer down", keepsTrying, keepsTrying},
        {Outage::IMPortClosed, "the IM server's port closed", keepsTrying, keepsTrying},
        {Outage::CertificateRefused, "the IM server's certificate refused", untrusted, keepsTrying},
    };
    const std::pair<Start, const char*> starts[] = {
        {Start::SessionThatStood, "a session that stood"},
        {Start::BackByItself20sAgo, "a session back by itself 20 s ago"},
        {Start::ClientStart, "a start of the client"},
    };
    const std::pair<Choice, const char*> choices[] = {
        {Choice::StaysDown, "the server stays away"},
        {Choice::PicksNotAvailable, "the user closes the alert and picks not available"},
        {Choice::ActivatesTheWindowMidHandshake, "the window is activated while a login is on its way"},
    };
    peer::IMServer impostor(peer::TestCertificateAuthority::untrusted());
    impostor.addAccount({12345, QString(), QStringLiteral("secret")});
    fnd::ScopedManualClock clock;
    fetchConfiguration(*configuration);
    const int longestPause = static_cast<int>(QXClient::kBackOffMaxInterval) + 1;
    AlertLog alerts;
    const auto look = [&] {
        alerts.look();
        return false;
    };
    const auto alertUp = [&] {
        alerts.look();
        return !ui::AlertView::visibleAlertViews().empty();
    };
    const auto logins = [&] { return application->events.count(QStringLiteral("didLogin")); };

    for (const auto& o : outages) {
        const auto setOutage = [&](bool on) {
            switch (o.outage) {
            case Outage::BalancerDown: balancer.setDropsConnections(on); break;
            case Outage::IMPortClosed: server->setReachable(!on); break;
            case Outage::CertificateRefused:
                balancer.pointTo(QStringLiteral("localhost"), on ? impostor.port() : server->port());
                break;
            }
        };
        // The session of the user's sign-in is lost.
        const auto loseTheSession = [&] {
            for (peer::IMSession* session : server->openSessionsOf(12345))
                session->close();
            ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isLogged(); }));
        };
        for (const auto& [start, startName] : starts) {
            for (const auto& [choice, choiceName] : choices) {
                SCOPED_TRACE(testing::Message() << o.name << ", " << startName << ", " << choiceName);
                if (start == Start::ClientStart && !insidePrivateKeyring())
                    continue; // a restart reads the password from the keychain
                // The user answers what the last case left up.
                for (ui::AlertView* alert : ui::AlertView::visibleAlertViews())
                    alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
                setOutage(false);
                server->setVerdictDelay(fnd::Duration(0));
                if (!profile->isLogged()) {
                    // Back to available, as the user does after choosing not available.
                    profile->setStatusCode(QXProfile::kStatusAvail);
                    ASSERT_TRUE(runClock(*clock, 10, [&] { return profile->isLogged(); }));
                }
                serverSendsToken(QStringLiteral("session-token"));
                ASSERT_TRUE(qxtest::runUntil([&] { return !profile->accessToken().isEmpty(); }));
                clock->advance(fnd::seconds(QXClient::kSessionSuccessInterval));
                alerts.clear();

                switch (start) {
                case Start::SessionThatStood:
                    setOutage(true);
                    loseTheSession();
                    break;
                case Start::BackByItself20sAgo:
                    setOutage(true);
                    loseTheSession();
                    ASSERT_TRUE(runClock(*clock, longestPause, alertUp));
                    setOutage(false);
                    ASSERT_TRUE(runClock(*clock, longestPause, [&] { return profile->isLogged(); }));
                    EXPECT_TRUE(qxtest::runUntil([] { return ui::AlertView::visibleAlertViews().empty(); }));
                    runClock(*clock, 20, look);
                    alerts.clear();
                    setOutage(true);
                    loseTheSession();
                    break;
                case Start::ClientStart:
                    setOutage(true);
                    restartOnTheSameStores();
                    profile->restoreStatusCode();
                    break;
                }
                if (HasFatalFailure())
                    return;
                const QString told = start == Start::BackByItself20sAgo ? o.toldOfALoss : o.told;
                const auto client = context->client();
                const auto counter = std::make_shared<StartedAttemptCounter>();
                client->addDelegate(counter);

                switch (choice) {
                case Choice::StaysDown:
                    runClock(*clock, 180, look);
                    EXPECT_EQ(alerts.texts, QStringList({told}));
                    EXPECT_TRUE(client->isRetrying());
                    setOutage(false);
                    EXPECT_TRUE(runClock(*clock, longestPause, [&] { return profile->isLogged(); }));
                    break;
                case Choice::PicksNotAvailable: {
                    ASSERT_TRUE(runClock(*clock, longestPause, alertUp));
                    ASSERT_TRUE(ui::TestDriver::pressAlertButtonAtIndex(0));
                    const int before = counter->attempts;
                    profile->setStatusCode(QXProfile::kStatusNotAvail);
                    runClock(*clock, 180, look);
                    EXPECT_EQ(alerts.texts, QStringList({told}));
                    EXPECT_FALSE(client->isRetrying());
                    EXPECT_LE(counter->attempts - before, QXClient::kReconnectAttemptsMaxCount);
                    const int attempts = counter->attempts;
                    setOutage(false);
                    runClock(*clock, longestPause, look);
                    EXPECT_EQ(counter->attempts, attempts) << "nothing is tried after the user's choice";
                    EXPECT_FALSE(profile->isLogged());
                    break;
                }
                case Choice::ActivatesTheWindowMidHandshake: {
                    ASSERT_TRUE(runClock(*clock, longestPause, alertUp));
                    constexpr int kVerdictDelay = 5;
                    const auto verdictDelay = fnd::seconds(kVerdictDelay);
                    server->setVerdictDelay(verdictDelay);
                    setOutage(false);
                    const auto loginOnItsWay = [&] {
                        const auto open = server->openSessionsOf(12345);
                        return !open.empty() && open.back()->login().has_value() && !client->isLoggedIn();
                    };
                    for (int t = 0; t < longestPause && !loginOnItsWay(); ++t) {
                        clock->advance(fnd::seconds(1));
                        qxtest::runUntil([&] { return loginOnItsWay() || (!client->connecting() && !client->isConnected()); });
                    }
                    ASSERT_TRUE(loginOnItsWay());
                    const int loginsBefore = logins();
                    std::size_t mostOpen = 0;
                    const auto watch = [&] {
                        alerts.look();
                        mostOpen = std::max(mostOpen, server->openSessionsOf(12345).size());
                        return false;
                    };
                    profile->restoreStatusCode();
                    // The server answers the login now, as the window comes up.
                    clock->advance(verdictDelay);
                    // Logged in, and still so once any other login would have been answered.
                    for (int t = 0; t <= 2 * kVerdictDelay; ++t) {
                        qxtest::runUntil(watch, std::chrono::milliseconds(50));
                        clock->advance(fnd::seconds(1));
                    }
                    qxtest::runUntil(watch, std::chrono::milliseconds(50));
                    EXPECT_TRUE(profile->isLogged());
                    EXPECT_EQ(logins() - loginsBefore, 1);
                    EXPECT_EQ(mostOpen, 1u);
                    EXPECT_EQ(alerts.texts, QStringList({told}));
                    break;
                }
                }
                client->removeDelegate(counter.get());
                if (choice != Choice::PicksNotAvailable) {
                    EXPECT_TRUE(profile->isLogged());
                    // What the alert said is over: the login closes it (as it fades out).
                    runClock(*clock, 1, look);
                    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
                }
            }
        }
    }
}

} // namespace
} // namespace accounts_test
