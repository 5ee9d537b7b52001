/*
 * Orders chats by one partner's number and derives a conversation key, both through the virtual
 * getters alone.
 */
#include "modules/archive/QXArchiveChatReading.h"

#include <QStringList>

#include <algorithm>

std::weak_ordering QXArchiveChatReading::compareByInterlocutors(const QXArchiveChatReading& other) const
{
    const auto mine = anyQXNumber();
    if (!mine)
        return std::weak_ordering::less;
    const auto theirs = other.anyQXNumber();
    if (!theirs)
        return std::weak_ordering::greater;
    return *mine <=> *theirs;
}

QString QXArchiveChatReading::conversationKey() const
{
    const QString conference = conferenceId();
    return conversationKeyOf(conference, conference.isEmpty() ? qxNumbers() : QList<qint64>());
}

QString QXArchiveChatReading::conversationKeyOf(const QString& conferenceId, QList<qint64> partners)
{
    // A conference is known by its id alone; the partners given are ignored.
    if (!conferenceId.isEmpty())
        return QStringLiteral("c") + conferenceId;
    // Sorting the by-value copy makes the key independent of the set's order: 7 and 3 give "p3,7",
    // as do 3 and 7.
    std::sort(partners.begin(), partners.end());
    QStringList numbers;
    numbers.reserve(partners.size());
    for (const qint64 number : partners)
        numbers << QString::number(number);
    return QStringLiteral("p") + numbers.join(QLatin1Char(','));
}
