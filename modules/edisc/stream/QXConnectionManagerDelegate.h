#pragma once

#include <QString>

// Told of the answers to the signalling requests, each as the whole body decoded as UTF-8.
class QXConnectionManagerDelegate {
public:
    virtual ~QXConnectionManagerDelegate() = default;
    virtual void didReceivedInviteResponseString(const QString& /*answer*/) {}
    virtual void didReceivedVideoUploadResponse(const QString& /*answer*/) {}
    virtual void didReceivedByeResponseString(const QString& /*answer*/) {}
};
