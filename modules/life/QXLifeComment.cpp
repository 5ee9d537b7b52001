/*
 * Fills a comment from a JSON object field by field, leaving the sender's part to QXLifeContact.
 */
#include "modules/life/QXLifeComment.h"

#include "modules/life/QXLifeJSON.h"

using namespace qx_life;

QXLifeComment::QXLifeComment(const QJsonValue& json)
{
    // Anything but an object leaves the comment as if default-constructed, with its three texts
    // unset.
    if (!json.isObject())
        return;
    const QJsonObject object = json.toObject();
    comment_id_ = stringOf(object.value(QStringLiteral("id")));
    createdTime_ = stringOf(object.value(QStringLiteral("createdTime")));
    sender_ = QXLifeContact::lifeContactWithJSON(object.value(QStringLiteral("sender")));
    message_ = stringOf(object.value(QStringLiteral("message")));
}
