#pragma once

#include <QString>
#include <QVariantMap>

// Who asked the web-apps client for an application's information.
class QXAppsAPIDelegate {
public:
    virtual ~QXAppsAPIDelegate() = default;
    // appInfoReceivedSuccessfully:forAppRequest: the parsed answer (empty when it was no JSON
    // object) and the app request (the short name, followed by the parameters when any).
    virtual void appInfoReceivedSuccessfullyForAppRequest(const QVariantMap& /*answer*/, const QString& /*appRequest*/) {}
    // The request failed in transport or was cancelled: whoever covers the screen while it
    // waits takes the cover away.
    virtual void appInfoRequestDidEnd(const QString& /*appRequest*/) {}
};
