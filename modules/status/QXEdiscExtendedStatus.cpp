/*
 * Reads the shared-folder details out of an extended status's JSON. The constructor parses the
 * data once and keeps the "edisc_info" object; the getters read from that copy and check the type
 * of each value. Without the object they return their empty answers.
 */
#include "modules/status/QXEdiscExtendedStatus.h"

#include "modules/status/QXExtendedStatusKinds.h"
#include "modules/status/QXTextValues.h"

#include "Framework/QXFramework/QXCategories/NSDate+DateStyle.h"

#include <QJsonObject>
#include <QTimeZone>

QXEdiscExtendedStatus::QXEdiscExtendedStatus(QString applicationName, QByteArray applicationData,
                                             quint32 applicationDataVersion)
    : QXExtendedStatus(std::move(applicationName), std::move(applicationData), applicationDataVersion)
{
    const auto json = QXExtendedStatusKinds::jsonObjectOfData(*this);
    if (json && json->value(QStringLiteral("edisc_info")).isObject())
        info_ = json->value(QStringLiteral("edisc_info")).toObject();
}

std::optional<QVariantMap> QXEdiscExtendedStatus::ediscInfo() const
{
    if (!info_)
        return std::nullopt;
    return info_->toVariantMap();
}

QString QXEdiscExtendedStatus::friendsPath() const
{
    if (!info_)
        return QString();
    const QJsonValue path = info_->value(QStringLiteral("for_friends_path"));
    return path.isString() ? path.toString() : QString();
}

bool QXEdiscExtendedStatus::isFriendsEmpty() const
{
    // A missing object or key counts as not empty, unlike QXContactExternals, whose own flag
    // starts as true.
    if (!info_)
        return false;
    const QJsonValue empty = info_->value(QStringLiteral("for_friends_empty"));
    if (empty.isBool())
        return empty.toBool();
    // A number counts as true unless it is 0.
    if (empty.isDouble())
        return empty.toDouble() != 0;
    if (empty.isString())
        return qxBoolValue(empty.toString());
    return false;
}

QDateTime QXEdiscExtendedStatus::friendsLastModificationDate() const
{
    if (!info_)
        return QDateTime();
    const QJsonValue time = info_->value(QStringLiteral("for_friends_last_modification_time"));
    if (!time.isString())
        return QDateTime();
    // Only the accepted form counts, and its wall-clock time is taken as UTC: the folder's
    // offset is not applied.
    const QString text = time.toString();
    if (!dateFromStringWithStyle(text, 1).isValid())
        return QDateTime();
    // The first 19 characters end at the seconds, which cuts off a fraction and the offset: a time
    // of "10:20:30+03:00" becomes 10:20:30 UTC, not 07:20:30. setTimeZone keeps the clock reading
    // and changes only the zone.
    QDateTime wall = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    wall.setTimeZone(QTimeZone::utc());
    return wall;
}
