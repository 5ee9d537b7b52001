#pragma once

#include <QJsonObject>

#include <optional>

class QXExtendedStatus;

// The status subsystem's kinds of extended status ("avatar", "bot", "botCaps", "edisc",
// "pubdir"), registered with the connection's factory at start-up.
class QXExtendedStatusKinds {
public:
    // Registers every kind; calling it again changes nothing. Main thread.
    static void registerKinds();

    // The data read as a JSON object: none when it is not UTF-8 text or not a JSON object.
    static std::optional<QJsonObject> jsonObjectOfData(const QXExtendedStatus& status);
};
