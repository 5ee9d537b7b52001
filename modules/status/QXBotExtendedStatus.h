#pragma once

#include "protocol/QXExtendedStatus.h"

// The "bot" extended status: whether the user is a bot.
class QXBotExtendedStatus : public QXExtendedStatus {
public:
    using QXExtendedStatus::QXExtendedStatus;

    // The data text read as a flag (NO when the data is not text).
    bool isBot() const;
    quint32 botDataVersion() const { return applicationDataVersion(); }
};
