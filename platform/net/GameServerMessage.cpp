/*
 * Turns message text into a handler and body, and back; the zero byte is the caller's on both
 * ways. fromText() checks syntax, the outer object, "t" and "b" in that order and reports the
 * first failure.
 */
#include "platform/net/GameServerMessage.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace net {

std::optional<GameServerMessage> GameServerMessage::fromText(QByteArrayView text, QString* why)
{
    const auto fail = [why](const QString& reason) -> std::optional<GameServerMessage> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QJsonParseError error{};
    // fromJson copies what it needs; the view stays the caller's.
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not JSON: ") + error.errorString());
    if (!document.isObject())
        return fail(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    const QJsonValue handler = object.value(QStringLiteral("t"));
    const QJsonValue body = object.value(QStringLiteral("b"));
    // An absent key gives an undefined value, so a missing "t" fails here just as a number does.
    if (!handler.isString() || handler.toString().isEmpty())
        return fail(QStringLiteral("no handler \"t\""));
    // An empty object passes: {"t":"sys","b":{}} is a message whose command() is empty.
    if (!body.isObject())
        return fail(QStringLiteral("no body object \"b\""));
    return GameServerMessage{handler.toString(), body.toObject()};
}

QByteArray GameServerMessage::loginText(const QString& zone, const QString& user, const QString& password)
{
    return text(kSystemHandler, QJsonObject{{QStringLiteral("c"), kLoginCommand},
                                            {QStringLiteral("zone"), zone},
                                            {QStringLiteral("user"), user},
                                            {QStringLiteral("password"), password}});
}

QByteArray GameServerMessage::text(const QString& handler, const QJsonObject& body)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("t"), handler}, {QStringLiteral("b"), body}})
        .toJson(QJsonDocument::Compact);
}

} // namespace net
