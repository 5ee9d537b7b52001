#pragma once

#include <QJsonObject>
#include <QString>

namespace net {

class GameServerClient;

// The room the game server put the player in.
struct GameServerRoom {
    int id = 0;
    QString name;
};

// Events of a GameServerClient, all on the main thread. Every operation is optional.
class GameServerClientDelegate {
public:
    virtual ~GameServerClientDelegate() = default;
    // The connection attempt ended: open (true) or failed (false).
    virtual void gameServerClientDidConnect(GameServerClient&, bool /*success*/) {}
    // The server's answer to the zone login; `error` is its reason for a refusal.
    virtual void gameServerClientDidLogin(GameServerClient&, bool /*success*/, const QString& /*error*/) {}
    virtual void gameServerClientDidJoinRoom(GameServerClient&, const GameServerRoom& /*room*/) {}
    // An open connection ended: closed by the server, broken, or closed with disconnect().
    virtual void gameServerClientDidLoseConnection(GameServerClient&) {}
    virtual void gameServerClientDidLogout(GameServerClient&, bool /*success*/) {}
    // An extension message: its body (the "b" object).
    virtual void gameServerClientDidReceiveExtensionResponse(GameServerClient&, const QJsonObject& /*data*/) {}
};

} // namespace net
