/*
 * Gives an application's owner a set of hooks with do-nothing defaults, so that a subclass
 * overrides just the moments it cares about. The Application comes first in the arguments,
 * followed by what the moment carries. The defaults that answer accept a launch with true and turn
 * a URL down with false.
 */
#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace ui {

class Application;
class LocalNotification;

// The application's owner: told of launch, of the moves between active, inactive and
// background, of termination, of URLs and notifications that reach the application.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(Application*, const QVariantMap&) { return true; }
    virtual void applicationWillResignActive(Application*) {}
    virtual void applicationDidBecomeActive(Application*) {}
    virtual void applicationDidEnterBackground(Application*) {}
    virtual void applicationWillEnterForeground(Application*) {}
    virtual void applicationWillTerminate(Application*) {}
    virtual void applicationDidReceiveMemoryWarning(Application*) {}
    virtual bool applicationHandleOpenURL(Application*, const QUrl&) { return false; }
    // By default the source application and annotation are dropped and the URL goes on to
    // applicationHandleOpenURL, so overriding the short form is enough. An override of this one
    // cuts the short form off unless it calls it.
    virtual bool applicationOpenURLSourceApplicationAnnotation(Application* application, const QUrl& url,
                                                               const QString&, const QVariant&)
    {
        return applicationHandleOpenURL(application, url);
    }
    virtual void applicationDidReceiveLocalNotification(Application*, std::shared_ptr<LocalNotification>) {}
    virtual void applicationDidReceiveRemoteNotification(Application*, const QVariantMap&) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application*, const QByteArray&) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application*, const fnd::Error&) {}
};

} // namespace ui
