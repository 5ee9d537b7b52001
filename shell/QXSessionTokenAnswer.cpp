/*
 * Walks down the answer's JSON to the token; a missing or wrongly typed level reads as an empty
 * object, so failures end in an empty string.
 */
#include "shell/QXSessionTokenAnswer.h"

#include <QJsonDocument>
#include <QJsonObject>

QString QXSessionTokenAnswer::tokenFromAnswer(QByteArrayView answer)
{
    const QJsonDocument document = QJsonDocument::fromJson(answer.toByteArray());
    if (!document.isObject())
        return {};
    const QJsonValue token = document.object().value(QStringLiteral("result")).toObject().value(QStringLiteral("token"));
    return token.isString() ? token.toString() : QString();
}
