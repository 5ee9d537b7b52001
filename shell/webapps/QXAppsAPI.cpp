/*
 * Talks to the web applications service for one session: the list of the user's applications, the
 * info of one application, and small requests for agreements, deletions, feedback and
 * notifications. The list and the info share connection_, action_ and receivedData_, so starting
 * one cancels the other; the small requests go through sendSide and leave that state alone. The
 * list and the agreements are kept as JSON text in the profile, where the toolbox entries and the
 * bridge's checks read them. Instances must be owned by a shared_ptr, since start and the
 * connection callbacks rely on weak_from_this and shared_from_this.
 */
#include "shell/webapps/QXAppsAPI.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "accounts/catalog/QXModuleModel.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/SynchronousLoadCancel.h"
#include "shell/QXAppDelegate.h"
#include "shell/webapps/QXAppToolboxModuleModel.h"
#include "shell/webapps/QXAppsSideRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QUrlQuery>

#include <utility>

namespace {

// Shared by all clients in the process. setWebAppMarker replaces it, and partsOfAppURL splits at
// the value it has at that moment.
QString gMarker = QStringLiteral(".qx.pl/#app/");

// A value from outside standing as one path segment.
QString pathSegment(const QString& value)
{
    // A slash in the value would otherwise begin a new segment: "a/b" becomes "a%2Fb". The escaped
    // text is pure ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The limited bridge methods: their record key and the least time between two calls of one
// client id.
struct MethodLimit {
    const char* method;
    const char* key;
    std::chrono::milliseconds interval;
};
// A method missing from this table is not limited at all, as with close and updateData.
constexpr MethodLimit kMethodLimits[] = {
    {"welcome", "Welcome", std::chrono::milliseconds(3000)},
    {"openChat", "OpenChat", std::chrono::milliseconds(1000)},
    {"openBrowserURL", "OpenBrowserURL", std::chrono::milliseconds(1000)},
    {"openApp", "OpenApp", std::chrono::milliseconds(1000)},
    {"notifyPrompt", "NotifyPrompt", std::chrono::milliseconds(1000)},
};

// Writes NO and does not remove the attribute; reloadMyApps takes an absent value and NO alike as
// leave to start. The profile may be null when the session ended before its request did.
void resetPendingReload(const std::shared_ptr<QXProfile>& profile)
{
    if (profile)
        profile->setValueForAttribute(QStringLiteral("NO"), QXAppsAPI::kExtAppsListReloadPendingKey);
}

// The stored agreements with `action` appended to one of the two lists.
void appendAgreement(const std::shared_ptr<QXProfile>& profile, const QString& action, const QString& shortName,
                     bool enabled)
{
    if (!profile)
        return;
    const QString key = QXAppsAPI::kAgreementsKeyFormat.arg(shortName);
    // A missing or unreadable record parses to an empty object, so both lists start empty. A first
    // refusal of chat stores {"disabled":["chat"],"enabled":[]}.
    QJsonObject stored = QJsonDocument::fromJson(profile->valueForAttribute(key).value_or(QString()).toUtf8()).object();
    QJsonArray enabledWords = stored.value(QStringLiteral("enabled")).toArray();
    QJsonArray disabledWords = stored.value(QStringLiteral("disabled")).toArray();
    (enabled ? enabledWords : disabledWords).append(action);
    const QJsonObject agreements{{QStringLiteral("enabled"), enabledWords}, {QStringLiteral("disabled"), disabledWords}};
    profile->setValueForAttribute(QString::fromUtf8(QJsonDocument(agreements).toJson(QJsonDocument::Compact)), key);
}

} // namespace

std::shared_ptr<QXAppsAPI> QXAppsAPI::initWithContext(const std::shared_ptr<QXContextMutable>& context)
{
    return std::make_shared<QXAppsAPI>(context);
}

// The context is held weakly, so the client does not keep a session alive. profile() and
// serviceBase() lock it on each use and give null or empty text once it is gone, which their
// callers have to test for.
QXAppsAPI::QXAppsAPI(std::weak_ptr<QXContextMutable> context) : context_(std::move(context)) {}

// The connection holds the client only weakly, so no callback can tidy up after this point: a
// running request is stopped here and the indicator that start switched on is switched off.
QXAppsAPI::~QXAppsAPI()
{
    if (connection_)
        connection_->cancel();
    if (action_ != ActionNone)
        setIndicator(false);
}

std::shared_ptr<QXProfile> QXAppsAPI::profile() const
{
    const auto context = context_.lock();
    return context ? context->profile() : nullptr;
}

QString QXAppsAPI::serviceBase() const
{
    const auto context = context_.lock();
    const auto configurator = context ? context->configurator() : nullptr;
    return configurator ? configurator->APIAppsServer() : QString();
}

net::HttpRequest QXAppsAPI::authorizedRequest(const QUrl& url) const
{
    net::HttpRequest request = qxRequestWithURLMethodBody(url, QStringLiteral("GET"), std::nullopt);
    const auto own = profile();
    // The token is read from the profile for each request, so a changed one is used from the next
    // request on.
    request.setValueForHTTPHeaderField(QStringLiteral("IMToken %1").arg(own ? own->accessToken() : QString()),
                                       QStringLiteral("Authorization"));
    return request;
}

void QXAppsAPI::setIndicator(bool visible) const
{
    if (const auto application = QXContextMutable::application())
        application->setNetworkActivityIndicatorVisible(visible);
}

// The cancel has to come first. It reads action_ to report the old request and switches the
// indicator off, so after the new values were set it would take the new request for the old one.
void QXAppsAPI::start(Action action, const QUrl& url)
{
    cancelActualRequest();
    action_ = action;
    receivedData_.clear();
    overflow_ = false;
    setIndicator(true);
    connection_ = net::HttpConnection::connectionWithRequestDelegate(authorizedRequest(url), weak_from_this());
}

// Does no harm when nothing runs: the indicator goes off only if an action was under way, which
// pairs every switch-on with one switch-off. appRequest_ is left standing because the callers
// still report it to the delegate afterwards.
void QXAppsAPI::endAction()
{
    const bool wasRunning = action_ != ActionNone;
    action_ = ActionNone;
    connection_.reset();
    receivedData_.clear();
    if (wasRunning)
        setIndicator(false);
}

void QXAppsAPI::reloadMyApps()
{
    const auto own = profile();
    if (!own || !own->model())
        return;
    const QVariant pending = own->model()->attributeValueForName(kExtAppsListReloadPendingKey);
    // A value other than NO means a list request is already under way, and a second one would only
    // cancel it.
    if (pending.isValid() && pending.toString() != QLatin1String("NO"))
        return;
    const QString base = serviceBase();
    // Tested before the flag is set: with the flag at YES and no request started, nothing would
    // set it back.
    if (base.isEmpty())
        return;
    // The finish, the failure and the cancel of the list request each put this back to NO. A new
    // way of ending it has to do the same, or later reloads stop here.
    own->model()->setAttributeValueForName(QStringLiteral("YES"), kExtAppsListReloadPendingKey);
    start(ActionList, QUrl(QStringLiteral("%1/user/uin,%2/platform/id,iphone/apps/icon,xhdpi")
                                .arg(base, pathSegment(own->qxId()))));
}

// Reads the stored list and sends nothing. Until a first list has been stored the result is empty.
std::vector<QXToolboxEntry> QXAppsAPI::myApps() const
{
    const auto own = profile();
    if (!own || !own->model())
        return {};
    return appsFromList(own->model()->attributeValueForName(kExtAppsListKey).toString().toUtf8());
}

std::vector<QXToolboxEntry> QXAppsAPI::appsFromList(const QByteArray& listAnswer)
{
    std::vector<QXToolboxEntry> entries;
    for (const auto& app : appModelsFromList(listAnswer))
        entries.push_back(app->toolboxEntry());
    return entries;
}

std::vector<std::shared_ptr<QXAppToolboxModuleModel>> QXAppsAPI::appModelsFromList(const QByteArray& listAnswer)
{
    std::vector<std::shared_ptr<QXAppToolboxModuleModel>> models;
    // A list over the limit gives no entries at all, not the first part of them.
    if (listAnswer.size() > kMaxAnswerBytes)
        return models;
    // Every step yields an empty value when its part is missing or of another type, so a broken
    // document ends as an empty array and needs no checks in between.
    const auto apps = QJsonDocument::fromJson(listAnswer)
                          .object()
                          .value(QStringLiteral("result"))
                          .toObject()
                          .value(QStringLiteral("apps"))
                          .toArray();
    for (const auto& value : apps) {
        const QJsonObject app = value.toObject();
        auto model = std::make_shared<QXAppModuleModel>();
        model->scheme = app.value(QStringLiteral("short_name")).toString();
        // Without a short name the application can be neither asked for nor told apart.
        if (model->scheme.isEmpty())
            continue;
        model->name = app.value(QStringLiteral("title")).toString();
        model->iconURLValue = app.value(QStringLiteral("icon")).toString();
        // The order counts the models already accepted, so a skipped entry leaves no gap: of three
        // applications with the second unnamed, the others get 100 and 101.
        models.push_back(std::make_shared<QXAppToolboxModuleModel>(std::move(model), 100 + qint64(models.size())));
    }
    return models;
}

// Returns silently without starting when there is no profile or no service address. A caller that
// has to know compares connection_ before and after, as answerWillCloseAlert does.
void QXAppsAPI::getInfoForAppWithParameters(const QString& shortName, const QString& parameters)
{
    const auto own = profile();
    const QString base = serviceBase();
    if (!own || base.isEmpty())
        return;
    // For "chess" with the parameters "/room/5" the address ends in
    // app/short_name,chess?extra_url=%2Froom%2F5. Escaping the slashes keeps the parameters one
    // query value.
    QString url = QStringLiteral("%1/user/uin,%2/platform/id,iphone/app/short_name,%3")
                      .arg(base, pathSegment(own->qxId()), pathSegment(shortName));
    if (!parameters.isEmpty())
        url += QStringLiteral("?extra_url=") + extraURLEscaped(parameters);
    // The parts are escaped already, so strict parsing takes the text as it stands and repairs
    // nothing.
    start(ActionInfo, QUrl(url, QUrl::StrictMode));
    // Set only after start, which may cancel an earlier info request and report its end under the
    // old value. Parameters from partsOfAppURL bring their own slash, so joining gives
    // "chess/room/5".
    appRequest_ = parameters.isEmpty() ? shortName : shortName + parameters;
}

void QXAppsAPI::cancelActualRequest()
{
    if (action_ == ActionNone)
        return;
    // endAction clears action_, so the kind is remembered for the reports below. They come after
    // it, when the shared state is free and a receiver may start a new request.
    const Action was = action_;
    if (connection_)
        connection_->cancel();
    endAction();
    // A cancelled list leaves no reload pending: else none would ever start again.
    if (was == ActionList)
        resetPendingReload(profile());
    // The waiting openApp call is answered first, then the delegate hears of the end through the
    // same method a failure uses.
    if (was == ActionInfo) {
        endRequestFromExtApp();
        if (const auto delegate = delegate_.lock())
            delegate->appInfoRequestDidEnd(appRequest_);
    }
}

QUrl QXAppsAPI::authorizationCookieURL() const
{
    const auto context = context_.lock();
    const auto own = profile();
    if (!context || !own)
        return {};
    const QString address = context->configurator() ? context->configurator()->outletAuthEmbeddedURLWithIMTokenAndURL(own->accessToken(), QString()) : QString();
    const QUrl url(address);
    // The token travels in this address: only to a verified server.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}

// The load blocks, so it runs on a background worker, and the result returns to the main thread
// before the shared cookie store is touched. An empty address, as for a missing session or one
// that is not https, means nothing is fetched.
void QXAppsAPI::fetchAuthorizationCookie()
{
    const auto context = context_.lock();
    const QUrl url = authorizationCookieURL();
    if (!context || url.isEmpty())
        return;
    auto cancel = std::make_shared<net::SynchronousLoadCancel>();
    // Registering the cancel lets the session stop the load when it ends. The key is for taking
    // the entry out again once the load is over.
    const QXSessionRequests::Key key = context->sessionRequests().add([cancel] { cancel->cancel(); });
    // The worker gets the address and the cancel only: holding the client or the context there
    // would let the last hold of a session that ended meanwhile go on the worker, tearing its
    // stores down beside the main thread.
    std::weak_ptr<QXContextMutable> weakContext = context;
    fnd::dispatchBackground([url, cancel, key, weakContext = std::move(weakContext)]() mutable {
        QList<QNetworkCookie> cookies = authorizationCookiesFrom(url, cancel);
        fnd::dispatchMain([url, cancel, key, weakContext = std::move(weakContext), cookies = std::move(cookies)] {
            // Ended (and stopped) with its session: the cookie is that account's, and the shared
            // store serves the pages of whichever account signs in next.
            if (cancel->isCancelled())
                return;
            if (const auto owner = weakContext.lock())
                owner->sessionRequests().remove(key);
            // A load that brought no cookies leaves the store as it is.
            if (const auto store = net::CookieStore::sharedHTTPCookieStorage(); store && !cookies.isEmpty())
                store->setCookiesForURL(cookies, url);
        });
    });
}

// Blocks until the load ends or is cancelled, so it must not be called on the main thread. It
// works from its arguments alone, which lets the worker run it without holding a client.
QList<QNetworkCookie> QXAppsAPI::authorizationCookiesFrom(const QUrl& url,
                                                          const std::shared_ptr<net::SynchronousLoadCancel>& cancel)
{
    QList<QNetworkCookie> cookies;
    if (url.isEmpty())
        return cookies;
    const net::HttpLoadResult result = net::HttpConnection::sendSynchronousRequest(
        qxRequestWithURLMethodBody(url, QStringLiteral("GET"), std::nullopt), cancel);
    if (!result.response)
        return cookies;
    // Header names are matched in any letter case. One value can hold several cookies joined by
    // line breaks, so each line is parsed by itself; a comma would be no usable separator, as it
    // also occurs in expiry dates.
    for (const auto& [field, value] : result.response->allHeaderFields())
        if (field.compare(QLatin1String("Set-Cookie"), Qt::CaseInsensitive) == 0)
            for (const QString& line : value.split(u'\n'))
                cookies += QNetworkCookie::parseCookies(line.toUtf8());
    return cookies;
}

// None means the separator is missing, blanks included: "a @ b" gives "a" and "b", while "a@b"
// gives none.
std::optional<QStringList> QXAppsAPI::partsOfModuleURL(const QString& moduleURL)
{
    if (!moduleURL.contains(QLatin1String(" @ ")))
        return std::nullopt;
    return moduleURL.split(QStringLiteral(" @ "));
}

// Works on the text behind the last marker. With the default marker, ".qx.pl/#app/chess/room/5"
// gives the appLink "chess/room/5", the appName "chess" and the appParams "/room/5". A link
// without the marker comes back from split as one piece and is treated as an appLink.
QVariantMap QXAppsAPI::partsOfAppURL(const QString& link)
{
    // Recognised in any letter case, so split in any letter case too.
    const QStringList pieces = link.split(webAppMarker(), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    const QString appLink = pieces.last();
    const QStringList parts = appLink.split(u'/');
    QString params;
    // Each part gets its slash back in front, so the parameters are either empty, for a bare name,
    // or begin with a slash.
    for (qsizetype i = 1; i < parts.size(); ++i)
        params += u'/' + parts[i];
    return {{QStringLiteral("appName"), parts.first()},
            {QStringLiteral("appParams"), params},
            {QStringLiteral("appLink"), appLink}};
}

QString QXAppsAPI::webAppMarker()
{
    return gMarker;
}

void QXAppsAPI::setWebAppMarker(const QString& marker)
{
    gMarker = marker;
}

// A further response, after a redirect for instance, starts the body afresh, so that bytes of an
// earlier one do not stand in front of it.
void QXAppsAPI::connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse&)
{
    receivedData_.clear();
    overflow_ = false;
}

// A body of exactly kMaxAnswerBytes is kept; one byte more gives up all of it. overflow_ then
// holds off later chunks, which would otherwise be collected as if the body began with them. The
// finish goes on with an empty body, which is no list and carries no status.
void QXAppsAPI::connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk)
{
    if (overflow_ || receivedData_.size() + chunk.size() > kMaxAnswerBytes) {
        overflow_ = true;
        receivedData_.clear();
        return;
    }
    receivedData_ += chunk;
}

void QXAppsAPI::connectionDidFinishLoading(net::HttpConnection&)
{
    // The connection reporting goes only once it has returned.
    const auto keep = shared_from_this();
    const auto reporting = connection_;
    const Action action = action_;
    const QByteArray body = overflow_ ? QByteArray() : receivedData_;
    // Action, connection and body are copied first because this clears them. It runs before any
    // report, so that whoever is told can start the next request without cancelling this finished
    // one.
    endAction();
    if (action == ActionList) {
        const auto own = profile();
        // An error page or a refusal is no list: the toolbox keeps the one it has.
        if (!isListAnswer(body)) {
            qCInfo(lcQXNet) << "web-apps list answer unreadable, kept the stored list";
            resetPendingReload(own);
            return;
        }
        if (own) {
            own->setValueForAttribute(QString::fromUtf8(body), kExtAppsListKey);
            resetPendingReload(own);
        }
        // Posted after the list is stored, so an observer that calls myApps gets the new entries.
        fnd::NotificationCenter::defaultCenter().post(kExtAppsListReloaded);
    } else if (action == ActionInfo) {
        const QJsonObject document = QJsonDocument::fromJson(body).object();
        const QJsonObject app = document.value(QStringLiteral("result")).toObject().value(QStringLiteral("app")).toObject();
        const QString name = app.value(QStringLiteral("short_name")).toString();
        // The service keeps the agreements; the profile keeps their copy.
        if (!name.isEmpty() && app.contains(QStringLiteral("actions")))
            storeAppAgreementsForApp(app.value(QStringLiteral("actions")).toObject().toVariantMap(), name);
        // An unreadable body becomes an empty map and still goes on. The openApp handler finds no
        // numeric status in it and answers 1.
        const QVariantMap answer = document.toVariantMap();
        // The confirmed openApp call this request was for runs now, and nothing else does.
        if (const auto call = std::exchange(openAppCall_, nullptr)) {
            // Has to be set before the call is passed on, because handleOpenAppMethodWithMessage
            // takes the answer out of this member.
            storedAppInfo_ = answer;
            if (const auto application = QXAppDelegate::sharedAppDelegate())
                application->takeActionWithMessageFromExternalApp(call);
            return;
        }
        if (const auto delegate = delegate_.lock())
            delegate->appInfoReceivedSuccessfullyForAppRequest(answer, appRequest_);
    }
}

void QXAppsAPI::connectionDidFailWithError(net::HttpConnection&, const fnd::Error& error)
{
    // The report to the delegate may drop the last outside hold on this client, and endAction
    // drops the connection that is calling. These two locals keep both until the method returns.
    const auto keep = shared_from_this();
    const auto reporting = connection_;
    const Action action = action_;
    qCInfo(lcQXNet) << "web-apps request failed:" << error.code;
    endAction();
    // The stored list stays in use after a failure; only the way for the next reload is cleared.
    if (action == ActionList)
        resetPendingReload(profile());
    if (action == ActionInfo) {
        endRequestFromExtApp();
        if (const auto delegate = delegate_.lock())
            delegate->appInfoRequestDidEnd(appRequest_);
    }
}

// Only the outer shape is tested. {"result":{}} passes and is stored as a list without
// applications, while an array, an empty body or an object without "result" does not.
bool QXAppsAPI::isListAnswer(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() && document.object().contains(QStringLiteral("result"));
}

// None stands for a missing record and for one that is not a JSON object. The bridge takes both as
// nothing decided yet and asks the user.
std::optional<QVariantMap> QXAppsAPI::getAppAgreementsForApp(const QString& shortName) const
{
    const auto own = profile();
    const auto stored = own ? own->valueForAttribute(kAgreementsKeyFormat.arg(shortName)) : std::nullopt;
    if (!stored)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

// Replaces the whole record, unlike appendAgreement, which adds one word to it: what an info
// answer brings overrides the local copy.
void QXAppsAPI::storeAppAgreementsForApp(const QVariantMap& agreements, const QString& shortName)
{
    if (const auto own = profile())
        own->setValueForAttribute(
            QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(agreements)).toJson(QJsonDocument::Compact)),
            kAgreementsKeyFormat.arg(shortName));
}

// These requests do not touch connection_ or action_, so they neither cancel a running list or
// info request nor end with it. Callers pass an address whose parts are already escaped.
void QXAppsAPI::sendSide(const QString& method, const QString& url, const std::optional<QByteArray>& body,
                         QXAppsSideRequest::Finished finished) const
{
    net::HttpRequest request = qxRequestWithURLMethodBody(QUrl(url, QUrl::StrictMode), method, body);
    const auto own = profile();
    request.setValueForHTTPHeaderField(QStringLiteral("IMToken %1").arg(own ? own->accessToken() : QString()),
                                       QStringLiteral("Authorization"));
    QXAppsSideRequest::send(request, std::move(finished));
}

void QXAppsAPI::setAgreementForMethodAndAppTo(const QString& action, const QString& shortName, bool enabled,
                                              std::function<void()> then)
{
    const auto own = profile();
    const QString base = serviceBase();
    if (!own || base.isEmpty())
        return;
    const QString url = QStringLiteral("%1/user/uin,%2/app/short_name,%3/actions/%4")
                            .arg(base, pathSegment(own->qxId()), pathSegment(shortName),
                                 enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    // The profile that asked is remembered weakly. The decision is recorded there even if the
    // client is gone, and is not recorded once that profile itself is gone.
    const std::weak_ptr<QXProfile> weakProfile = own;
    // The record is written before `then` runs, so whatever that starts can already read the
    // decision. For chat the request body is actions[]=chat.
    sendSide(QStringLiteral("POST"), url, QStringLiteral("actions[]=%1").arg(formEscaped(action)).toUtf8(),
             [weakProfile, action, shortName, enabled, then = std::move(then)](int, const QByteArray&) {
                 appendAgreement(weakProfile.lock(), action, shortName, enabled);
                 if (then)
                     then();
             });
}

void QXAppsAPI::deleteApp(const QString& shortName)
{
    const auto own = profile();
    const QString base = serviceBase();
    if (!own || base.isEmpty())
        return;
    // No callback is given: the local removal below does not wait for the service's answer.
    sendSide(QStringLiteral("DELETE"),
             QStringLiteral("%1/user/uin,%2/app/short_name,%3").arg(base, pathSegment(own->qxId()), pathSegment(shortName)),
             std::nullopt);
    forgetStoredApp(shortName);
}

void QXAppsAPI::forgetStoredApp(const QString& shortName)
{
    // A deleted application leaves the toolbox at once, not only at the next list: an icon
    // that still opened it would undo the user's choice.
    const auto own = profile();
    if (!own || !own->model())
        return;
    QJsonObject document = QJsonDocument::fromJson(own->model()->attributeValueForName(kExtAppsListKey).toString().toUtf8()).object();
    QJsonObject result = document.value(QStringLiteral("result")).toObject();
    QJsonArray kept;
    bool removed = false;
    for (const QJsonValue& app : result.value(QStringLiteral("apps")).toArray()) {
        if (app.toObject().value(QStringLiteral("short_name")).toString() == shortName)
            removed = true;
        else
            kept.append(app);
    }
    // An unknown short name changes nothing, so the profile is not rewritten and no observer is
    // made to reload.
    if (!removed)
        return;
    // Only the apps array is exchanged. The other members of the document and of its result are
    // written back as they were read.
    result.insert(QStringLiteral("apps"), kept);
    document.insert(QStringLiteral("result"), result);
    own->setValueForAttribute(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)), kExtAppsListKey);
    fnd::NotificationCenter::defaultCenter().post(kExtAppsListReloaded);
}

namespace {

// An empty callback stays an empty one, because a lambda around an empty std::function would throw
// when called. Integer division groups the codes: 204 / 100 is 2 and counts as accepted, 302 / 100
// is 3 and does not.
QXAppsSideRequest::Finished feedbackAcceptedBy(std::function<void(bool accepted)> finished)
{
    if (!finished)
        return {};
    return [finished = std::move(finished)](int status, const QByteArray&) { finished(status / 100 == 2); };
}

} // namespace

// Without a service address the callback gets false before this method returns, so a caller must
// be ready for the answer during the call itself.
void QXAppsAPI::addAbuseForApp(const QString& text, const QString& shortName, std::function<void(bool accepted)> finished)
{
    const QString base = serviceBase();
    if (base.isEmpty()) {
        if (finished)
            finished(false);
        return;
    }
    sendSide(QStringLiteral("POST"), QStringLiteral("%1/user/app/short_name,%2/abuse").arg(base, pathSegment(shortName)),
             QStringLiteral("text=%1").arg(formEscaped(text)).toUtf8(), feedbackAcceptedBy(std::move(finished)));
}

void QXAppsAPI::addCommentAndVoteForApp(const QString& text, qint32 vote, const QString& shortName,
                                        std::function<void(bool accepted)> finished)
{
    const QString base = serviceBase();
    if (base.isEmpty()) {
        if (finished)
            finished(false);
        return;
    }
    // Both values go into a single arg call. The text "a/b" is escaped to a%2Fb, and a second
    // chained arg would take the %2 in it for the place of the vote.
    sendSide(QStringLiteral("POST"), QStringLiteral("%1/user/app/short_name,%2/comment").arg(base, pathSegment(shortName)),
             QStringLiteral("text=%1&vote=%2").arg(formEscaped(text), QString::number(vote)).toUtf8(),
             feedbackAcceptedBy(std::move(finished)));
}

void QXAppsAPI::sendNotificationToContactsWithClientIdAndURI(const QString& message, const QList<qint64>& contacts,
                                                             const QString& clientId, const QString& uri,
                                                             std::function<void(bool accepted)> finished)
{
    const auto context = context_.lock();
    const auto configurator = context ? context->configurator() : nullptr;
    const auto own = profile();
    const QString base = configurator ? configurator->notificationsServer() : QString();
    // An empty contact list counts as refused and sends nothing. This address is the notifications
    // server's, so it can be missing although the apps service has one.
    if (!own || base.isEmpty() || contacts.isEmpty()) {
        if (finished)
            finished(false);
        return;
    }
    QStringList fields;
    // Each contact gets a field of its own: 12 and 34 give to[]=user,12&to[]=user,34 in front of
    // the body.
    for (const qint64 contact : contacts)
        fields << QStringLiteral("to[]=user,%1").arg(contact);
    fields << QStringLiteral("body=%1").arg(formEscaped(message))
           << QStringLiteral("sender=user,%1").arg(formEscaped(own->qxId()))
           << QStringLiteral("family=extapps/by_user") << QStringLiteral("clientId=%1").arg(formEscaped(clientId))
           << QStringLiteral("uri=%1").arg(formEscaped(uri));
    sendSide(QStringLiteral("POST"), QStringLiteral("%1/notifications.json").arg(base), fields.join(u'&').toUtf8(),
             [finished = std::move(finished)](int statusCode, const QByteArray&) {
                 if (finished)
                     finished(statusCode >= 200 && statusCode < 300);
             });
}

// Applies per application, method and client id. A call that passes is recorded as it passes, so
// asking is not free of effect; a call with another client id passes and takes over the record.
bool QXAppsAPI::checkMethodsLimitForMessageAndApp(const QVariantMap& call, const QString& shortName)
{
    const QString method = getMethodNameFromMessage(call);
    const MethodLimit* limit = nullptr;
    for (const MethodLimit& candidate : kMethodLimits)
        if (method == QLatin1String(candidate.method))
            limit = &candidate;
    if (!limit)
        return true;
    const QString clientID = call.value(QStringLiteral("params")).toMap().value(QStringLiteral("client_id")).toString();
    const fnd::Duration now = fnd::Clock::shared()->monotonic();
    auto& records = limits_[shortName];
    const QString key = QString::fromLatin1(limit->key);
    // An openChat accepted at 5000 ms bars the next up to and including 6000 ms. A refused call
    // leaves the record alone, so repeated tries do not lengthen the wait. The monotonic clock
    // keeps changes of the system time out of the comparison.
    if (const auto found = records.find(key);
        found != records.end() && found->second.clientID == clientID && now - found->second.timestamp <= limit->interval)
        return false;
    records[key] = {clientID, now};
    return true;
}

QString QXAppsAPI::getMethodNameFromMessage(const QVariantMap& call)
{
    return call.value(QStringLiteral("method")).toString();
}

// Tells a call without an id from one whose id is null: the first gives none, the second a map
// holding that null. The value is passed back in the type it came in.
std::optional<QVariantMap> QXAppsAPI::getRespondIdFromMessage(const QVariantMap& call)
{
    if (!call.contains(QStringLiteral("id")))
        return std::nullopt;
    return QVariantMap{{QStringLiteral("id"), call.value(QStringLiteral("id"))}};
}

// Escaping keeps a value inside its own field: "a&b=c" becomes "a%26b%3Dc" and cannot add a field
// to the request body.
QString QXAppsAPI::formEscaped(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString QXAppsAPI::extraURLEscaped(const QString& parameters)
{
    // Everything outside the unreserved set is escaped: the listed characters and the blank
    // among them.
    return QString::fromLatin1(QUrl::toPercentEncoding(parameters));
}
