#include "platform/net/GameServerClient.h"

#include "platform/foundation/Log.h"
#include "platform/net/GameServerMessage.h"

#include <limits>
#include <utility>

namespace net {

namespace {

constexpr long kReadTag = 1;
constexpr long kWriteTag = 2;
// What one read takes at most; messages are cut from the stream whatever the size.
constexpr std::int64_t kReadChunk = 16 * 1024;

} // namespace

GameServerClient::GameServerClient(std::weak_ptr<GameServerClientDelegate> delegate) : delegate_(std::move(delegate)) {}

GameServerClient::~GameServerClient()
{
    if (socket_) {
        socket_->setDelegate({});
        // A close already under way sends what was written first; the socket sees it through.
        if (!closing_)
            socket_->disconnect();
    }
}

void GameServerClient::connectToHostPort(const QString& host, quint16 port)
{
    if (socket_) {
        socket_->setDelegate({});
        if (!closing_)
            socket_->disconnect();
    }
    connected_ = false;
    closing_ = false;
    started_ = true;
    reader_.reset();
    socket_ = std::make_shared<Socket>(weak_from_this());
    socket_->connectToHostOnPort(host, port);
    // The socket holds them until the handshake is done.
    for (const QByteArray& bytes : std::exchange(unsent_, {}))
        socket_->writeDataWithTag(bytes, kWriteTag);
}

void GameServerClient::loginToZoneWithUserNameAndPassword(const QString& zone, const QString& userName,
                                                          const QString& password)
{
    qCInfo(lcQXNet) << "game server: login to zone" << zone << "as" << userName;
    write(GameServerMessage::loginText(zone, userName, password) + '\0');
}

void GameServerClient::sendJSONText(const QString& text)
{
    sendPlainText(text);
}

void GameServerClient::sendPlainText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains('\0')) {
        qCWarning(lcQXNet) << "game server: a message holding a zero byte was not sent";
        return;
    }
    write(bytes.append('\0'));
}

void GameServerClient::write(const QByteArray& bytes)
{
    if (socket_)
        socket_->writeDataWithTag(bytes, kWriteTag);
    else if (!started_)
        unsent_.append(bytes);
    // Else the connection has ended: what is written now is lost, as on a closed connection.
}

void GameServerClient::disconnect()
{
    unsent_.clear();
    if (!socket_ || closing_)
        return;
    closing_ = true;
    // A move made just before the player leaves the game is still being written: it is the
    // player's last word to the game, and goes out before the close.
    socket_->disconnectAfterWriting();
}

void GameServerClient::readMore()
{
    if (socket_ && connected_)
        socket_->readAvailableDataWithTag(kReadChunk, kReadTag);
}

void GameServerClient::socketDidConnectToHostPort(Socket& socket, const QString&, quint16)
{
    if (&socket != socket_.get())
        return;
    const auto keep = shared_from_this();
    connected_ = true;
    readMore();
    if (const auto d = delegate_.lock())
        d->gameServerClientDidConnect(*this, true);
}

void GameServerClient::socketDidReadDataWithTag(Socket& socket, const QByteArray& data, long)
{
    if (&socket != socket_.get() || !connected_ || closing_)
        return;
    const auto keep = shared_from_this();
    const Socket* current = socket_.get();
    reader_.feed(data, [this, current](QByteArrayView text) {
        dispatch(text);
        // A delegate may have closed or replaced the connection.
        return socket_.get() == current && connected_ && !closing_;
    });
    if (reader_.isOverlong()) {
        qCWarning(lcQXNet) << "game server: a message over" << GameServerFrameReader::kMaxMessageLength
                           << "bytes; closing the connection";
        closing_ = true;
        socket_->disconnect();
        return;
    }
    if (socket_.get() != current) {
        reader_.reset(); // stopped for the old connection, not the new one
        return;
    }
    if (!reader_.isStopped())
        readMore();
}

bool GameServerClient::dispatch(QByteArrayView text)
{
    QString why;
    const std::optional<GameServerMessage> message = GameServerMessage::fromText(text, &why);
    if (!message) {
        qCWarning(lcQXNet) << "game server: message dropped," << why;
        return true;
    }
    const auto d = delegate_.lock();
    if (!message->isSystem()) {
        if (d)
            d->gameServerClientDidReceiveExtensionResponse(*this, message->body);
        return true;
    }
    const QString command = message->command();
    const QJsonObject& body = message->body;
    if (command == GameServerMessage::kLoginOkCommand || command == GameServerMessage::kLoginRefusedCommand) {
        if (d)
            d->gameServerClientDidLogin(*this, command == GameServerMessage::kLoginOkCommand,
                                        body.value(QStringLiteral("error")).toString());
    } else if (command == GameServerMessage::kRoomJoinedCommand) {
        const QJsonObject room = body.value(QStringLiteral("room")).toObject();
        const double id = room.value(QStringLiteral("id")).toDouble(0);
        if (id < 1 || id > double(std::numeric_limits<int>::max()) || id != double(qint64(id))) {
            qCWarning(lcQXNet) << "game server: room joined without a valid room id";
            return true;
        }
        if (d)
            d->gameServerClientDidJoinRoom(*this, GameServerRoom{int(id), room.value(QStringLiteral("name")).toString()});
    } else if (command == GameServerMessage::kLogoutCommand) {
        if (d)
            d->gameServerClientDidLogout(*this, body.value(QStringLiteral("success")).toBool(false));
    } else {
        qCWarning(lcQXNet) << "game server: unknown system message" << command << "dropped";
    }
    return true;
}

void GameServerClient::socketDidDisconnectWithError(Socket& socket, const std::optional<fnd::Error>& error)
{
    if (&socket != socket_.get())
        return;
    const auto keep = shared_from_this();
    const bool wasConnected = connected_;
    const bool own = closing_;
    connected_ = false;
    closing_ = false;
    // Held until the callback has returned: the delegate may drop this client inside it.
    const auto ended = std::move(socket_);
    socket_.reset();
    if (error)
        qCInfo(lcQXNet) << "game server: connection ended:" << error->debugDescription();
    const auto d = delegate_.lock();
    if (!d)
        return;
    if (wasConnected)
        d->gameServerClientDidLoseConnection(*this);
    else if (!own)
        d->gameServerClientDidConnect(*this, false);
}

} // namespace net
