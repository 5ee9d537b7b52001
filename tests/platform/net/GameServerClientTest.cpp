// The game-server client on a raw TLS server: the framing both ways, messages held until the
// connection opens, the dropped and the over-long messages, its events, and the close after
// the last word, which leaves the next connection alone.
#include "platform/net/GameServerClient.h"
#include "platform/net/GameServerMessage.h"
#include "platform/net/TrustStore.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QJsonDocument>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <vector>

namespace game_server_client_test {
namespace {

// A TLS server that keeps what its clients send (all together, and each connection's apart) and
// lets the test write anything to the last connection or to one of them.
class RawServer {
public:
    RawServer()
    {
        server_.setSslConfiguration(peer::TestCertificateAuthority::shared().serverConfiguration());
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                auto* client = static_cast<QSslSocket*>(s);
                const std::size_t index = clients_.size();
                clients_.push_back(client);
                receivedBy_.emplace_back();
                QObject::connect(client, &QSslSocket::readyRead, client, [this, client, index] {
                    const QByteArray bytes = client->readAll();
                    received_ += bytes;
                    receivedBy_[index] += bytes;
                });
            }
        });
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    }
    quint16 port() const { return server_.serverPort(); }
    QSslSocket* client() const { return clients_.empty() ? nullptr : clients_.back(); }
    QSslSocket* client(std::size_t i) const { return clients_.at(i); }
    std::size_t clientCount() const { return clients_.size(); }
    const QByteArray& received() const { return received_; }
    const QByteArray& received(std::size_t i) const { return receivedBy_.at(i); }
    void write(const QByteArray& bytes) { writeTo(clients_.size() - 1, bytes); }
    void writeTo(std::size_t i, const QByteArray& bytes)
    {
        clients_.at(i)->write(bytes);
        clients_.at(i)->flush();
    }

private:
    QSslServer server_;
    std::vector<QSslSocket*> clients_;
    QByteArray received_;
    std::vector<QByteArray> receivedBy_;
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

// The player's last word is written and the connection closed at once, and the client connects
// again straight away (the player back in the game): the last word still reaches the server on
// the old connection, and what that connection still gets while it closes, and its end, reach
// neither the delegate nor the new connection, which reads and writes on its own.
TEST_F(GameServerClientTest, AConnectionClosingAfterItsLastWordLeavesTheNextOneAlone)
{
    ASSERT_TRUE(connect());
    const auto reply = [](const char* name) {
        return QByteArray("{\"t\":\"xt\",\"b\":{\"n\":\"") + name + "\"}}" + '\0';
    };
    client->sendPlainText(QStringLiteral("last move"));
    client->disconnect();
    client->sendPlainText(QStringLiteral("lost"));
    client->connectToHostPort(QStringLiteral("localhost"), server.port());
    // The closing connection still hears from the server, then the server ends it.
    server.writeTo(0, reply("old"));
    ASSERT_TRUE(qxtest::runUntil([&] { return server.received(0) == QByteArray("last move") + '\0'; }))
        << server.received(0).constData();
    server.writeTo(0, reply("old again"));
    server.client(0)->disconnectFromHost();
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->events.count("connected") == 2 && server.clientCount() == 2; }));
    client->sendPlainText(QStringLiteral("new move"));
    server.writeTo(1, reply("new"));
    ASSERT_TRUE(heard(3));
    ASSERT_TRUE(qxtest::runUntil([&] { return server.received(1) == QByteArray("new move") + '\0'; }))
        << server.received(1).constData();
    ASSERT_TRUE(qxtest::runUntil([&] { return server.client(0)->state() == QAbstractSocket::UnconnectedState; }));
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(recorder->events, (QStringList{"connected", "connected", "xt {\"n\":\"new\"}"}));
    EXPECT_TRUE(client->isConnected());

    // The new connection is the one that ends now, reported once.
    server.client(1)->disconnectFromHost();
    ASSERT_TRUE(heard(4));
    qxtest::drainEvents();
    EXPECT_EQ(recorder->events.back(), QStringLiteral("lost"));
    EXPECT_EQ(recorder->events.size(), 4);
}

// The client is let go of while its connection closes after the last word: the close goes on
// alone, the word arrives, and nothing of the client is used once it is gone.
TEST_F(GameServerClientTest, TheLastWordArrivesWhenTheClientIsLetGoOfWhileClosing)
{
    ASSERT_TRUE(connect());
    client->sendPlainText(QStringLiteral("last move"));
    client->disconnect();
    client.reset();
    server.write(QByteArray("{\"t\":\"xt\",\"b\":{\"n\":\"late\"}}") + '\0');
    ASSERT_TRUE(qxtest::runUntil([&] {
        return server.received() == QByteArray("last move") + '\0'
               && server.client()->state() == QAbstractSocket::UnconnectedState;
    })) << server.received().constData();
    qxtest::drainEvents();
    EXPECT_EQ(recorder->events, QStringList{"connected"});
}

} // namespace
} // namespace game_server_client_test
