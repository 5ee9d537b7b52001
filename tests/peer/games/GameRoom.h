#pragma once

#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>

namespace peer {

class GameServerConnection;

// One room of the loopback game server: a game between two seats, each a player (by QX
// number) on a connection, or a bot seat that the game's rules play.
class GameRoom {
public:
    struct Seat {
        std::int32_t player = 0;
        bool bot = false;
        bool claimed = false; // a session of the player names this room
        GameServerConnection* connection = nullptr; // while the player is connected
    };

    GameRoom(int id, QString name, int gameId, QString extension);

    int id() const { return id_; }
    const QString& name() const { return name_; }
    int gameId() const { return gameId_; }
    const QString& extension() const { return extension_; }
    Seat& seat(int index) { return seats_.at(std::size_t(index)); }
    const Seat& seat(int index) const { return seats_.at(std::size_t(index)); }
    // The seat of a player; -1 when the player has none here.
    int seatOf(std::int32_t player) const;
    static int other(int seat) { return 1 - seat; }

    // An extension message {"t":"xt","b":body} to a seat's connection (none for a bot or an
    // absent player).
    void send(int seat, const QJsonObject& body);
    // A reply in the "o" object: {"o":{"_cmd":command, ...fields}}.
    void sendReply(int seat, const QString& command, QJsonObject fields = {});

    int keepAlives() const { return keepAlives_; }
    void countKeepAlive() { ++keepAlives_; }

private:
    int id_;
    QString name_;
    int gameId_;
    QString extension_;
    std::array<Seat, 2> seats_;
    int keepAlives_ = 0;
};

} // namespace peer
