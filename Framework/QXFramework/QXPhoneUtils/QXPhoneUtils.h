#pragma once

#include <QString>
#include <QUrl>

// Calls a user through the phone gateway: the gateway's number, two pauses and the user's
// number as the extension. The gateway's number is the user-defaults setting
// kQXPhoneGatewayNumberKey.
class QXPhoneUtils {
public:
    inline static const QString kQXPhoneGatewayNumberKey = QStringLiteral("QXPhoneGatewayNumber");

    // "tel:<gateway>,,<uin>"; an invalid URL when no gateway is set or when either number holds
    // anything but digits (a leading "+" allowed in the gateway's).
    static QUrl dialURLForUin(const QString& uin);
    // Opens that URL through the application, which hands it to the phone. False when the URL
    // cannot be made or the application refuses it (a desktop has no telephony handler).
    static bool dialForUin(const QString& uin);
};
