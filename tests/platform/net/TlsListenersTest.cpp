// Every kind of TLS listener the demo runs (IM server, load balancer, game server, web service)
// serves the next client whatever came before it: connections opened and closed without a
// word, clients that refuse the demo's certificate, clients that connect and stay silent.
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tls_listeners_test {
namespace {

// More than the toolkit's listener lets wait at once (30).
constexpr int kAbandoned = 40;
constexpr auto kBound = std::chrono::seconds(30);

struct Listening {
    std::shared_ptr<void> server;
    quint16 port = 0;
};

struct ListenerKind {
    const char* name;
    std::function<Listening()> start;
};

const std::vector<ListenerKind>& listenerKinds()
{
    static const std::vector<ListenerKind> kinds = {
        {"IM server", [] {
             auto server = std::make_shared<peer::IMServer>(peer::TestCertificateAuthority::shared());
             return Listening{server, server->port()};
         }},
        {"load balancer", [] {
             auto server = std::make_shared<peer::LoadBalancer>();
             return Listening{server, server->port()};
         }},
        {"game server", [] {
             auto server = std::make_shared<peer::GameServer>();
             return Listening{server, server->port()};
         }},
        {"web service", [] {
             std::shared_ptr<peer::WebServiceFixture> server = peer::WebServiceFixture::https();
             return Listening{server, server->port()};
         }},
    };
    return kinds;
}

using Sockets = std::vector<std::unique_ptr<QTcpSocket>>;

bool allConnected(const Sockets& sockets)
{
    for (const auto& socket : sockets)
        if (socket->state() != QAbstractSocket::ConnectedState)
            return false;
    return true;
}

// Connections that never start a handshake: closed at once, or left open and silent.
Sockets plainConnections(quint16 port, bool close)
{
    Sockets sockets;
    for (int i = 0; i < kAbandoned; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
    }
    EXPECT_TRUE(qxtest::runUntil([&] { return allConnected(sockets); }, kBound));
    if (close)
        for (const auto& socket : sockets)
            socket->disconnectFromHost();
    return sockets;
}

// Clients that trust only the system's authorities: each refuses the demo's certificate.
Sockets refusingClients(quint16 port)
{
    Sockets sockets;
    for (int i = 0; i < kAbandoned; ++i) {
        auto socket = std::make_unique<QSslSocket>();
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        sockets.push_back(std::move(socket));
    }
    EXPECT_TRUE(qxtest::runUntil(
        [&] {
            for (const auto& socket : sockets)
                if (socket->state() != QAbstractSocket::UnconnectedState)
                    return false;
            return true;
        },
        kBound));
    return sockets;
}

// A client that trusts the demo's authority finishes its handshake.
bool served(quint16 port)
{
    QSslSocket client;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({peer::TestCertificateAuthority::shared().caCertificate()});
    client.setSslConfiguration(configuration);
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    return qxtest::runUntil([&] { return client.isEncrypted(); }, kBound);
}

TEST(TlsListenersTest, EveryListenerServesTheNextClientWhateverCameBefore)
{
    const struct {
        const char* before;
        std::function<Sockets(quint16 port)> come;
    } befores[] = {
        {"connections opened and closed", [](quint16 port) { return plainConnections(port, true); }},
        {"clients refusing the certificate", [](quint16 port) { return refusingClients(port); }},
        {"silent connections left open", [](quint16 port) { return plainConnections(port, false); }},
    };
    for (const ListenerKind& kind : listenerKinds()) {
        const Listening listening = kind.start();
        ASSERT_NE(listening.port, 0) << kind.name;
        for (const auto& before : befores) {
            const Sockets earlier = before.come(listening.port);
            EXPECT_TRUE(served(listening.port)) << kind.name << " after " << before.before;
        }
    }
}

} // namespace
} // namespace tls_listeners_test
