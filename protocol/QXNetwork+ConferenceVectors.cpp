// The two lists that conference records carry: members with their privileges, and the
// conference's properties with a privileges value each.
#include "protocol/QXNetwork.h"
#include "protocol/QXRecordBuilder.h"

#include <QStringDecoder>

#include <utility>
#include <vector>

namespace {

// The users of a dictionary as (user, privileges) pairs; a key that is not a number names no user.
std::vector<std::pair<std::uint32_t, std::uint32_t>> conferenceUserPrivilegePairs(const QVariantMap& users)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    pairs.reserve(static_cast<std::size_t>(users.size()));
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        bool isNumber = false;
        const qlonglong user = it.key().toLongLong(&isNumber);
        if (!isNumber)
            continue;
        pairs.emplace_back(static_cast<std::uint32_t>(user), static_cast<std::uint32_t>(it.value().toLongLong()));
    }
    return pairs;
}

// The text of UTF-8 bytes, or nothing when they are not valid UTF-8.
std::optional<QString> conferenceVectorText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

void QXNetwork::writeUserAndPrivilegesVectorToData(const QVariantMap& users, QByteArray& data)
{
    const auto pairs = conferenceUserPrivilegePairs(users);
    QXRecordBuilder record(data);
    record.appendU32(static_cast<std::uint32_t>(pairs.size()));
    for (const auto& [user, privileges] : pairs)
        record.appendU32(user).appendU32(privileges);
}

void QXNetwork::writeUserAndPrivilegesMapToData(const QVariantMap& users, QByteArray& data)
{
    const auto pairs = conferenceUserPrivilegePairs(users);
    QXRecordBuilder record(data);
    record.appendU32(static_cast<std::uint32_t>(pairs.size()));
    for (const auto& [user, privileges] : pairs)
        record.appendU8(4).appendU8(4).appendU32(user).appendU32(privileges);
}

// The count is that of the properties actually written, so that a privilege entry without its
// property cannot put the count out of step with the entries that follow it.
void QXNetwork::writeKeyValuePrivilegeVectorToData(const QVariantMap& properties, QByteArray& data)
{
    QStringList keys;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        if (!it.key().contains(kConferencePrivilegeSuffix))
            keys << it.key();
    QXRecordBuilder record(data);
    record.appendU32(static_cast<std::uint32_t>(keys.size()));
    for (const QString& key : std::as_const(keys))
        record.appendText(key)
            .appendText(properties.value(key).toString())
            .appendU32(static_cast<std::uint32_t>(properties.value(key + kConferencePrivilegeSuffix).toLongLong()));
}

std::optional<QVariantMap> QXNetwork::parseUserAndPrivilegesVector(QXRecordCursor& position)
{
    const std::uint32_t count = position.readU32();
    if (position.overrun() || count > kMaxConferenceVectorCount)
        return std::nullopt;
    QVariantMap users;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t user = position.readU32();
        const std::uint32_t privileges = position.readU32();
        if (position.overrun())
            return std::nullopt;
        users.insert(QString::number(static_cast<qint32>(user)), static_cast<qint32>(privileges));
    }
    return users;
}

std::optional<QVariantMap> QXNetwork::parseKeyValuePrivilegeVector(QXRecordCursor& position)
{
    const std::uint32_t count = position.readU32();
    if (position.overrun() || count > kMaxConferenceVectorCount)
        return std::nullopt;
    QVariantMap properties;
    for (std::uint32_t i = 0; i < count; ++i) {
        const QByteArrayView key = position.readBytes(position.readU32());
        const QByteArrayView value = position.readBytes(position.readU32());
        const std::uint32_t privileges = position.readU32();
        if (position.overrun())
            return std::nullopt;
        const auto keyText = conferenceVectorText(key);
        const auto valueText = conferenceVectorText(value);
        // A property whose key or value is not text is left out; the rest is read.
        if (!keyText || !valueText)
            continue;
        properties.insert(*keyText, *valueText);
        properties.insert(*keyText + kConferencePrivilegeSuffix, static_cast<qint32>(privileges));
    }
    return properties;
}
