#pragma once

#include "protocol/QXExtendedStatus.h"

#include <QDateTime>
#include <QJsonObject>
#include <QVariantMap>

#include <optional>

// The "edisc" extended status: the user's cloud-disk folder shared with friends, as the JSON
// object "edisc_info" of the data.
class QXEdiscExtendedStatus : public QXExtendedStatus {
public:
    QXEdiscExtendedStatus(QString applicationName, QByteArray applicationData, quint32 applicationDataVersion);

    // "edisc_info"; none when the data is not a JSON object or the key holds no object.
    std::optional<QVariantMap> ediscInfo() const;
    // Its "for_friends_path" (a null text when missing or not a text).
    QString friendsPath() const;
    // Its "for_friends_empty" as a flag (NO when missing).
    bool isFriendsEmpty() const;
    // Its "for_friends_last_modification_time" (an invalid date when missing or in another form).
    QDateTime friendsLastModificationDate() const;
    quint32 ediscDataVersion() const { return applicationDataVersion(); }

private:
    std::optional<QJsonObject> info_;
};
