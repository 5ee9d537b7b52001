#pragma once

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "platform/foundation/Clock.h"

#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace peer {

// The numbers of the demo's record, read as the client reads numbers from outside: each in
// its range, or none (an entry of a record damaged or edited by hand is then left out alone).

// 64-bit ids are decimal text: a JSON number would not hold every one.
inline QString keptIdText(std::uint64_t id)
{
    return QString::number(id);
}

inline std::optional<std::uint64_t> keptId(const QJsonValue& value)
{
    return value.isString() ? qxCheckedNumber<std::uint64_t>(value.toString()) : std::nullopt;
}

// A number kept as a JSON number, as the type T it becomes.
template <class T>
std::optional<T> keptNumber(const QJsonValue& value, T minimum = std::numeric_limits<T>::lowest(),
                            T maximum = std::numeric_limits<T>::max())
{
    return value.isDouble() ? qxCheckedNumber<T>(value, minimum, maximum) : std::nullopt;
}

// How far a kept time may lie ahead of this run's clock as it is: a clock set back a little
// between two runs keeps the record's times.
inline constexpr qint64 kKeptClockSlack = 24 * 3600;

// A time kept as seconds since 1970, from `earliest` on. One further ahead than the slack (a
// clock set back further, or damage) is brought to this run's clock: what it dates stays, now.
inline std::optional<qint64> keptTime(const QJsonValue& value, qint64 earliest = 0)
{
    const auto time = keptNumber<qint64>(value, earliest);
    const qint64 now = fnd::Clock::shared()->now().toSecsSinceEpoch();
    if (time && *time > now + kKeptClockSlack)
        return std::max(now, earliest);
    return time;
}

} // namespace peer
