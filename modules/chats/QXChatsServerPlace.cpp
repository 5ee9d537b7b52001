/*
 * Gives a message its second on the server's clock and, unless the device stamped it, its archive
 * id; goesBefore compares the seconds first and the ids only when both are there.
 */
#include "modules/chats/QXChatsServerPlace.h"

#include "modules/chats/QXChatsMessage.h"

#include <QDateTime>
#include <QString>

QXChatsServerPlace QXChatsServerPlace::ofMessage(const QXChatsMessage& message, double serverTimeInterval)
{
    QXChatsServerPlace place;
    place.second = message.timestampOnServerClock(serverTimeInterval).toSecsSinceEpoch();
    if (!message.isStampedHere())
        place.id = message.messageId().toULongLong();
    return place;
}

bool QXChatsServerPlace::goesBefore(const QXChatsServerPlace& other) const
{
    if (second != other.second)
        return second < other.second;
    return !(id && other.id) || *id < *other.id;
}
