#pragma once

#include "shell/toolbox/QXToolboxEntry.h"
#include "shell/webapps/QXAppsAPIDelegate.h"

#include "platform/net/HttpConnectionDelegate.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertViewDelegate.h"

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include "platform/foundation/Clock.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace net {
class SynchronousLoadCancel;
}

class QXAppToolboxModuleModel;
class QXBridgeCall;
class QXContextMutable;
class QXProfile;

namespace net {
class HttpConnection;
}

// The client of the web-apps service for one profile context: the user's list of web
// applications (stored as the profile attribute "extAppsList"), one application's information,
// the authorisation cookie the web-app pages need, the user's agreements per application, and
// deleting, rating and reporting an application. One list or information request at a time;
// the newer one wins. The others go on their own (QXAppsSideRequest): they outlive the client
// and the screen that sent them. Every request carries the profile's access token. Hold it in
// a std::shared_ptr.
class QXAppsAPI : public net::HttpConnectionDelegate,
                  public ui::AlertViewDelegate,
                  public std::enable_shared_from_this<QXAppsAPI> {
public:
    enum Action { ActionNone = 0, ActionList = 1, ActionInfo = 2 };
    // The bridge's alerts.
    enum BridgeAlertTag { kTagWillClose = 1, kTagChatAgreement = 2, kTagAppsAgreement = 3 };

    static inline const QString kExtAppsListKey = QStringLiteral("extAppsList");
    static inline const QString kExtAppsListReloadPendingKey = QStringLiteral("extAppsListReloadPending");
    static inline const QString kExtAppsListReloaded = QStringLiteral("extAppsListReloaded");
    // Answers beyond this are no answer of the service.
    static constexpr qsizetype kMaxAnswerBytes = 1 << 20;
    static inline const QString kAgreementsKeyFormat = QStringLiteral("extApp_%1");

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
    // The address that hands out the web authorisation cookie for the session's token; empty when
    // there is none to ask or it is not a verified server. Main thread: it reads the profile.
    QUrl authorizationCookieURL() const;
    // Fetches that cookie on a worker into the shared cookie store, as work of the session: the
    // session's end stops the fetch, and the cookie is stored (on the main thread) only while the
    // session that asked for it goes on, never where another account's pages would use it.
    // Main thread.
    void fetchAuthorizationCookie();
    // The cookies the address hands out. Blocks: run it on a worker, with the address read
    // before; it holds nothing of the session, so the session's objects never end on the worker.
    // `cancel` stops it at once (nothing then).
    static QList<QNetworkCookie> authorizationCookiesFrom(const QUrl& url,
                                                          const std::shared_ptr<net::SynchronousLoadCancel>& cancel);

    // Agreements of an application as stored ({"enabled": [...], "disabled": [...]}); none when
    // nothing readable is stored.
    std::optional<QVariantMap> getAppAgreementsForApp(const QString& shortName) const;
    void storeAppAgreementsForApp(const QVariantMap& agreements, const QString& shortName);
    // setAgreementForMethod:andApp:to: tells the service; once its answer came, whatever it
    // was, the word is appended to the stored "enabled" or "disabled" (never taken out of the
    // other) and `then` runs.
    void setAgreementForMethodAndAppTo(const QString& action, const QString& shortName, bool enabled,
                                       std::function<void()> then = {});
    // Tells the service and takes the application out of the stored list at once.
    void deleteApp(const QString& shortName);
    // addAbuse:forApp: `finished` learns whether the service took it (a 2xx answer).
    void addAbuseForApp(const QString& text, const QString& shortName, std::function<void(bool accepted)> finished = {});
    // addComment:andVote:forApp:, `finished` as above.
    void addCommentAndVoteForApp(const QString& text, qint32 vote, const QString& shortName,
                                 std::function<void(bool accepted)> finished = {});
    // sendNotification:toContacts:withClientId:andURI: to the notifications service, in the
    // recipients' order. `finished` learns whether the service took it (a 2xx answer).
    void sendNotificationToContactsWithClientIdAndURI(const QString& message, const QList<qint64>& contacts,
                                                      const QString& clientId, const QString& uri,
                                                      std::function<void(bool accepted)> finished = {});

    // checkMethodsLimitForMessage:andApp: whether a page's call may run now. The same client id
    // calling the same limited method again within its interval (bound included) is refused
    // and the record stays; anything else is allowed and, for a limited method, recorded.
    bool checkMethodsLimitForMessageAndApp(const QVariantMap& call, const QString& shortName);
    // The call's "method", the empty text without one.
    static QString getMethodNameFromMessage(const QVariantMap& call);
    // {"id": the call's "id"}; none when the call has no id.
    static std::optional<QVariantMap> getRespondIdFromMessage(const QVariantMap& call);

    // A form value: UTF-8, everything but letters, digits and "-._~" percent-escaped.
    static QString formEscaped(const QString& value);
    // The "extra_url" value: UTF-8, with ! * ' " ( ) ; : @ & = + $ , / ? % # [ ] and the blank
    // escaped besides what a URL never allows.
    static QString extraURLEscaped(const QString& parameters);

    // " @ "-joined module URL of a web app → scheme, URL text, title; none without " @ ".
    static std::optional<QStringList> partsOfModuleURL(const QString& moduleURL);
    // A web-app link → "appName", "appParams" ("/a/b" or empty) and "appLink".
    static QVariantMap partsOfAppURL(const QString& link);
    // The web-app link marker: a dot, the portal's domain and "/#app/" (a setting).
    static QString webAppMarker();
    static void setWebAppMarker(const QString& marker);
    // The list answer's applications as entries (nothing for anything unreadable).
    static std::vector<QXToolboxEntry> appsFromList(const QByteArray& listAnswer);
    // The same as web-app models, ordered 100, 101, … in the list's order.
    static std::vector<std::shared_ptr<QXAppToolboxModuleModel>> appModelsFromList(const QByteArray& listAnswer);

    // ---- A page's bridge call (QXAppsAPI+Bridge.cpp) ----
    // Every step below acts for the call it is given and answers that call: a question's
    // buttons, the agreement stored on the way and the app information an openApp waits for
    // stay bound to the call they were asked for, whatever the page calls meanwhile.
    // checkMethodsAgreementForMessage:andApp: the rate limit, then the agreement the call
    // needs (asked when the app has none), then checkIfAppWillCloseForMessage.
    void checkMethodsAgreementForMessageAndApp(const std::shared_ptr<QXBridgeCall>& call);
    // Methods that leave the web app ask first; the others run at once.
    void checkIfAppWillCloseForMessage(const std::shared_ptr<QXBridgeCall>& call);
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, qsizetype index) override;
    // A confirmed openApp call waits for the app information.
    bool requestFromExtApp() const { return openAppCall_ != nullptr; }
    const QVariantMap& storedAppInfo() const { return storedAppInfo_; }
    // The handlers: the result, or none when the reply comes later through the call (the
    // picker, a notification on its way).
    std::optional<QVariantMap> handleWelcomMethodWithMessage(const QVariantMap& call);
    std::optional<QVariantMap> handleOpenChatMethodWithMessage(const QVariantMap& call);
    std::optional<QVariantMap> handleOpenBrowserURLMethodWithMessage(const QVariantMap& call);
    std::optional<QVariantMap> handleOpenAppMethodWithMessage(const QVariantMap& call);
    std::optional<QVariantMap> handleNotifyPromptWithMessage(const std::shared_ptr<QXBridgeCall>& call);
    std::optional<QVariantMap> handleCloseMethodWithMessage(const QVariantMap& call);
    std::optional<QVariantMap> handleUpdateDataMethodWithMessage(const QVariantMap& call);
    // The name the bridge keeps an app's agreements and limits under: cut at its first "/", as
    // the delete, rate and abuse requests cut it.
    static QString bridgeNameOfApp(const QString& appName);
    // The app's title in the stored list, its name when the list has none.
    QString titleOfApp(const QString& appName) const;

    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse&) override;
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection&) override;
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error& error) override;

private:
    // Takes the application out of the stored list and tells the toolbox.
    void forgetStoredApp(const QString& shortName);
    std::shared_ptr<QXProfile> profile() const;
    QString serviceBase() const;
    net::HttpRequest authorizedRequest(const QUrl& url) const;
    void start(Action action, const QUrl& url);
    // Back to no action and the indicator off.
    void endAction();
    void setIndicator(bool visible) const;
    void sendSide(const QString& method, const QString& url, const std::optional<QByteArray>& body,
                  std::function<void(int, const QByteArray&)> finished = {}) const;
    // A list answer the toolbox can read: a JSON object with "result".
    static bool isListAnswer(const QByteArray& body);

    // Shows a question of the bridge for the call; its buttons act for that call only.
    void showBridgeAlert(ui::AlertView* alert, int tag, const std::shared_ptr<QXBridgeCall>& call);
    void showAgreementAlert(int tag, const std::shared_ptr<QXBridgeCall>& call);
    void answerAgreementAlert(int tag, qsizetype index, const std::shared_ptr<QXBridgeCall>& call);
    void answerWillCloseAlert(qsizetype index, const std::shared_ptr<QXBridgeCall>& call);
    // The app information a confirmed openApp call asked for ended without an answer: that
    // call is answered 1.
    void endRequestFromExtApp();

    struct LimitRecord {
        QString clientID;
        fnd::Duration timestamp{};
    };

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXAppsAPIDelegate> delegate_;
    Action action_ = ActionNone;
    QString appRequest_;
    QByteArray receivedData_;
    bool overflow_ = false;
    std::shared_ptr<net::HttpConnection> connection_;
    // Per application, per limited method ("Welcome", "OpenChat", …).
    std::map<QString, std::map<QString, LimitRecord>> limits_;
    // The calls whose questions are on screen, by question.
    std::map<const ui::AlertView*, std::shared_ptr<QXBridgeCall>> alertCalls_;
    // The confirmed openApp call the running app-information request is for.
    std::shared_ptr<QXBridgeCall> openAppCall_;
    QVariantMap storedAppInfo_;
};
