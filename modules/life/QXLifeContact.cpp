/*
 * Reads a sender's JSON object field by field into a contact, through the shared JSON helpers. Ids
 * that give no text end as 0.
 */
#include "modules/life/QXLifeContact.h"

#include "modules/life/QXLifeJSON.h"

using namespace qx_life;

QXLifeContact::QXLifeContact(const QJsonValue& json)
{
    if (!json.isObject())
        return;
    const QJsonObject object = json.toObject();
    const std::optional<QString> id = stringOf(object.value(QStringLiteral("id")));
    contact_id_ = id ? integerOfText(*id) : 0;
    label_ = stringOf(object.value(QStringLiteral("label")));
    // The id's text serves as the name to show, so the label stays unset only when neither gives
    // text.
    if (!label_)
        label_ = id;
    const std::optional<QString> master = stringOf(object.value(QStringLiteral("masterId")));
    masterId_ = master ? integerOfText(*master) : 0;
    type_ = typeFromString(object.value(QStringLiteral("type")));
}

qint32 QXLifeContact::typeFromString(const QJsonValue& value)
{
    // A value that is no string compares as empty text and ends as kUnknown.
    const QString text = value.isString() ? value.toString() : QString();
    if (text == QStringLiteral("user"))
        return kUser;
    if (text == QStringLiteral("group"))
        return kGroup;
    if (text == QStringLiteral("conference"))
        return kConference;
    return kUnknown;
}
