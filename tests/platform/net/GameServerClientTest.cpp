// The game-server client on a raw TLS server: the framing both ways, messages held until the
// connection opens, the dropped and the over-long messages, and its events.
#include "platform/net/GameServerClient.h"
#include "platform/net/GameServerMessage.h"
#include "platform/net/TrustStore.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QJsonDocument>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

namespace game_server_client_test {
namespace {

// A TLS server that keeps what its one client sends and lets the test write anything.
class RawServer {
public:
    RawServer()
    {
        server_.setSslConfiguration(peer::TestCertificateAuthority::shared().serverConfiguration());
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                client_ = static_cast<QSslSocket*>(s);
                QObject::connect(client_, &QSslSocket::readyRead, client_, [this] { received_ += client_->readAll(); });
            }
        });
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    }
    quint16 port() const { return server_.serverPort(); }
    QSslSocket* client() const { return client_; }
    const QByteArray& received() const { return received_; }
    void write(const QByteArray& bytes)
    {
        client_->write(bytes);
        client_->flush();
    }

private:
    QSslServer server_;
    QSslSocket* client_ = nullptr;
    QByteArray received_;
};

class Recorder : public net::GameServerClientDelegate {
public:
    QStringList events;
    void gameServerClientDidConnect(net::GameServerClient&, bool success) override
    {
        events << (success ? QStringLiteral("connected") : QStringLiteral("not connected"));
    }
    void gameServerClientDidLogin(net::GameServerClient&, bool success, const QString& error) override
    {
        events << (success ? QStringLiteral("login") : QStringLiteral("login refused ") + error);
    }
    void gameServerClientDidJoinRoom(net::GameServerClient&, const net::GameServerRoom& room) override
    {
        events << QStringLiteral("room %1 %2").arg(room.id).arg(room.name);
    }
    void gameServerClientDidLoseConnection(net::GameServerClient&) override { events << QStringLiteral("lost"); }
    void gameServerClientDidLogout(net::GameServerClient&, bool success) override
    {
        events << QStringLiteral("logout %1").arg(success);
    }
    void gameServerClientDidReceiveExtensionResponse(net::GameServerClient&, const QJsonObject& data) override
    {
        events << QStringLiteral("xt ") + QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    }
};

class GameServerClientTest : public ::testing::Test {
protected:
    void SetUp() override { net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()}); }
    void TearDown() override
    {
        client.reset();
        qxtest::drainEvents();
        net::trust::setExtraCAFiles({});
    }
    bool connect()
    {
        client->connectToHostPort(QStringLiteral("localhost"), server.port());
        return qxtest::runUntil([&] { return recorder->events.contains("connected") && server.client(); });
    }
    bool heard(qsizetype count)
    {
        return qxtest::runUntil([&] { return recorder->events.size() >= count; });
    }

    RawServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<net::GameServerClient> client = std::make_shared<net::GameServerClient>(recorder);
};

TEST_F(GameServerClientTest, MessagesWrittenBeforeTheConnectionOpensLeaveInOrderEachWithItsZeroByte)
{
    client->sendJSONText(QStringLiteral("{\"a\":\"ż\"}"));
    client->connectToHostPort(QStringLiteral("localhost"), server.port());
    client->loginToZoneWithUserNameAndPassword(QStringLiteral("ZendalTicTacToeZ"), QStringLiteral("room-1"),
                                               QStringLiteral("secret\"token"));
    client->sendPlainText(QString::fromLatin1("a\0b", 3)); // would cut itself in two: not sent
    client->sendPlainText(QStringLiteral("%xt%ZendalTicTacToe%ping%42%"));
    EXPECT_FALSE(client->isConnected());
    const QByteArray expected = QByteArray("{\"a\":\"\xc5\xbc\"}") + '\0'
                                + "{\"b\":{\"c\":\"login\",\"password\":\"secret\\\"token\",\"user\":\"room-1\",\"zone\":\"ZendalTicTacToeZ\"},\"t\":\"sys\"}"
                                + '\0' + "%xt%ZendalTicTacToe%ping%42%" + '\0';
    ASSERT_TRUE(qxtest::runUntil([&] { return server.received().size() >= expected.size(); }));
    EXPECT_EQ(server.received(), expected);
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(recorder->events, QStringList{"connected"});
}

TEST_F(GameServerClientTest, MessagesAreCutAtTheirZeroBytesAndWhatIsNoMessageIsDropped)
{
    ASSERT_TRUE(connect());
    const QByteArray stream =
        QByteArray("{\"t\":\"sys\",\"b\":{\"c\":\"logOK\",\"zone\":\"Z\",\"user\":\"u\"}}") + '\0'
        + "{\"t\":\"sys\",\"b\":{\"c\":\"joinOK\",\"room\":{\"id\":0,\"name\":\"bad\"}}}" + '\0'
        + "{\"t\":\"sys\",\"b\":{\"c\":\"joinOK\",\"room\":{\"id\":42,\"name\":\"room-1\"}}}" + '\0'
        + "not json" + '\0' + "[1,2]" + '\0' + "{\"t\":\"xt\",\"b\":[]}" + '\0' + '\0'
        + "{\"t\":\"xt\",\"b\":{\"_cmd\":\"logOK\",\"u_n\":\"12345\"}}" + '\0'
        + "{\"t\":\"sys\",\"b\":{\"c\":\"logKO\",\"error\":\"no\"}}" + '\0'
        + "{\"t\":\"sys\",\"b\":{\"c\":\"logout\",\"success\":false}}" + '\0';
    // In awkward pieces, each given time to arrive on its own.
    for (qsizetype at = 0; at < stream.size(); at += 7) {
        server.write(stream.mid(at, 7));
        qxtest::drainEvents();
    }
    ASSERT_TRUE(heard(6));
    EXPECT_EQ(recorder->events, (QStringList{"connected", "login", "room 42 room-1", "xt {\"_cmd\":\"logOK\",\"u_n\":\"12345\"}",
                                             "login refused no", "logout 0"}));
    EXPECT_TRUE(client->isConnected());
}

TEST_F(GameServerClientTest, AMessageOf64KiBIsReadAndALongerOneClosesTheConnection)
{
    ASSERT_TRUE(connect());
    const QByteArray head = "{\"t\":\"xt\",\"b\":{\"pad\":\"";
    const QByteArray tail = "\"}}";
    const QByteArray longest = head + QByteArray(net::GameServerFrameReader::kMaxMessageLength - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(longest.size(), 65536);
    server.write(longest + '\0');
    ASSERT_TRUE(heard(2));
    EXPECT_TRUE(recorder->events.back().startsWith("xt {\"pad\":\"xxx"));

    // One byte more, and no zero byte yet: the client does not wait for the rest.
    server.write(QByteArray(65537, 'y'));
    ASSERT_TRUE(heard(3));
    EXPECT_EQ(recorder->events.back(), QStringLiteral("lost"));
    EXPECT_FALSE(client->isConnected());
}

TEST_F(GameServerClientTest, EndsOfTheConnection)
{
    // Nobody listens: the attempt fails.
    {
        auto other = std::make_shared<Recorder>();
        auto failing = std::make_shared<net::GameServerClient>(other);
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        failing->connectToHostPort(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(qxtest::runUntil([&] { return !other->events.isEmpty(); }));
        EXPECT_EQ(other->events, QStringList{"not connected"});
    }
    // An attempt ended by its own side ends silently.
    {
        auto other = std::make_shared<Recorder>();
        auto cancelled = std::make_shared<net::GameServerClient>(other);
        cancelled->connectToHostPort(QStringLiteral("localhost"), server.port());
        cancelled->disconnect();
        qxtest::runUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_TRUE(other->events.isEmpty());
    }
    // An open connection closed by either side is lost once; what is written after it is lost
    // too, until the next connection.
    ASSERT_TRUE(connect());
    client->disconnect();
    client->disconnect();
    ASSERT_TRUE(heard(2));
    qxtest::drainEvents();
    EXPECT_EQ(recorder->events, (QStringList{"connected", "lost"}));
    client->sendPlainText(QStringLiteral("lost"));
    RawServer next;
    client->connectToHostPort(QStringLiteral("localhost"), next.port());
    client->sendPlainText(QStringLiteral("kept"));
    ASSERT_TRUE(qxtest::runUntil([&] { return next.received().size() >= 5; }));
    EXPECT_EQ(next.received(), QByteArray("kept") + '\0');
}

} // namespace
} // namespace game_server_client_test
