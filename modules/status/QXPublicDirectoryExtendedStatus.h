#pragma once

#include "protocol/QXExtendedStatus.h"

// The "pubdir" extended status: the user's public-directory data changed.
class QXPublicDirectoryExtendedStatus : public QXExtendedStatus {
public:
    using QXExtendedStatus::QXExtendedStatus;

    QString timestamp() const { return applicationDataAsString(); }
    quint32 publicDirectoryDataVersion() const { return applicationDataVersion(); }
};
