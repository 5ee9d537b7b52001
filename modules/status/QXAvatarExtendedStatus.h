#pragma once

#include "protocol/QXExtendedStatus.h"

// The "avatar" extended status: the user's avatar changed.
class QXAvatarExtendedStatus : public QXExtendedStatus {
public:
    using QXExtendedStatus::QXExtendedStatus;

    // The data text: the time of the change in seconds since 1970, in decimal.
    QString timestamp() const { return applicationDataAsString(); }
    quint32 avatarDataVersion() const { return applicationDataVersion(); }
};
