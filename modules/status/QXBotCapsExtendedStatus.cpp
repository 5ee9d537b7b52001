/*
 * Parses the status data as a JSON object once, on construction, and answers both message getters
 * from that kept object through text().
 */
#include "modules/status/QXBotCapsExtendedStatus.h"

#include "modules/status/QXExtendedStatusKinds.h"

QXBotCapsExtendedStatus::QXBotCapsExtendedStatus(QString applicationName, QByteArray applicationData,
                                                 quint32 applicationDataVersion)
    : QXExtendedStatus(std::move(applicationName), std::move(applicationData), applicationDataVersion),
      json_(QXExtendedStatusKinds::jsonObjectOfData(*this))
{
}

std::optional<QString> QXBotCapsExtendedStatus::welcomeMessage() const
{
    return text(QStringLiteral("welcomeMsg"));
}

std::optional<QString> QXBotCapsExtendedStatus::autoMessage() const
{
    return text(QStringLiteral("autoMsg"));
}

// An absent key gives an undefined JSON value, which is no string, so it ends as none too. An
// empty string in the object is returned as a text.
std::optional<QString> QXBotCapsExtendedStatus::text(const QString& key) const
{
    if (!json_)
        return std::nullopt;
    const QJsonValue value = json_->value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}
