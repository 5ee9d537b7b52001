/*
 * Plays the smallest two-seat exchange: both seats get a start message once the other side is
 * present, a move is confirmed to its sender and passed on unchecked to the opponent, and a
 * surrender marks the room's game as ended and sends both seats a result.
 */
#include "tests/peer/games/GameRoom.h"
#include "tests/peer/games/GameRules.h"

namespace peer {

void TrivialGameRules::playerAnnounced(GameRoom& room, int seat)
{
    // The game starts once the human seats are in; a bot seat is always in.
    const GameRoom::Seat& other = room.seat(GameRoom::other(seat));
    if (!other.bot && !other.connection)
        return;
    for (int s = 0; s < 2; ++s)
        room.sendReply(s, QStringLiteral("gs"), {{QStringLiteral("first"), s == 0}});
}

void TrivialGameRules::commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body)
{
    const int other = GameRoom::other(seat);
    if (command == QStringLiteral("mv")) {
        const QJsonValue move = body.value(QStringLiteral("p")).toObject().value(QStringLiteral("data"));
        room.sendReply(seat, QStringLiteral("mvOK"));
        room.sendReply(other, QStringLiteral("t"), {{QStringLiteral("move"), move}});
        // A bot seat answers at once by sending the same move back, marked as the bot's.
        if (room.seat(other).bot)
            room.sendReply(seat, QStringLiteral("t"), {{QStringLiteral("move"), move}, {QStringLiteral("bot"), true}});
    } else if (command == QStringLiteral("sur")) {
        ended_.insert(room.id());
        room.sendReply(seat, QStringLiteral("rs"), {{QStringLiteral("won"), false}});
        room.sendReply(other, QStringLiteral("rs"), {{QStringLiteral("won"), true}});
    }
}

} // namespace peer
