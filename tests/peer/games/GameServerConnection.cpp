/*
 * Cuts the byte stream of one TLS socket into zero-terminated messages for the game server and
 * writes replies with the same ending. Bytes go from readyRead through buffer_ to
 * GameServer::connectionReceived. closed_ is shared by both ways of ending, so connectionClosed is
 * reported once.
 */
#include "tests/peer/games/GameServerConnection.h"

#include "tests/peer/games/GameServer.h"

namespace peer {

GameServerConnection::GameServerConnection(GameServer& server, QSslSocket* socket) : server_(server), socket_(socket)
{
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this] { readAvailable(); });
    QObject::connect(socket, &QSslSocket::disconnected, socket, [this] {
        if (!closed_) {
            closed_ = true;
            server_.connectionClosed(*this);
        }
    });
}

GameServerConnection::~GameServerConnection()
{
    // The handlers capture this, and abort() can emit disconnected, so they are cut off first.
    if (socket_) {
        QObject::disconnect(socket_, nullptr, nullptr, nullptr);
        socket_->abort();
        socket_->deleteLater();
    }
}

void GameServerConnection::readAvailable()
{
    if (!socket_ || closed_)
        return;
    buffer_ += socket_->readAll();
    qsizetype end;
    // closed_ is tested each round because the server may close this connection while handling a
    // message.
    while (!closed_ && (end = buffer_.indexOf('\0')) >= 0) {
        const QByteArray text = buffer_.left(end);
        buffer_.remove(0, end + 1);
        server_.connectionReceived(*this, text);
    }
    if (!closed_ && buffer_.size() > kMaxMessageLength) {
        server_.violation(QStringLiteral("a message over 64 KiB"));
        close();
    }
}

void GameServerConnection::send(const QByteArray& text)
{
    sendRaw(text + '\0');
}

void GameServerConnection::sendRaw(const QByteArray& bytes)
{
    if (socket_ && !closed_)
        socket_->write(bytes);
}

void GameServerConnection::close()
{
    if (closed_)
        return;
    // Set before disconnecting, so the disconnected handler does not report a second time.
    closed_ = true;
    if (socket_) {
        socket_->flush();
        socket_->disconnectFromHost();
    }
    server_.connectionClosed(*this);
}

bool GameServerConnection::isOpen() const
{
    return socket_ && !closed_;
}

} // namespace peer
