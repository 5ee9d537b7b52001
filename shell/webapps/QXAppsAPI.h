#pragma once

#include "shell/toolbox/QXToolboxEntry.h"
#include "shell/webapps/QXAppsAPIDelegate.h"

#include "platform/net/HttpConnectionDelegate.h"
#include "platform/net/HttpRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class QXContextMutable;
class QXProfile;

namespace net {
class HttpConnection;
}

// The client of the web-apps service for one profile context: the user's list of web
// applications (stored as the profile attribute "extAppsList"), one application's information,
// and the authorisation cookie the web-app pages need. One asynchronous request at a time;
// the newer one wins. Every request carries the profile's access token. Hold it in a
// std::shared_ptr.
class QXAppsAPI : public net::HttpConnectionDelegate, public std::enable_shared_from_this<QXAppsAPI> {
public:
    enum Action { ActionNone = 0, ActionList = 1, ActionInfo = 2 };

    static inline const QString kExtAppsListKey = QStringLiteral("extAppsList");
    static inline const QString kExtAppsListReloadPendingKey = QStringLiteral("extAppsListReloadPending");
    static inline const QString kExtAppsListReloaded = QStringLiteral("extAppsListReloaded");
    // Answers beyond this are no answer of the service.
    static constexpr qsizetype kMaxAnswerBytes = 1 << 20;

    // initWithContext:
    static std::shared_ptr<QXAppsAPI> initWithContext(const std::shared_ptr<QXContextMutable>& context);
    explicit QXAppsAPI(std::weak_ptr<QXContextMutable> context);
    ~QXAppsAPI() override;

    void setDelegate(std::weak_ptr<QXAppsAPIDelegate> delegate) { delegate_ = std::move(delegate); }
    int appsAPIAction() const { return action_; }
    const QString& appRequest() const { return appRequest_; }

    // Starts the list request unless one is pending ("extAppsListReloadPending" present and not
    // "NO"); the answer is stored as received and "extAppsListReloaded" is posted.
    void reloadMyApps();
    // The stored list as toolbox entries, in the list's order.
    std::vector<QXToolboxEntry> myApps() const;
    // getInfoForApp:withParameters:
    void getInfoForAppWithParameters(const QString& shortName, const QString& parameters);
    void cancelActualRequest();
    // Fetches the web authorisation cookie into the shared cookie store. Blocks: run it on a
    // worker.
    void setAuthorizationCookie();

    // " @ "-joined module URL of a web app → scheme, URL text, title; none without " @ ".
    static std::optional<QStringList> partsOfModuleURL(const QString& moduleURL);
    // A web-app link → "appName", "appParams" ("/a/b" or empty) and "appLink".
    static QVariantMap partsOfAppURL(const QString& link);
    // The web-app link marker: a dot, the portal's domain and "/#app/" (a setting).
    static QString webAppMarker();
    static void setWebAppMarker(const QString& marker);
    // The list answer's applications as entries (nothing for anything unreadable).
    static std::vector<QXToolboxEntry> appsFromList(const QByteArray& listAnswer);

    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse&) override;
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection&) override;
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error& error) override;

private:
    std::shared_ptr<QXProfile> profile() const;
    QString serviceBase() const;
    net::HttpRequest authorizedRequest(const QUrl& url) const;
    void start(Action action, const QUrl& url);
    // Back to no action and the indicator off.
    void endAction();
    void setIndicator(bool visible) const;

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXAppsAPIDelegate> delegate_;
    Action action_ = ActionNone;
    QString appRequest_;
    QByteArray receivedData_;
    bool overflow_ = false;
    std::shared_ptr<net::HttpConnection> connection_;
};
