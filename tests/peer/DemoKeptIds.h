#pragma once

#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>

namespace peer {

// 64-bit ids in the demo's record are decimal text: a JSON number would not hold every one.
inline QString keptIdText(std::uint64_t id)
{
    return QString::number(id);
}

inline std::optional<std::uint64_t> keptId(const QJsonValue& value)
{
    bool ok = false;
    const std::uint64_t id = value.toString().toULongLong(&ok);
    return ok ? std::optional<std::uint64_t>(id) : std::nullopt;
}

} // namespace peer
