#pragma once

#include "platform/ui/Image.h"

#include <QSizeF>
#include <QString>

#include <memory>

class QXClient;
class QXContextMutable;
class QXProfile;

// What the profile contexts need of the application delegate on behalf of their clients, and
// what the login and add-profile screens ask of it.
class QXContextApplication {
public:
    virtual ~QXContextApplication() = default;

    // Prepares a sign-in and ends in exactly one client->reconnectWithDeviceTokenAndState.
    virtual void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client) = 0;
    // The counted network-activity indicator: every true is matched by one false.
    virtual void setNetworkActivityIndicatorVisible(bool /*visible*/) {}
    virtual void showLoginView() {}

    // The profile's context, made (and registered) when the profile has none; null when the
    // application has no contexts to give.
    virtual std::shared_ptr<QXContextMutable> contextWithProfile(const std::shared_ptr<QXProfile>& /*profile*/)
    {
        return nullptr;
    }
    // False when this version is older than the configured minimal one; the application has
    // then told the user itself.
    virtual bool checkVersions() { return true; }
    // The avatar manager's picture of the number at that size in points when it is cached
    // already; nothing is fetched. A null image when there is none.
    virtual ui::Image cachedAvatarForUinSize(const QString& /*uin*/, const QSizeF& /*size*/) { return {}; }
};
