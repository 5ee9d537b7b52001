#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <set>

namespace peer {

class GameRoom;

// A game's rules and its bot seat on the loopback game server: each game plugs in its own.
// The server handles the shared commands ("lg", the draw dialogs, the keep-alive) and hands
// the rest ("sur", "mv" and the game's own commands) here. A bot seat is a seat with no
// connection: the rules play it by sending the human seat what the bot did.
class GameRules {
public:
    virtual ~GameRules() = default;
    // The player in `seat` announced itself with "lg" (its "logOK" is already sent).
    virtual void playerAnnounced(GameRoom& /*room*/, int /*seat*/) {}
    // A command that is not a shared one, with the message's body.
    virtual void commandReceived(GameRoom& /*room*/, int /*seat*/, const QString& /*command*/,
                                 const QJsonObject& /*body*/) {}
    // How the game writes the room id of its own command: as a JSON string (true) or number
    // (false); nothing accepts both.
    virtual std::optional<bool> roomIdQuoted(const QString& /*command*/) const { return std::nullopt; }
    // The bot seat's answer to a draw offer: "YES", "NO", or empty for none.
    virtual QString botDrawAnswer() const { return QStringLiteral("NO"); }
    // A draw offer was answered ("YES", "NO" or "CANCEL"), after both seats were told.
    virtual void drawAnswered(GameRoom& /*room*/, const QString& /*response*/) {}
    // Whether the game of a room has ended with its result (a player who comes back to a room
    // whose game goes on takes it up again).
    virtual bool isOver(int /*roomId*/) const { return false; }
};

// The trivial game of the tests and of the demo until a game brings its own rules: every
// "mv" is accepted ("mvOK") and, against a bot, answered with a turn ("t") naming the move; a
// surrender ends the game with a result ("rs") to both seats.
class TrivialGameRules : public GameRules {
public:
    void playerAnnounced(GameRoom& room, int seat) override;
    void commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body) override;
    bool isOver(int roomId) const override { return ended_.count(roomId) > 0; }

private:
    std::set<int> ended_;
};

} // namespace peer
