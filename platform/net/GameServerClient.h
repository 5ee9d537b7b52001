#pragma once

#include "platform/net/GameServerClientDelegate.h"
#include "platform/net/GameServerFrameReader.h"
#include "platform/net/Socket.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace net {

// The client of a multiplayer game server: one TLS connection (chain and host verified as
// every Socket does) carrying messages that are each their UTF-8 text and one zero byte (see
// GameServerMessage for the JSON ones). Messages written before the connection is open are
// sent once it opens. A message from the server longer than 64 KiB closes the connection (the
// delegate hears it lost); one that is not a JSON object with "t" and a "b" object is dropped
// and logged. Lives on the main thread; hold it in a std::shared_ptr.
class GameServerClient : public SocketDelegate, public std::enable_shared_from_this<GameServerClient> {
public:
    explicit GameServerClient(std::weak_ptr<GameServerClientDelegate> delegate);
    ~GameServerClient() override;
    GameServerClient(const GameServerClient&) = delete;
    GameServerClient& operator=(const GameServerClient&) = delete;

    // Starts connecting; the result comes as gameServerClientDidConnect.
    void connectToHostPort(const QString& host, quint16 port);
    // The zone login; the password never reaches a log.
    void loginToZoneWithUserNameAndPassword(const QString& zone, const QString& userName, const QString& password);
    // One message each. A text holding a zero byte would cut itself in two: it is dropped.
    // Once a connection has ended, messages are lost until the next connectToHostPort.
    void sendJSONText(const QString& text);
    void sendPlainText(const QString& text);
    // Closes the connection once what was written has gone out; an open one is then reported
    // lost, an attempt ends silently.
    void disconnect();
    bool isConnected() const { return connected_; }

    std::weak_ptr<GameServerClientDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<GameServerClientDelegate> delegate) { delegate_ = std::move(delegate); }

    void socketDidConnectToHostPort(Socket&, const QString& host, quint16 port) override;
    void socketDidReadDataWithTag(Socket&, const QByteArray& data, long tag) override;
    void socketDidDisconnectWithError(Socket&, const std::optional<fnd::Error>& error) override;

private:
    void write(const QByteArray& bytes);
    void readMore();
    bool dispatch(QByteArrayView text);

    std::weak_ptr<GameServerClientDelegate> delegate_;
    std::shared_ptr<Socket> socket_;
    GameServerFrameReader reader_;
    QList<QByteArray> unsent_; // written before connectToHostPort
    bool started_ = false; // connectToHostPort was called
    bool connected_ = false;
    bool closing_ = false;
};

} // namespace net
