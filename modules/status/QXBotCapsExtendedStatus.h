#pragma once

#include "protocol/QXExtendedStatus.h"

#include <QJsonObject>

#include <optional>

// The "botCaps" extended status: a bot's JSON object with its welcome and automatic messages.
class QXBotCapsExtendedStatus : public QXExtendedStatus {
public:
    QXBotCapsExtendedStatus(QString applicationName, QByteArray applicationData, quint32 applicationDataVersion);

    // "welcomeMsg" and "autoMsg" of the object; none when the data is not a JSON object or the
    // key does not hold a text.
    std::optional<QString> welcomeMessage() const;
    std::optional<QString> autoMessage() const;
    quint32 botCapsDataVersion() const { return applicationDataVersion(); }

private:
    std::optional<QString> text(const QString& key) const;
    std::optional<QJsonObject> json_;
};
