#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <cmath>
#include <optional>

// How the invitations client reads the service's values: ids and codes come as numbers or as
// texts, and both read as the same decimal text.
namespace qx_invitations {

inline QString textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 9.2e18)
            return QString::number(value.toInteger());
        return QString::number(number, 'g', 17);
    }
    return QString();
}

inline QString textOf(const QVariant& value)
{
    return textOf(QJsonValue::fromVariant(value));
}

// The "result" object of an answer, or none when the body is not such a JSON document.
inline std::optional<QJsonObject> resultOf(const QByteArray& body)
{
    const QJsonValue result = QJsonDocument::fromJson(body).object().value(QStringLiteral("result"));
    return result.isObject() ? std::optional<QJsonObject>(result.toObject()) : std::nullopt;
}

} // namespace qx_invitations
