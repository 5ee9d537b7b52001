#pragma once

#include <QByteArray>
#include <QPointer>
#include <QSslSocket>

#include <cstdint>

namespace peer {

class GameServer;

// One client connection of the loopback game server: cuts the stream at each zero byte
// (messages up to 64 KiB; a longer one closes the connection) and writes messages the same way.
class GameServerConnection {
public:
    static constexpr qsizetype kMaxMessageLength = 64 * 1024;

    GameServerConnection(GameServer& server, QSslSocket* socket);
    ~GameServerConnection();

    void send(const QByteArray& text);
    void sendRaw(const QByteArray& bytes);
    void close();
    bool isOpen() const;

    std::int32_t player = 0; // after the zone login
    int roomId = 0;

private:
    void readAvailable();

    GameServer& server_;
    QPointer<QSslSocket> socket_;
    QByteArray buffer_;
    bool closed_ = false;
};

} // namespace peer
