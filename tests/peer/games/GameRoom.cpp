/*
 * Finds a player's seat in a two-seat room and wraps the messages that go out to it. sendReply()
 * puts a command and its fields into an "o" object and hands that to send(), which adds the outer
 * envelope and drops messages for a seat without an open connection.
 */
#include "tests/peer/games/GameRoom.h"

#include "tests/peer/games/GameServerConnection.h"

#include <QJsonDocument>

namespace peer {

GameRoom::GameRoom(int id, QString name, int gameId, QString extension)
    : id_(id), name_(std::move(name)), gameId_(gameId), extension_(std::move(extension))
{
}

int GameRoom::seatOf(std::int32_t player) const
{
    for (int i = 0; i < 2; ++i)
        if (seats_[std::size_t(i)].player == player)
            return i;
    return -1;
}

void GameRoom::send(int seat, const QJsonObject& body)
{
    // at() throws for a seat other than 0 or 1, such as the -1 of seatOf().
    const Seat& target = seats_.at(std::size_t(seat));
    if (target.bot || !target.connection || !target.connection->isOpen())
        return;
    target.connection->send(QJsonDocument(QJsonObject{{QStringLiteral("t"), QStringLiteral("xt")}, {QStringLiteral("b"), body}})
                                .toJson(QJsonDocument::Compact));
}

void GameRoom::sendReply(int seat, const QString& command, QJsonObject fields)
{
    // insert() replaces a "_cmd" already among the fields, so the argument wins.
    fields.insert(QStringLiteral("_cmd"), command);
    send(seat, QJsonObject{{QStringLiteral("o"), fields}});
}

} // namespace peer
