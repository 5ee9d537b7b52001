#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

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
    // Both seats agreed to a draw (the answer "YES" went to both).
    virtual void drawAgreed(GameRoom& /*room*/) {}
};

// The trivial game of the tests and of the demo until a game brings its own rules: every
// "mv" is accepted ("mvOK") and, against a bot, answered with a turn ("t") naming the move; a
// surrender ends the game with a result ("rs") to both seats.
class TrivialGameRules : public GameRules {
public:
    void playerAnnounced(GameRoom& room, int seat) override;
    void commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body) override;
};

} // namespace peer
