// QXNetwork against the loopback load balancer and IM server, over verified TLS.
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "platform/foundation/Clock.h"
#include "platform/net/TrustStore.h"
#include "protocol/QXFrame.h"
#include "protocol/QXNetwork.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/protocol/RecordingNetworkDelegate.h"
#include "tests/support/EventLoop.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <random>

namespace e2e_test {

using protocol_test::RecordingNetworkDelegate;
using namespace std::chrono_literals;

class NetworkEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        server = std::make_unique<peer::IMServer>();
        server->addAccount({12345, QString(), QStringLiteral("secret")});
        server->addAccount({4321, QStringLiteral("ala@qx.pl"), QStringLiteral("hasło")});
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        network = std::make_shared<QXNetwork>(delegate);
        network->setAcceptedServerDomain(QStringLiteral("localhost"));
        network->setQxNumber(12345);
        network->setQxPassword(QStringLiteral("secret"));
        network->setStatusWithDescription(2, std::nullopt);
    }

    void TearDown() override
    {
        network->disconnect();
        network.reset();
        qxtest::drainEvents();
        net::trust::setExtraCAFiles({});
    }

    bool waitFor(const QString& event, std::chrono::milliseconds limit = 10s)
    {
        return qxtest::runUntil([&] { return delegate->has(event); }, limit);
    }
    bool waitForPrefix(const QString& prefix)
    {
        return qxtest::runUntil([&] { return delegate->hasPrefix(prefix); });
    }
    // Lets in-flight I/O settle, to show that nothing more happens.
    void settle() { qxtest::runUntil([] { return false; }, 200ms); }

    bool logIn(qint32 expectedNumber = 12345)
    {
        network->connectToServer(balancer.baseURL());
        return waitFor(QStringLiteral("didLogin %1").arg(expectedNumber));
    }

    peer::IMSession& session() { return *server->session(0); }

    fnd::ScopedManualClock clock;
    peer::LoadBalancer balancer;
    std::unique_ptr<peer::IMServer> server;
    std::shared_ptr<RecordingNetworkDelegate> delegate = std::make_shared<RecordingNetworkDelegate>();
    std::shared_ptr<QXNetwork> network;
};

TEST_F(NetworkEndToEnd, LogsInWithANumber)
{
    ASSERT_TRUE(logIn()) << delegate->events.join(", ").toStdString();
    EXPECT_EQ(delegate->events, QStringList({"willConnect", "didConnect", "didLogin 12345"}));
    EXPECT_TRUE(session().loginProblems().isEmpty()) << session().loginProblems().join("; ").toStdString();
    EXPECT_EQ(session().login()->status(), 2u);
    EXPECT_FALSE(session().login()->has_description());
    EXPECT_EQ(network->server(), QStringLiteral("localhost"));
    EXPECT_EQ(network->port(), server->port());

    ASSERT_EQ(balancer.requests().size(), 1);
    const auto& request = balancer.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url.path(), QStringLiteral("/appsvc/appmsg_mqx.asp"));
    EXPECT_EQ(request.url.query(QUrl::FullyDecoded),
              QStringLiteral("ssl=1&fmnumber=12345&version=%1&lastmsg=0").arg(qxUserAgent()));
    EXPECT_EQ(request.header("User-Agent"), qxUserAgent().toUtf8());
}

TEST_F(NetworkEndToEnd, LogsInWithAnAliasAndTheServersNumber)
{
    network->setQxNumber(0);
    network->setQxEmail(QStringLiteral("ala@qx.pl"));
    network->setQxPassword(QStringLiteral("hasło"));
    network->setStatusWithDescription(4, QStringLiteral("jestem"));
    network->setDeviceToken(QStringLiteral("device_token=ab"));
    network->setIsPNEnabled(true);
    ASSERT_TRUE(logIn(4321)) << delegate->events.join(", ").toStdString();
    EXPECT_TRUE(session().loginProblems().isEmpty()) << session().loginProblems().join("; ").toStdString();
    EXPECT_EQ(session().login()->description(), "jestem");
    EXPECT_EQ(session().login()->pushid(), "device_token=ab");
    EXPECT_EQ(session().login()->pushnotificationsstate(), 1u);
    EXPECT_EQ(QUrlQuery(balancer.requests()[0].url).queryItemValue(QStringLiteral("fmnumber")), QStringLiteral("0"));
}

TEST_F(NetworkEndToEnd, WelcomesAndVerdicts)
{
    struct Case {
        const char* name;
        peer::IMServer::Welcome welcome;
        std::optional<std::uint32_t> magicKey;
        peer::IMServer::Verdict verdict;
        std::optional<std::optional<std::uint32_t>> qxNr;
        QString expected;
    };
    using W = peer::IMServer::Welcome;
    using V = peer::IMServer::Verdict;
    const Case cases[] = {
        {"legacy welcome, legacy verdict", W::Legacy, std::nullopt, V::LoginOkLegacy, std::nullopt, "didLogin 12345"},
        {"magic key 0", W::Modern, 0u, V::LoginOk, std::nullopt, "didLogin 12345"},
        {"magic key", W::Modern, 0xCAFEBABEu, V::LoginOk, std::nullopt, "didLogin 12345"},
        {"157 without qxNr", W::Modern, std::nullopt, V::LoginOk, std::optional<std::uint32_t>(), "didLogin 0"},
        {"refused with detail", W::Modern, std::nullopt, V::RefusedDetail, std::nullopt, "didNotLogin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->events.clear();
        server = std::make_unique<peer::IMServer>();
        server->addAccount({12345, QString(), QStringLiteral("secret")});
        server->setWelcome(c.welcome, 0x55AA1234, c.magicKey);
        server->setVerdict(c.verdict);
        server->setLoginOkNumber(c.qxNr);
        balancer.pointTo(QStringLiteral("127.0.0.1"), server->port());
        network->connectToServer(balancer.baseURL());
        ASSERT_TRUE(waitFor(c.expected)) << delegate->events.join(", ").toStdString();
        EXPECT_TRUE(session().loginProblems().isEmpty()) << session().loginProblems().join("; ").toStdString();
        EXPECT_EQ(session().login()->has_magicresponse(), c.magicKey.has_value());
        network->disconnect();
    }
}

TEST_F(NetworkEndToEnd, WrongPasswordIsRefusedAndClosed)
{
    network->setQxPassword(QStringLiteral("wrong"));
    network->connectToServer(balancer.baseURL());
    ASSERT_TRUE(waitFor("didNotLogin"));
    EXPECT_TRUE(session().loginProblems().contains(QStringLiteral("wrong password hash")));
    ASSERT_TRUE(qxtest::runUntil([&] { return !session().isOpen(); }));
    settle();
    EXPECT_EQ(delegate->events, QStringList({"willConnect", "didConnect", "didNotLogin"}));
}

TEST_F(NetworkEndToEnd, RefusalWithDetailLeavesTheConnectionOpen)
{
    server->setVerdict(peer::IMServer::Verdict::RefusedDetail);
    network->connectToServer(balancer.baseURL());
    ASSERT_TRUE(waitFor("didNotLogin"));
    settle();
    EXPECT_TRUE(session().isOpen());
}

TEST_F(NetworkEndToEnd, EndedByTheServer)
{
    for (bool withBody : {false, true}) {
        SCOPED_TRACE(withBody);
        delegate->events.clear();
        server = std::make_unique<peer::IMServer>();
        server->addAccount({12345, QString(), QStringLiteral("secret")});
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        ASSERT_TRUE(logIn());
        // A frame after packet 11 is never read.
        session().sendRaw(QXFrame::dataWithTypeBody(11, withBody ? QByteArray("x") : QByteArray())
                          + QXFrame::dataWithTypeBody(55, {}));
        ASSERT_TRUE(waitFor(withBody ? "didDisconnect" : "didReceiveDisconnect"));
        settle();
        EXPECT_EQ(delegate->events.mid(3), QStringList({withBody ? "didDisconnect" : "didReceiveDisconnect"}));
    }
}

TEST_F(NetworkEndToEnd, PlainCloseByTheServer)
{
    ASSERT_TRUE(logIn());
    session().close();
    ASSERT_TRUE(waitFor("didDisconnect"));
    EXPECT_EQ(delegate->events.mid(3), QStringList({"willDisconnect", "didDisconnect"}));
}

TEST_F(NetworkEndToEnd, PingsEveryThirtySeconds)
{
    ASSERT_TRUE(logIn());
    const fnd::Duration loggedIn = clock->monotonic();
    clock->advance(fnd::seconds(29.9));
    settle();
    EXPECT_TRUE(session().receivedOfType(8).empty());
    for (int n = 1; n <= 3; ++n) {
        clock->advance(n == 1 ? fnd::seconds(0.1) : fnd::seconds(30));
        ASSERT_TRUE(qxtest::runUntil([&] { return session().receivedOfType(8).size() == std::size_t(n); }));
    }
    const auto pings = session().receivedOfType(8);
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(pings[n].body.isEmpty());
        EXPECT_EQ(pings[n].receivedAt - loggedIn, fnd::seconds(30.0 * (n + 1)));
    }
}

TEST_F(NetworkEndToEnd, ASecondWelcomeIsAnsweredAndKeepsOnePingTimer)
{
    ASSERT_TRUE(logIn());
    session().sendWelcome();
    ASSERT_TRUE(qxtest::runUntil([&] { return session().receivedOfType(131).size() == 2; }));
    clock->advance(fnd::seconds(30));
    ASSERT_TRUE(qxtest::runUntil([&] { return !session().receivedOfType(8).empty(); }));
    settle();
    EXPECT_EQ(session().receivedOfType(8).size(), 1u);
}

// The handshake's time limit guards a connection that is not logged in yet: a logged-in session
// whose server welcomes it again and leaves the new login unanswered stays up.
TEST_F(NetworkEndToEnd, ASecondWelcomeLeftUnansweredKeepsALoggedInSession)
{
    ASSERT_TRUE(logIn());
    server->setVerdict(peer::IMServer::Verdict::None);
    session().sendWelcome();
    ASSERT_TRUE(qxtest::runUntil([&] { return session().receivedOfType(131).size() == 2; }));
    for (int n = 1; n <= 3; ++n) {
        clock->advance(fnd::seconds(30));
        ASSERT_TRUE(qxtest::runUntil([&] { return session().receivedOfType(8).size() == std::size_t(n); }));
    }
    settle();
    EXPECT_FALSE(delegate->hasPrefix("willDisconnect")) << delegate->events.join(", ").toStdString();
    EXPECT_FALSE(delegate->has("didDisconnect"));
    EXPECT_TRUE(session().isOpen());
}

TEST_F(NetworkEndToEnd, FramesSplitIntoSingleBytesAndCoalesced)
{
    server->setWelcome(peer::IMServer::Welcome::None);
    network->connectToServer(balancer.baseURL());
    ASSERT_TRUE(waitFor("didConnect"));
    ASSERT_TRUE(qxtest::runUntil([&] { return server->session(0) != nullptr; }));
    session().sendWelcome(peer::IMWelcomeKind::Modern, 1);
    ASSERT_TRUE(waitFor("didLogin 12345")) << delegate->events.join(", ").toStdString();

    session().sendRaw(QXFrame::dataWithTypeBody(55, {}) + QXFrame::dataWithTypeBody(200, "skip")
                      + QXFrame::dataWithTypeBody(55, {}) + QXFrame::dataWithTypeBody(11, {}));
    ASSERT_TRUE(waitFor("didReceiveDisconnect"));
    EXPECT_EQ(delegate->events.mid(3), QStringList({"contactListNotification", "contactListNotification",
                                                     "didReceiveDisconnect"}));
}

TEST_F(NetworkEndToEnd, SurvivesFuzzedFramesAndEndsOnAnOversizeOne)
{
    ASSERT_TRUE(logIn());
    std::mt19937 rng(4242);
    // Every type but the welcomes, which a decodable body turns into a new login.
    const std::uint32_t types[] = {9, 53, 54, 55, 67, 126, 130, 132, 135, 140, 155, 157, 159, 163, 300};
    QByteArray burst;
    for (int i = 0; i < 300; ++i) {
        QByteArray body(1 + static_cast<int>(rng() % 64), Qt::Uninitialized);
        for (char& b : body)
            b = static_cast<char>(rng());
        burst += QXFrame::dataWithTypeBody(types[rng() % std::size(types)], body);
    }
    session().sendRaw(burst + QXFrame::dataWithTypeBody(91, {}) + QXFrame::dataWithTypeBody(55, {}));
    const int before = delegate->events.count("contactListNotification");
    ASSERT_TRUE(qxtest::runUntil([&] { return delegate->events.count("contactListNotification") > before; }));
    EXPECT_FALSE(delegate->hasPrefix("willDisconnect"));
    EXPECT_TRUE(session().isOpen());

    QByteArray oversize(8, '\0');
    qToLittleEndian<std::uint32_t>(126, oversize.data());
    qToLittleEndian<std::uint32_t>(QXFrame::kMaxBodyLength + 1, oversize.data() + 4);
    session().sendRaw(oversize);
    ASSERT_TRUE(waitFor("didDisconnect"));
    EXPECT_TRUE(delegate->has(QStringLiteral("willDisconnect QXNetwork:%1").arg(QXNetworkErrorFrameTooLong)));
    ASSERT_TRUE(qxtest::runUntil([&] { return !session().isOpen(); }));
}

TEST_F(NetworkEndToEnd, GivesUpWithoutWelcomeOrVerdict)
{
    for (bool welcome : {false, true}) {
        SCOPED_TRACE(welcome);
        delegate->events.clear();
        server = std::make_unique<peer::IMServer>();
        server->addAccount({12345, QString(), QStringLiteral("secret")});
        server->setWelcome(welcome ? peer::IMServer::Welcome::Modern : peer::IMServer::Welcome::None);
        server->setVerdict(peer::IMServer::Verdict::None);
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        network->connectToServer(balancer.baseURL());
        ASSERT_TRUE(waitFor("didConnect"));
        if (welcome) {
            ASSERT_TRUE(qxtest::runUntil([&] { return server->session(0) && server->session(0)->login(); }));
        }
        clock->advance(fnd::seconds(29.9));
        settle();
        EXPECT_FALSE(delegate->hasPrefix("willDisconnect"));
        clock->advance(fnd::seconds(0.1));
        ASSERT_TRUE(waitFor("didDisconnect"));
        EXPECT_TRUE(delegate->has(QStringLiteral("willDisconnect QXNetwork:%1").arg(QXNetworkErrorHandshakeTimedOut)));
        ASSERT_TRUE(qxtest::runUntil([&] { return !session().isOpen(); }));
    }
}

TEST_F(NetworkEndToEnd, RefusesAServerItDoesNotTrust)
{
    server = std::make_unique<peer::IMServer>(peer::TestCertificateAuthority::untrusted());
    server->addAccount({12345, QString(), QStringLiteral("secret")});
    balancer.pointTo(QStringLiteral("localhost"), server->port());
    network->connectToServer(balancer.baseURL());
    ASSERT_TRUE(waitFor("didDisconnect"));
    EXPECT_FALSE(delegate->has("didConnect"));
    ASSERT_TRUE(delegate->lastDisconnectError);
    EXPECT_FALSE(delegate->hasPrefix("didLogin"));
}

TEST_F(NetworkEndToEnd, LoadBalancerAnswers)
{
    struct Case {
        int status;
        QByteArray body;
        QStringList events;
    };
    const QByteArray good = QStringLiteral("1 0 localhost %1 1").arg(server->port()).toUtf8();
    const Case cases[] = {
        {409, good, {"willConnectWithInfo QXNetworkLoadBalancer409", "didConnect", "didLogin 12345"}},
        {404, "", {"didNotConnect 404 error"}},
        {500, good, {"didNotConnect Unknown error"}},
        {200, "garbage", {"willConnect", "didNotConnect Server response error"}},
        {200, QStringLiteral("1 0 localhost.evil %1 1").arg(server->port()).toUtf8(),
         {"willConnect", "didNotConnect Server response error"}},
        {200, QStringLiteral("1 0 evillocalhost %1 1").arg(server->port()).toUtf8(),
         {"willConnect", "didNotConnect Server response error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        delegate->events.clear();
        balancer.setReply(c.status, c.body);
        network->connectToServer(balancer.baseURL());
        ASSERT_TRUE(qxtest::runUntil([&] { return delegate->events.size() >= c.events.size(); }));
        settle();
        EXPECT_EQ(delegate->events, c.events);
        network->disconnect();
    }

    delegate->events.clear();
    balancer.setDropsConnections(true);
    network->connectToServer(balancer.baseURL());
    ASSERT_TRUE(waitForPrefix("didNotConnect LoadBalancer Connection Failed With Error: "))
        << delegate->events.join(", ").toStdString();

    delegate->events.clear();
    network->connectToServer(QStringLiteral("nonsense://"));
    EXPECT_EQ(delegate->events, QStringList({"didNotConnect LoadBalancer Connection Failed"}));
}

TEST_F(NetworkEndToEnd, DisconnectIsSilentAndLeavesTheNetworkReady)
{
    network->disconnect();
    ASSERT_TRUE(logIn());
    network->disconnect();
    ASSERT_TRUE(qxtest::runUntil([&] { return !session().isOpen(); }));
    settle();
    EXPECT_EQ(delegate->events, QStringList({"willConnect", "didConnect", "didLogin 12345"}));
    delegate->events.clear();
    ASSERT_TRUE(logIn());
}

} // namespace e2e_test
