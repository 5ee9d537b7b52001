// The session client's reconnection policy against the loopback load balancer and IM server,
// with the retry timer on the manual clock.
#include "tests/protocol/ClientTestSupport.h"
#include "tests/protocol/WireBytes.h"
#include "tests/peer/AccountEvents.h"

#include <QtEndian>

#include <functional>

namespace client_test {

namespace {
const QStringList kAttemptEvents = {"attempt", "failure", "didNotConnect", "willDisconnect", "didDisconnect",
                                    "didReceiveDisconnect", "didLogin", "didNotLogin"};
} // namespace

class ClientReconnection : public ClientSession {
public:
    QStringList attemptJournal() const { return recorder->startingWith(kAttemptEvents); }

    // A new server with the account and a new client heard by the recorder, for a case of its own.
    void startAfresh()
    {
        client.reset();
        recorder->events.clear();
        server = std::make_unique<peer::IMServer>();
        server->addAccount({12345, QString(), QStringLiteral("secret")});
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        client = QXClient::initWithContext(context);
        client->addDelegate(recorder);
    }

    // Advances past the retry interval `times` times, each time waiting for one more event
    // that begins with `prefix`.
    void retry(const QString& prefix, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            const int before = recorder->countOf(prefix);
            clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval));
            ASSERT_TRUE(qxtest::runUntil([&] { return recorder->countOf(prefix) > before; })) << journal();
        }
    }

    // Advances the clock a second at a time until the next attempt starts, at most `limit`
    // seconds; gives the seconds it took, or -1. Each attempt that starts meanwhile is let run
    // to its end before the clock moves on.
    int secondsUntilNextAttempt(int limit)
    {
        const int before = recorder->countOf("attempt");
        for (int waited = 1; waited <= limit; ++waited) {
            clock->advance(fnd::seconds(1));
            if (recorder->countOf("attempt") > before)
                return waited;
        }
        return -1;
    }

    // Lets the clock run `seconds`, a second at a time, each attempt running its course (its
    // failure or its login) before the clock moves on.
    void runClock(int seconds)
    {
        const auto settled = [this] {
            return !client->connecting() && (client->isLoggedIn() || !client->isConnected());
        };
        for (int t = 0; t < seconds; ++t) {
            ASSERT_TRUE(qxtest::runUntil(settled)) << journal();
            clock->advance(fnd::seconds(1));
        }
        ASSERT_TRUE(qxtest::runUntil(settled)) << journal();
    }

    // Lets the clock run, as runClock does, until `until` holds, at most `seconds`.
    void runClockUntil(double seconds, const std::function<bool()>& until)
    {
        for (int t = 0; t < seconds && !until(); ++t) {
            runClock(1);
            if (HasFatalFailure())
                return;
        }
    }

    // How often observers heard that the attempts ran out, in either of its two words.
    int ranOutCount() const { return recorder->countOf("didNotConnect") + recorder->countOf("willDisconnect"); }

    bool logIn()
    {
        signIn();
        return waitFor(QStringLiteral("didLogin 12345"));
    }

    // What the peer got as the own status (packet 56): the status word and the description.
    std::vector<std::pair<quint32, QByteArray>> statusPackets(peer::IMSession& session) const
    {
        std::vector<std::pair<quint32, QByteArray>> out;
        for (const peer::IMFrame& f : session.receivedOfType(56))
            out.emplace_back(qFromLittleEndian<quint32>(f.body.constData()), f.body.mid(12));
        return out;
    }
};

TEST_F(ClientReconnection, FiveFailedAttemptsThreeSecondsApartThenOneDidNotConnect)
{
    balancer.setReply(404, {});
    signIn();
    EXPECT_EQ(context->databaseChecks, 1);
    ASSERT_TRUE(waitFor("failure 1/5")) << journal();
    for (int n = 2; n <= 5; ++n) {
        clock->advance(fnd::seconds(2.9));
        settle();
        EXPECT_FALSE(recorder->has(QStringLiteral("attempt %1/5").arg(n))) << "early attempt " << n;
        clock->advance(fnd::seconds(0.1));
        ASSERT_TRUE(waitFor(QStringLiteral("failure %1/5").arg(n))) << journal();
    }
    ASSERT_TRUE(waitFor("didNotConnect 404 error"));
    clock->advance(fnd::seconds(60));
    settle();

    QStringList expected;
    for (int n = 1; n <= 5; ++n)
        expected << QStringLiteral("attempt %1/5").arg(n) << QStringLiteral("failure %1/5").arg(n);
    expected << "didNotConnect 404 error";
    EXPECT_EQ(attemptJournal(), expected);
    EXPECT_EQ(balancer.requests().size(), 5);
    EXPECT_FALSE(client->connecting());
    EXPECT_EQ(context->indicatorCount, 0);
}

// A login counts as a success only once its session has stood 60 s: a quicker loss draws on
// the attempts left, a later one starts a fresh round. The loss reports the attempt it ends.
TEST_F(ClientReconnection, ALossRetriesWithTheAttemptsLeftUnlessTheSessionStoodAMinute)
{
    struct Case {
        const char* name;
        double stood; // seconds between the login and the loss
        int firstRetry;
    };
    const Case cases[] = {
        {"lost at once", 0, 3},
        {"lost just before the minute", 59.9, 3},
        {"lost after a minute", 60, 1},
        {"lost after an hour", 3600, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.reset();
        recorder->events.clear();
        balancer.setReply(404, {});
        client = QXClient::initWithContext(context);
        client->addDelegate(recorder);
        signIn();
        ASSERT_TRUE(waitFor("failure 1/5"));
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        retry("didLogin 12345");
        EXPECT_TRUE(client->isConnected());
        EXPECT_TRUE(client->isLoggedIn());
        EXPECT_EQ(context->indicatorCount, 0);

        recorder->events.clear();
        clock->advance(fnd::seconds(c.stood));
        balancer.setReply(404, {});
        lastSession().close();
        ASSERT_TRUE(waitFor("didDisconnect"));
        EXPECT_FALSE(client->isConnected());
        EXPECT_FALSE(client->isLoggedIn());
        retry("failure", 5 - c.firstRetry + 1);
        ASSERT_TRUE(waitFor("didNotConnect 404 error"));
        EXPECT_TRUE(client->isRetrying());
        runClock(120);

        QStringList expected = {"failure 2/5", "didDisconnect"};
        for (int n = c.firstRetry; n <= 5; ++n)
            expected << QStringLiteral("attempt %1/5").arg(n) << QStringLiteral("failure %1/5").arg(n);
        expected << "didNotConnect 404 error";
        EXPECT_EQ(attemptJournal().mid(0, expected.size()), expected);
        // The session had got through: it keeps trying after pauses, and says only once that
        // the quick attempts ran out.
        EXPECT_EQ(recorder->countOf("didNotConnect"), 1);
        EXPECT_GE(recorder->countOf("attempt"), expected.size() / 2);
    }
}

// A server that accepts every login and drops the connection right after it gets the five
// quick attempts of one sign-in, then one attempt after each pause of a growing series: no
// session stands, so none ends the series.
TEST_F(ClientReconnection, AServerThatDropsEverySessionAfterLoginGetsFiveAttemptsThenGrowingPauses)
{
    server->setClosesEverySessionAfterLogin(true);
    signIn();
    ASSERT_TRUE(waitFor("failure 1/5")) << journal();
    ASSERT_TRUE(waitFor("didDisconnect")) << journal();
    retry("failure", 4);
    ASSERT_TRUE(waitFor("willDisconnect")) << journal();
    ASSERT_TRUE(waitFor("didDisconnect", 5)) << journal();
    // No attempt comes before the shortest first pause.
    const int quiet = static_cast<int>(QXClient::kBackOffFirstInterval / 2) - 1;
    clock->advance(fnd::seconds(quiet));
    settle();

    QStringList expected;
    for (int n = 1; n <= 5; ++n)
        expected << QStringLiteral("attempt %1/5").arg(n) << "didLogin 12345" << QStringLiteral("failure %1/5").arg(n)
                 << (n < 5 ? QStringList{"didDisconnect"} : QStringList{"willDisconnect", "didDisconnect"});
    EXPECT_EQ(attemptJournal(), expected);
    EXPECT_EQ(balancer.requests().size(), 5);
    EXPECT_EQ(server->sessions().size(), 5u);
    EXPECT_FALSE(client->connecting());
    EXPECT_EQ(context->indicatorCount, 0);
    EXPECT_TRUE(client->isRetrying());

    // Each pause lies between half and all of its nominal length, which doubles up to the
    // cap. Each login ends an outage and the loss right after it starts another: observers
    // hear that the attempts ran out again, once for each.
    double nominal = QXClient::kBackOffFirstInterval;
    int elapsed = quiet;
    for (int pause = 1; pause <= 6; ++pause) {
        SCOPED_TRACE(pause);
        const int waited = secondsUntilNextAttempt(static_cast<int>(nominal) + 1 - elapsed) + elapsed;
        elapsed = 0;
        EXPECT_GE(waited, nominal / 2);
        EXPECT_LE(waited, nominal + 1);
        ASSERT_TRUE(waitFor("didDisconnect", 5 + pause)) << journal();
        nominal = std::min(nominal * 2, QXClient::kBackOffMaxInterval);
    }
    EXPECT_EQ(nominal, QXClient::kBackOffMaxInterval);
    EXPECT_EQ(recorder->countOf("willDisconnect"), 1 + 6);
    EXPECT_EQ(server->sessions().size(), 11u);

    // A new sign-in gets five attempts again.
    recorder->events.clear();
    signIn();
    ASSERT_TRUE(waitFor("failure 1/5")) << journal();
    EXPECT_TRUE(recorder->has("attempt 1/5"));
}

TEST_F(ClientReconnection, EveryLossOfAStandingSessionIsRetried)
{
    ASSERT_TRUE(logIn());
    for (int loss = 1; loss <= 6; ++loss) {
        SCOPED_TRACE(loss);
        // Hours pass between the losses; the session keeps pinging meanwhile.
        clock->advance(fnd::seconds(600));
        lastSession().close();
        ASSERT_TRUE(waitFor("didDisconnect", loss));
        retry("didLogin 12345");
    }
    EXPECT_EQ(recorder->countOf("attempt 1/5"), 7);
    EXPECT_EQ(recorder->countOf("attempt 2/5"), 0);
    EXPECT_EQ(server->sessions().size(), 7u);
}

// Signed in, the server (balancer and IM server) goes away for two minutes and comes back on
// its ports: the session is back within the longest pause of its return, with no sign-in
// made for it; once it stands again, a later loss starts with the quick attempts again.
TEST_F(ClientReconnection, AServerAwayForTwoMinutesFindsTheSessionBackByItself)
{
    ASSERT_TRUE(logIn());
    clock->advance(fnd::seconds(600));
    balancer.setDropsConnections(true);
    server->setReachable(false);
    lastSession().close();
    ASSERT_TRUE(waitFor("didDisconnect"));
    runClock(120);
    if (HasFatalFailure())
        return;
    QStringList quick = {"attempt 1/5", "didLogin 12345", "failure 1/5", "didDisconnect"};
    for (int n = 1; n <= 5; ++n)
        quick << QStringLiteral("attempt %1/5").arg(n) << QStringLiteral("failure %1/5").arg(n);
    quick << "didNotConnect LoadBalancer Connection Failed";
    const QStringList away = attemptJournal();
    ASSERT_GE(away.size(), quick.size()) << journal();
    EXPECT_EQ(away.mid(0, quick.size() - 1), quick.mid(0, quick.size() - 1));
    EXPECT_TRUE(away[quick.size() - 1].startsWith(quick.back())) << journal();
    EXPECT_EQ(recorder->countOf("didNotConnect"), 1);
    EXPECT_GT(recorder->countOf("attempt"), 5);
    EXPECT_TRUE(client->isRetrying());
    EXPECT_FALSE(client->isLoggedIn());

    balancer.setDropsConnections(false);
    server->setReachable(true);
    const int before = recorder->countOf("didLogin");
    int back = 0;
    while (recorder->countOf("didLogin") == before && back <= QXClient::kBackOffMaxInterval) {
        runClock(1);
        if (HasFatalFailure())
            return;
        ++back;
    }
    EXPECT_LE(back, QXClient::kBackOffMaxInterval) << journal();
    EXPECT_TRUE(client->isLoggedIn());
    EXPECT_FALSE(client->isRetrying());
    EXPECT_EQ(context->databaseChecks, 1);
    EXPECT_EQ(recorder->countOf("didNotConnect"), 1);

    // Standing again ends the series: the next loss gets the quick attempts.
    clock->advance(fnd::seconds(QXClient::kSessionSuccessInterval));
    recorder->events.clear();
    lastSession().close();
    ASSERT_TRUE(waitFor("didDisconnect"));
    retry("didLogin 12345");
    EXPECT_EQ(attemptJournal(), QStringList({"failure 5/5", "didDisconnect", "attempt 1/5", "didLogin 12345"}));
}

// A sign-in made again for the same account while the server is away (the window activated,
// a status chosen) keeps the session trying; one with other credentials starts without
// standing and stops after its quick attempts.
TEST_F(ClientReconnection, ASignInAgainKeepsTryingOnlyForTheSameAccount)
{
    struct Case {
        const char* name;
        QString password;
        bool keepsTrying;
        int ranOut; // how often observers heard that the attempts ran out
    };
    const Case cases[] = {
        {"the same account", QStringLiteral("secret"), true, 1},
        {"another password", QStringLiteral("other"), false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.reset();
        recorder->events.clear();
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        client = QXClient::initWithContext(context);
        client->addDelegate(recorder);
        ASSERT_TRUE(logIn());
        balancer.setReply(404, {});
        lastSession().close();
        ASSERT_TRUE(waitFor("didDisconnect"));
        retry("failure", 4);
        ASSERT_TRUE(waitFor("didNotConnect 404 error"));

        client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
            12345, std::nullopt, c.password, 2, 0, std::nullopt);
        ASSERT_TRUE(waitFor("failure 1/5", 2));
        retry("failure", 4);
        ASSERT_TRUE(waitFor("failure 5/5", 2));
        EXPECT_EQ(client->isRetrying(), c.keepsTrying);
        EXPECT_EQ(recorder->countOf("didNotConnect"), c.ranOut);
        const int attempts = recorder->countOf("attempt");
        runClock(static_cast<int>(QXClient::kBackOffMaxInterval));
        EXPECT_EQ(recorder->countOf("attempt") > attempts, c.keepsTrying);
    }
}

// A client that has not logged in since it started (the server away from the start): with its
// profile signed in since an earlier run the session is wanted and keeps trying after the quick
// attempts, so it logs in by itself once the server is back; a first sign-in that never got
// through stops after them, as does a sign-in as not available (a sign-out's short session).
TEST_F(ClientReconnection, BeforeItsFirstLoginTheClientKeepsTryingOnlyForASignedInProfile)
{
    struct Case {
        const char* name;
        bool profileSignedIn;
        qint32 status;
        bool keepsTrying;
    };
    const Case cases[] = {
        {"a first sign-in", false, QXClient::kStatusAvail, false},
        {"a profile signed in before the start", true, QXClient::kStatusAvail, true},
        {"a signed-in profile's sign-in as not available", true, QXClient::kStatusNotAvail, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.reset();
        recorder->events.clear();
        context->authorized = c.profileSignedIn;
        balancer.setReply(404, {});
        client = QXClient::initWithContext(context);
        client->addDelegate(recorder);
        signIn(c.status);
        ASSERT_TRUE(waitFor("failure 1/5")) << journal();
        retry("failure", 4);
        ASSERT_TRUE(waitFor("didNotConnect 404 error")) << journal();
        EXPECT_EQ(client->isRetrying(), c.keepsTrying);

        balancer.pointTo(QStringLiteral("localhost"), server->port());
        runClock(static_cast<int>(QXClient::kBackOffMaxInterval) + 1);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(client->isLoggedIn(), c.keepsTrying) << journal();
        EXPECT_EQ(recorder->countOf("didNotConnect"), 1);
    }
}

// Observers hear that the attempts ran out once for each outage, whatever the stage of the
// pauses when it starts: an outage that follows a return by itself is heard (the return ended
// the last one), and neither a sign-in made again during the pauses nor an account's second
// name (its number after a first sign-in by its alias) makes one outage heard twice. The
// client keeps trying throughout and is back soon after the server is.
TEST_F(ClientReconnection, TheAttemptsRunningOutAreHeardOncePerOutage)
{
    struct Case {
        const char* name;
        // Brings the client into the outage measured, its events cleared where it starts.
        std::function<void(ClientReconnection&)> intoOutage;
    };
    const auto loseAStandingSession = [](ClientReconnection& t) {
        t.clock->advance(fnd::seconds(QXClient::kSessionSuccessInterval));
        t.server->setReachable(false);
        t.recorder->events.clear();
        t.lastSession().close();
        ASSERT_TRUE(t.waitFor("didDisconnect"));
    };
    const Case cases[] = {
        {"a session that stood",
         [&](ClientReconnection& t) {
             ASSERT_TRUE(t.logIn());
             loseAStandingSession(t);
         }},
        {"a session back by itself 20 s ago",
         [&](ClientReconnection& t) {
             ASSERT_TRUE(t.logIn());
             loseAStandingSession(t);
             t.runClockUntil(QXClient::kBackOffMaxInterval, [&] { return t.ranOutCount() > 0; });
             t.server->setReachable(true);
             t.runClockUntil(QXClient::kBackOffMaxInterval + 1, [&] { return t.client->isLoggedIn(); });
             ASSERT_TRUE(t.client->isLoggedIn()) << t.journal();
             t.runClock(20);
             t.server->setReachable(false);
             t.recorder->events.clear();
             t.lastSession().close();
             ASSERT_TRUE(t.waitFor("didDisconnect"));
         }},
        {"a start with the server away, the profile signed in before",
         [](ClientReconnection& t) {
             t.context->authorized = true;
             t.server->setReachable(false);
             t.signIn();
         }},
        {"an account signed in by its alias, then by its number during the pauses",
         [&](ClientReconnection& t) {
             t.client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
                 0, QStringLiteral("ala@qx.pl"), QStringLiteral("secret"), 2, 0, std::nullopt);
             ASSERT_TRUE(t.waitFor("didLogin 12345")) << t.journal();
             loseAStandingSession(t);
             t.runClockUntil(QXClient::kBackOffMaxInterval, [&] { return t.ranOutCount() > 0; });
             ASSERT_TRUE(t.client->isRetrying());
             t.signIn();
         }},
        {"the same account signed in again during the pauses",
         [&](ClientReconnection& t) {
             ASSERT_TRUE(t.logIn());
             loseAStandingSession(t);
             t.runClockUntil(QXClient::kBackOffMaxInterval, [&] { return t.ranOutCount() > 0; });
             t.signIn();
         }},
    };
    server->addAccount({12345, QStringLiteral("ala@qx.pl"), QStringLiteral("secret")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.reset();
        recorder->events.clear();
        context->authorized = false;
        server->setReachable(true);
        client = QXClient::initWithContext(context);
        client->addDelegate(recorder);
        c.intoOutage(*this);
        if (HasFatalFailure())
            return;
        runClock(120);
        const int attempts = recorder->countOf("attempt");
        runClock(static_cast<int>(QXClient::kBackOffMaxInterval) + 1);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(ranOutCount(), 1) << journal();
        EXPECT_TRUE(client->isRetrying());
        EXPECT_GT(recorder->countOf("attempt"), attempts) << "still trying three minutes on";

        server->setReachable(true);
        runClockUntil(QXClient::kBackOffMaxInterval + 1, [&] { return client->isLoggedIn(); });
        EXPECT_TRUE(client->isLoggedIn()) << journal();
        EXPECT_FALSE(client->isRetrying());
        EXPECT_EQ(ranOutCount(), 1);
    }
}

// A status chosen offline during the pauses (a sign-in as not available) ends the retries: its
// quick attempts run out, heard by whoever waits for them, and the client no longer says it
// keeps trying, nor tries, even once the server is back.
TEST_F(ClientReconnection, AStatusChosenOfflineDuringThePausesEndsTheRetries)
{
    ASSERT_TRUE(logIn());
    clock->advance(fnd::seconds(QXClient::kSessionSuccessInterval));
    server->setReachable(false);
    lastSession().close();
    ASSERT_TRUE(waitFor("didDisconnect"));
    runClockUntil(QXClient::kBackOffMaxInterval, [&] { return ranOutCount() > 0; });
    ASSERT_TRUE(client->isRetrying()) << journal();

    recorder->events.clear();
    signIn(QXClient::kStatusNotAvail);
    runClockUntil(QXClient::kBackOffMaxInterval, [&] { return ranOutCount() > 0; });
    EXPECT_EQ(ranOutCount(), 1) << journal();
    EXPECT_FALSE(client->isRetrying());
    EXPECT_EQ(recorder->countOf("attempt"), QXClient::kReconnectAttemptsMaxCount);
    server->setReachable(true);
    runClock(180);
    EXPECT_EQ(recorder->countOf("attempt"), QXClient::kReconnectAttemptsMaxCount) << journal();
    EXPECT_FALSE(client->isLoggedIn());
}

// A sign-in made while the login is on its way (the connection stands, the server's answer
// has not come) abandons that connection at once, as one made during the balancer request
// does: the answer to the abandoned login is never taken for the session, and no two
// connections are ever open.
TEST_F(ClientReconnection, ASignInDuringTheLoginHandshakeAbandonsItsConnection)
{
    const auto verdictDelay = fnd::seconds(5);
    server->setVerdictDelay(verdictDelay);
    signIn();
    ASSERT_TRUE(qxtest::runUntil([&] { return !server->sessions().empty() && lastSession().login().has_value(); }));
    EXPECT_TRUE(client->connecting());
    EXPECT_TRUE(client->isConnected());

    signIn();
    EXPECT_FALSE(client->isConnected());
    // The server answers the first login now; the client let go of that connection.
    clock->advance(verdictDelay);
    ASSERT_TRUE(waitForSessions(2));
    ASSERT_TRUE(qxtest::runUntil([&] { return lastSession().login().has_value(); }));
    EXPECT_FALSE(server->sessions().front()->isOpen());
    EXPECT_EQ(server->openSessionsOf(12345).size(), 1u);
    clock->advance(verdictDelay);
    ASSERT_TRUE(waitFor("didLogin 12345")) << journal();
    settle();
    EXPECT_EQ(recorder->countOf("didLogin"), 1) << journal();
    EXPECT_EQ(server->openSessionsOf(12345).size(), 1u);
    EXPECT_EQ(server->sessions().size(), 2u);
    EXPECT_TRUE(client->isLoggedIn());
    EXPECT_FALSE(client->connecting());
}

// Without a balancer to ask (the server address was refused) each attempt fails, heard from the
// event loop as a failed connection is, so that an observer added right after the sign-in
// hears every one.
TEST_F(ClientReconnection, WithoutABalancerAddressEachAttemptFails)
{
    context->balancerBase.clear();
    signIn();
    EXPECT_EQ(attemptJournal(), QStringList({"attempt 1/5"}));
    ASSERT_TRUE(waitFor("failure 1/5")) << journal();
    retry("failure", 4);
    ASSERT_TRUE(waitFor("didNotConnect No load balancer address")) << journal();
    EXPECT_FALSE(client->connecting());
    EXPECT_EQ(context->indicatorCount, 0);
    // A new sign-in meanwhile drops the failure posted for the attempt it replaced.
    recorder->events.clear();
    signIn();
    signIn();
    ASSERT_TRUE(waitFor("failure 1/5")) << journal();
    settle();
    EXPECT_EQ(attemptJournal(), QStringList({"attempt 1/5", "attempt 1/5", "failure 1/5"}));
    EXPECT_TRUE(balancer.requests().isEmpty());
}

TEST_F(ClientReconnection, ThePausesAfterTheQuickAttemptsGrowToTheCap)
{
    struct Case {
        qint32 attempt;
        double draw;
        double pause;
    };
    const Case cases[] = {
        {1, 0.0, 5},   {1, 0.999, 9.995}, {2, 0.0, 10}, {2, 1.0, 20}, {3, 1.0, 40},
        {4, 1.0, 60},  {4, 0.0, 30},      {5, 0.5, 45}, {1000, 1.0, 60}, {1, -3.0, 5}, {1, 7.0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attempt << " " << c.draw);
        EXPECT_DOUBLE_EQ(QXClient::backOffIntervalForAttempt(c.attempt, c.draw), c.pause);
    }
}

// Each way a session ends for good: afterwards no attempt comes, however long one waits.
// An observer that ends the session as it hears of a failed attempt (a login screen whose user
// is told at once) has the last word: no retry follows, and nobody hears afterwards that the
// attempts ran out.
TEST_F(ClientReconnection, ASessionEndedOnHearingOfAFailureEndsThere)
{
    struct EndsOnFailure : QXClientDelegate {
        std::function<void(QXClient&)> end;
        void clientReconnectAttemptFailureOutOf(QXClient& client, qint32, qint32) override { end(client); }
    };
    struct Case {
        const char* name;
        std::function<void(ClientReconnection&)> fail;
        std::function<void(QXClient&)> end;
        QStringList journal;
    };
    const QStringList refused = {"attempt 1/5", "failure 1/5"};
    // The close that was under way still ends with its own word.
    const QStringList lost = {"attempt 1/5", "failure 1/5", "didDisconnect"};
    const auto disconnect = [](QXClient& c) { c.disconnect(); };
    const auto logout = [](QXClient& c) { c.logout(); };
    const auto refuseBalancer = [](ClientReconnection& t) { t.balancer.setReply(404, {}); };
    const auto dropBeforeWelcome = [](ClientReconnection& t) { t.server->dropNextConnectionsBeforeWelcome(5); };
    const Case cases[] = {
        {"the balancer refuses, the session is disconnected", refuseBalancer, disconnect, refused},
        {"the balancer refuses, the session is logged out", refuseBalancer, logout, refused},
        {"the connection is lost before the welcome, the session is disconnected", dropBeforeWelcome, disconnect, lost},
        {"the connection is lost before the welcome, the session is logged out", dropBeforeWelcome, logout, lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        balancer.clearRequests();
        auto ender = std::make_shared<EndsOnFailure>();
        ender->end = c.end;
        client->addDelegate(ender);
        c.fail(*this);
        signIn();
        ASSERT_TRUE(waitFor("failure 1/5")) << journal();
        clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval * QXClient::kReconnectAttemptsMaxCount));
        settle();
        EXPECT_EQ(attemptJournal(), c.journal);
        EXPECT_EQ(balancer.requests().size(), 1);
        EXPECT_FALSE(client->connecting());
        EXPECT_FALSE(client->isReconnecting());
        EXPECT_EQ(context->indicatorCount, 0);
    }
}

TEST_F(ClientReconnection, NoRetryAfterTheSessionWasEnded)
{
    struct Case {
        const char* name;
        std::function<void(ClientReconnection&)> end;
        QStringList tail; // the last attempt-related events
    };
    const Case cases[] = {
        {"refused login",
         [](ClientReconnection& t) {
             t.server->setVerdict(peer::IMServer::Verdict::Refused);
             t.signIn();
             ASSERT_TRUE(t.waitFor("didNotLogin"));
         },
         {"attempt 1/5", "didNotLogin"}},
        {"the server ends the session",
         [](ClientReconnection& t) {
             ASSERT_TRUE(t.logIn());
             t.lastSession().endSession(false);
             ASSERT_TRUE(t.waitFor("didReceiveDisconnect"));
         },
         {"didLogin 12345", "didReceiveDisconnect"}},
        {"the server ends the connection with a body",
         [](ClientReconnection& t) {
             ASSERT_TRUE(t.logIn());
             t.lastSession().endSession(true);
             ASSERT_TRUE(t.waitFor("didDisconnect"));
         },
         {"didLogin 12345", "didDisconnect"}},
        {"logout (the client closes), then the server closes",
         [](ClientReconnection& t) {
             ASSERT_TRUE(t.logIn());
             t.client->logout();
             EXPECT_FALSE(t.client->isLoggedIn());
             ASSERT_TRUE(qxtest::runUntil([&] { return !t.statusPackets(t.lastSession()).empty(); }));
             EXPECT_EQ(t.statusPackets(t.lastSession())[0].first, 0x2001u);
             t.lastSession().close();
             ASSERT_TRUE(t.waitFor("didDisconnect"));
         },
         {"didLogin 12345", "didDisconnect"}},
        {"a not-available own status, then the server closes",
         [](ClientReconnection& t) {
             ASSERT_TRUE(t.logIn());
             t.client->setStatusWithFlagsAndDescription(21, 0x4000, QStringLiteral("pa"));
             ASSERT_TRUE(qxtest::runUntil([&] { return !t.statusPackets(t.lastSession()).empty(); }));
             EXPECT_EQ(t.statusPackets(t.lastSession())[0], std::make_pair(0x4015u, QByteArray("pa")));
             t.lastSession().close();
             ASSERT_TRUE(t.waitFor("didDisconnect"));
         },
         {"didLogin 12345", "failure 5/5", "willDisconnect", "didDisconnect"}},
        {"disconnect",
         [](ClientReconnection& t) {
             ASSERT_TRUE(t.logIn());
             t.client->disconnect();
             EXPECT_FALSE(t.client->isConnected());
             EXPECT_FALSE(t.client->isLoggedIn());
             ASSERT_TRUE(qxtest::runUntil([&] { return !t.lastSession().isOpen(); }));
         },
         {"didLogin 12345"}},
        {"disconnect while a retry waits",
         [](ClientReconnection& t) {
             t.balancer.setReply(404, {});
             t.signIn();
             ASSERT_TRUE(t.waitFor("failure 1/5"));
             t.client->disconnect();
         },
         {"attempt 1/5", "failure 1/5"}},
        {"logout while the session keeps trying after a loss",
         [](ClientReconnection& t) {
             ASSERT_TRUE(t.logIn());
             t.balancer.setReply(404, {});
             t.lastSession().close();
             ASSERT_TRUE(t.waitFor("didDisconnect"));
             t.retry("failure", 4);
             ASSERT_TRUE(t.waitFor("didNotConnect 404 error"));
             ASSERT_TRUE(t.client->isRetrying());
             t.client->logout();
             EXPECT_FALSE(t.client->isRetrying());
         },
         {"failure 5/5", "didNotConnect 404 error"}},
        {"logout while a retry waits",
         [](ClientReconnection& t) {
             t.balancer.setReply(404, {});
             t.signIn();
             ASSERT_TRUE(t.waitFor("failure 1/5"));
             t.client->logout();
         },
         {"attempt 1/5", "failure 1/5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        c.end(*this);
        if (HasFatalFailure())
            return;
        const auto requests = balancer.requests().size();
        // Also a network that comes back does not revive the session.
        reachability->setStatus(net::NetworkStatus::NotReachable);
        reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
        clock->advance(fnd::seconds(60));
        settle();
        EXPECT_EQ(balancer.requests().size(), requests);
        EXPECT_EQ(recorder->startingWith(kAttemptEvents).mid(recorder->startingWith(kAttemptEvents).size() - c.tail.size()),
                  c.tail)
            << journal();
    }
}

// A logout while the attempt runs ends the session for the observers at once: they hear it
// disconnect, and nothing of that attempt afterwards. A login that still lands is answered with
// the not-available status and the close, never announced; a refusal or a close ends it in
// silence. No attempt follows, and the next sign-in is heard as ever.
TEST_F(ClientReconnection, ALogoutDuringTheAttemptEndsItWithoutAnnouncingItsLogin)
{
    enum class Answer { Login, Refusal, Close };
    struct Case {
        const char* name;
        Answer answer;
    };
    const Case cases[] = {
        {"the login lands, its token after it", Answer::Login},
        {"the login is refused", Answer::Refusal},
        {"the server closes the connection", Answer::Close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        server->setVerdict(peer::IMServer::Verdict::None);
        signIn();
        ASSERT_TRUE(waitForSessions(1));
        ASSERT_TRUE(qxtest::runUntil([&] { return lastSession().login().has_value(); }));
        client->logout();
        EXPECT_FALSE(client->connecting());
        EXPECT_FALSE(client->isConnected());
        EXPECT_EQ(attemptJournal(), QStringList({"attempt 1/5", "didDisconnect"}));
        const QStringList heard = recorder->events;
        const auto requests = balancer.requests().size();
        const int profileLogouts = context->profileLogouts;

        peer::IMSession& session = lastSession();
        switch (c.answer) {
        case Answer::Login: {
            SrvLoginOkGeneric ok;
            ok.set_servercapabilities(0);
            ok.set_qxnr(12345);
            session.sendMessage(157, ok);
            peer::sendAccessToken(session, QStringLiteral("im-token"));
            // The account the user signed out is told to the server as not available, and
            // its connection ends.
            ASSERT_TRUE(qxtest::runUntil([&] { return !session.isOpen(); }));
            ASSERT_EQ(statusPackets(session).size(), 1u);
            EXPECT_EQ(statusPackets(session)[0].first, 0x2001u);
            break;
        }
        case Answer::Refusal:
            session.send(9);
            break;
        case Answer::Close:
            session.close();
            break;
        }
        settle();
        clock->advance(fnd::seconds(60));
        settle();
        EXPECT_EQ(recorder->events, heard) << journal();
        EXPECT_FALSE(client->isLoggedIn());
        EXPECT_EQ(balancer.requests().size(), requests);
        EXPECT_EQ(context->profileLogouts, profileLogouts);

        server->setVerdict(peer::IMServer::Verdict::LoginOk);
        signIn();
        EXPECT_TRUE(waitFor("didLogin 12345")) << journal();
    }
}

// A push registration that ends only after the user signed out starts nothing.
TEST_F(ClientReconnection, ARegistrationEndingAfterALogoutStartsNoAttempt)
{
    context->startsAtOnce = false;
    signIn();
    client->logout();
    client->reconnectWithDeviceTokenAndState(QString(), false);
    clock->advance(fnd::seconds(60));
    settle();
    EXPECT_EQ(recorder->countOf("attempt"), 0) << journal();
    EXPECT_TRUE(balancer.requests().isEmpty());
}

// A sign-in without a number and without an alias names no one: it is refused like a login
// the server refused, without an attempt.
TEST_F(ClientReconnection, ASignInWithoutNumberOrAliasIsRefused)
{
    struct Case {
        qint32 number;
        std::optional<QString> alias;
    };
    const Case cases[] = {{0, std::nullopt}, {0, QString()}, {-5, std::nullopt}};
    int refusals = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        recorder->events.clear();
        client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
            c.number, c.alias, QStringLiteral("secret"), 2, 0, std::nullopt);
        // Observers hear it from the event loop, as they hear a refusal by the server.
        EXPECT_TRUE(recorder->events.isEmpty());
        ASSERT_TRUE(waitFor("didNotLogin")) << journal();
        ++refusals;
        EXPECT_EQ(attemptJournal(), QStringList({"didNotLogin"}));
        EXPECT_EQ(client->reconnectAttemptsCount(), client->reconnectAttemptsMaxCount());
        EXPECT_FALSE(client->connecting());
        clock->advance(fnd::seconds(2.0));
        EXPECT_EQ(context->profileLogouts, refusals);
        EXPECT_EQ(context->loginViews, refusals);
        reachability->setStatus(net::NetworkStatus::NotReachable);
        reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
        clock->advance(fnd::seconds(60));
        settle();
        EXPECT_EQ(recorder->countOf("attempt"), 0);
        EXPECT_TRUE(balancer.requests().isEmpty());
        EXPECT_TRUE(server->sessions().empty());
    }
}

TEST_F(ClientReconnection, ARefusedLoginLogsTheProfileOutThenShowsTheLoginScreen)
{
    server->setVerdict(peer::IMServer::Verdict::Refused);
    signIn();
    ASSERT_TRUE(waitFor("didNotLogin"));
    EXPECT_FALSE(client->isLoggedIn());
    EXPECT_EQ(client->reconnectAttemptsCount(), client->reconnectAttemptsMaxCount());
    clock->advance(fnd::seconds(0.9));
    EXPECT_EQ(context->profileLogouts, 0);
    clock->advance(fnd::seconds(0.1));
    EXPECT_EQ(context->profileLogouts, 1);
    EXPECT_EQ(context->loginViews, 0);
    clock->advance(fnd::seconds(1.0));
    EXPECT_EQ(context->loginViews, 1);
    EXPECT_EQ(context->indicatorCount, 0);
}

TEST_F(ClientReconnection, NoAttemptBeforeTheSignInHasCredentials)
{
    // The application delegate starts the session before any sign-in, then the network changes.
    client->reconnectWithDeviceTokenAndState(QString(), false);
    reachability->setStatus(net::NetworkStatus::NotReachable);
    reachability->setStatus(net::NetworkStatus::ReachableViaWWAN);
    settle();
    EXPECT_EQ(recorder->countOf("attempt"), 0);
    EXPECT_TRUE(balancer.requests().isEmpty());

    // The sign-in waits for the application delegate, which passes the push registration on.
    context->startsAtOnce = false;
    signIn();
    settle();
    EXPECT_EQ(recorder->countOf("attempt"), 0);
    client->reconnectWithDeviceTokenAndState(QStringLiteral("device_token=ab"), true);
    ASSERT_TRUE(waitFor("didLogin 12345")) << journal();
    EXPECT_EQ(lastSession().login()->pushid(), "device_token=ab");
    EXPECT_EQ(lastSession().login()->pushnotificationsstate(), 1u);
}

TEST_F(ClientReconnection, TheNetworkComingBackStartsAnAttempt)
{
    // Five attempts fail while the network is gone ...
    balancer.setReply(404, {});
    signIn();
    ASSERT_TRUE(waitFor("failure 1/5"));
    reachability->setStatus(net::NetworkStatus::NotReachable);
    retry("failure", 4);
    ASSERT_TRUE(waitFor("didNotConnect 404 error"));
    EXPECT_TRUE(recorder->has("reachability 0"));

    // ... and when it comes back the session connects again at once, with a fresh round.
    balancer.pointTo(QStringLiteral("localhost"), server->port());
    recorder->events.clear();
    reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(recorder->events.mid(0, 2), QStringList({"attempt 1/5", "reachability 1"}));
    ASSERT_TRUE(waitFor("didLogin 12345")) << journal();

    // While the connection stands, changes start nothing.
    reachability->setStatus(net::NetworkStatus::NotReachable);
    reachability->setStatus(net::NetworkStatus::ReachableViaWWAN);
    settle();
    EXPECT_EQ(recorder->countOf("attempt"), 1);
    EXPECT_TRUE(recorder->has("reachability 2"));
}

TEST_F(ClientReconnection, TheNetworkComingBackDoesNotWaitForTheRetry)
{
    balancer.setReply(404, {});
    signIn();
    ASSERT_TRUE(waitFor("failure 1/5"));
    balancer.pointTo(QStringLiteral("localhost"), server->port());
    reachability->setStatus(net::NetworkStatus::NotReachable);
    reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
    ASSERT_TRUE(waitFor("didLogin 12345")) << journal();
    EXPECT_TRUE(recorder->has("attempt 2/5"));
    // The retry that was waiting is gone.
    clock->advance(fnd::seconds(10));
    settle();
    EXPECT_EQ(recorder->countOf("attempt"), 2);
    EXPECT_EQ(server->sessions().size(), 1u);
}

// A sign-out leaves no connection of the account behind, whether or not the server closes it:
// the client closes once its not-available status is out. What the server pushes meanwhile is
// neither taken in nor acknowledged, and no keep-alive follows.
TEST_F(ClientReconnection, ASignOutClosesTheConnectionOnceItsStatusIsOut)
{
    struct Case {
        const char* name;
        bool loginLandsLater; // the server answers the login only after the sign-out
        std::function<void(ClientReconnection&)> signOut;
        quint32 word;
    };
    const Case cases[] = {
        {"logout", false, [](ClientReconnection& t) { t.client->logout(); }, 0x2001},
        {"logout with a description", false,
         [](ClientReconnection& t) { t.client->logoutWithDescription(QStringLiteral("do jutra")); }, 0x4015},
        // The sign-out came while the login was under way: it is finished when the login lands.
        {"logout before the login lands", true,
         [](ClientReconnection& t) {
             t.client->logout();
             SrvLoginOkGeneric ok;
             ok.set_servercapabilities(0);
             ok.set_qxnr(12345);
             t.lastSession().sendMessage(157, ok);
         },
         0x2001},
    };
    // A text pushed by the server, which a session in use acknowledges.
    const QByteArray text = wirebytes::bytes(1, QXNetwork::QX_dataWithUnifiedIdFromQXNumber(42))
        + wirebytes::vint(2, 8) + wirebytes::vint(3, 77) + wirebytes::fixed32(4, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        if (c.loginLandsLater) {
            server->setVerdict(peer::IMServer::Verdict::None);
            signIn();
            ASSERT_TRUE(waitForSessions(1));
            ASSERT_TRUE(qxtest::runUntil([&] { return lastSession().login().has_value(); }));
        } else {
            ASSERT_TRUE(logIn());
        }
        peer::IMSession& session = lastSession();
        const auto requests = balancer.requests().size();

        c.signOut(*this);
        session.send(126, text);
        ASSERT_TRUE(qxtest::runUntil([&] { return !session.isOpen(); })) << "the connection stays open";
        EXPECT_FALSE(client->isConnected());
        EXPECT_FALSE(client->isLoggedIn());
        EXPECT_TRUE(recorder->has("didDisconnect")) << journal();
        clock->advance(fnd::seconds(120));
        settle();

        ASSERT_FALSE(session.received().empty());
        const peer::IMFrame& last = session.received().back();
        EXPECT_EQ(last.type, 56u) << "a frame followed the sign-out's status";
        EXPECT_EQ(statusPackets(session).back().first, c.word);
        EXPECT_TRUE(session.receivedOfType(134).empty());
        EXPECT_FALSE(recorder->has("willDisconnect")) << journal();
        EXPECT_EQ(balancer.requests().size(), requests);
        EXPECT_EQ(server->sessions().size(), 1u);
        EXPECT_EQ(context->indicatorCount, 0);
    }
}

TEST_F(ClientReconnection, SignInWithAnAliasAndLogoutWithADescription)
{
    server->addAccount({4321, QStringLiteral("ala@qx.pl"), QStringLiteral("hasło")});
    context->qxId = QStringLiteral("4321");
    client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
        99, QStringLiteral("ala@qx.pl"), QStringLiteral("hasło"), 4, 0x0400, QStringLiteral("jestem"));
    ASSERT_TRUE(waitFor("didLogin 4321")) << journal();
    EXPECT_TRUE(lastSession().loginProblems().isEmpty()) << lastSession().loginProblems().join("; ").toStdString();
    EXPECT_EQ(lastSession().login()->status(), 0x0404u);
    EXPECT_EQ(lastSession().login()->description(), "jestem");
    EXPECT_EQ(client->qxNetwork()->qxNumber(), 0);

    struct Case {
        std::optional<QString> description;
        quint32 word;
        QByteArray sent;
    };
    const Case cases[] = {
        {QStringLiteral("do jutra"), 0x4015, "do jutra"},
        {QString(), 0x0001, ""},
        {std::nullopt, 0x0001, ""},
    };
    for (const Case& c : cases) {
        const auto before = statusPackets(lastSession()).size();
        client->logoutWithDescription(c.description);
        ASSERT_TRUE(qxtest::runUntil([&] { return statusPackets(lastSession()).size() > before; }));
        EXPECT_EQ(statusPackets(lastSession()).back(), std::make_pair(c.word, c.sent));
        // The next logout while logged out sends nothing; log in again for the next case.
        client->logout();
        settle();
        EXPECT_EQ(statusPackets(lastSession()).size(), before + 1);
        client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
            0, QStringLiteral("ala@qx.pl"), QStringLiteral("hasło"), 2, 0, std::nullopt);
        ASSERT_TRUE(waitForSessions(server->sessions().size() + 1));
        ASSERT_TRUE(qxtest::runUntil([&] { return lastSession().account().has_value(); }));
        ASSERT_TRUE(qxtest::runUntil([&] { return client->isLoggedIn(); }));
    }
}

} // namespace client_test
