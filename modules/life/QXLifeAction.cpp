/*
 * Reads the "id" text of a JSON object into a numeric action id; a value that is no object leaves
 * the id at kUnknown.
 */
#include "modules/life/QXLifeAction.h"

#include <QJsonObject>
#include <QString>

QXLifeAction::QXLifeAction(const QJsonValue& json)
{
    if (json.isObject())
        action_id_ = actionIdFromString(json.toObject().value(QStringLiteral("id")));
}

qint32 QXLifeAction::actionIdFromString(const QJsonValue& value)
{
    // A non-string id becomes an empty text and so ends as kUnknown; matching is exact, so "Like"
    // is unknown too.
    const QString text = value.isString() ? value.toString() : QString();
    if (text == QStringLiteral("link"))
        return kLink;
    if (text == QStringLiteral("add_comment"))
        return kAddComment;
    if (text == QStringLiteral("like"))
        return kLike;
    if (text == QStringLiteral("custom"))
        return kCustom;
    return kUnknown;
}
