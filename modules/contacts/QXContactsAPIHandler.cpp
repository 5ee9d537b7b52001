/*
 * Translates contact list requests into HTTP requests and the answers into a map of status and
 * JSON. The engine learns the supported types through registerRequestsInAPIDataEngine();
 * prepareURLRequestForDataRequest() then picks address, method and body by type, and the response
 * handler passes status and body to resultForStatusBody(). The network indicator goes on when a
 * request is built and off when its answer is handled or the handler is destroyed.
 */
#include "modules/contacts/QXContactsAPIHandler.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

const QString kContactListAction = QStringLiteral("contactList");
const QString kContactGroupAction = QStringLiteral("contactGroup");

// Gives "0" when the request has no version or one that does not read as a number.
QString listVersionText(const QXAPIDataRequest& request)
{
    const QVariant version = request.params().value(kQXContactsAPIListVersion);
    return QString::number(version.isValid() ? version.toLongLong() : 0);
}

} // namespace

QXContactsAPIHandler::QXContactsAPIHandler(std::shared_ptr<QXContext> context) : QXAPIHandler(std::move(context)) {}

QXContactsAPIHandler::~QXContactsAPIHandler()
{
    // A request refused after it was built never reaches the answer's handling.
    setIndicatorVisible(false);
}

// Serves both the registration and the check of incoming answers. A new type needs an entry here
// and a branch in prepareURLRequestForDataRequest().
const QStringList& QXContactsAPIHandler::requestTypes()
{
    static const QStringList types = {kQXContactsImport,
                                      kQXContactsExportCreateUpdate,
                                      kQXContactsExportDelete,
                                      kQXContactsExportRemoveFromBlocked,
                                      kQXContactsExportRemoveFromFavorite,
                                      kQXContactsExportRemoveFromBots};
    return types;
}

void QXContactsAPIHandler::registerRequestsInAPIDataEngine(QXAPIDataEngine& engine)
{
    engine.registerAPIHandlerForRequestTypes(QXAPIHandlerClass::of<QXContactsAPIHandler>(), requestTypes());
}

bool QXContactsAPIHandler::validateDataRequest(QXAPIDataRequest&)
{
    return false;
}

// Empty when the context is not a QXContextMutable or has no configurator.
QString QXContactsAPIHandler::baseURL() const
{
    const auto mutableContext = std::dynamic_pointer_cast<QXContextMutable>(context());
    const auto configurator = mutableContext ? mutableContext->configurator() : nullptr;
    return configurator ? configurator->uniContacterServer() : QString();
}

QString QXContactsAPIHandler::ownNumber() const
{
    return context() ? context()->profileQxId() : QString();
}

QUrl QXContactsAPIHandler::contacterURLWithActionParams(const QString& action,
                                                        const QList<std::pair<QString, QString>>& params) const
{
    // The first pair is led by "?" and later ones by "&": gid 5 and cid 7 give "?gid=5&cid=7", and
    // no pairs give no query at all.
    QString query;
    for (const auto& [key, value] : params) {
        query += query.isEmpty() ? QLatin1Char('?') : QLatin1Char('&');
        query += qxStringByAddingPercentEscapes(key) + QLatin1Char('=') + qxStringByAddingPercentEscapes(value);
    }
    // All parts go into one arg() call because it replaces the markers in a single pass. With
    // chained calls, an escape such as "%20" in an inserted part could be taken for a marker.
    return QUrl(QStringLiteral("%1/%2/user,%3%4")
                    .arg(baseURL(), action, qxStringByAddingPercentEscapes(ownNumber()), query));
}

std::optional<net::HttpRequest> QXContactsAPIHandler::prepareURLRequestForDataRequest(QXAPIDataRequest& request)
{
    const QString& type = request.requestType();
    const QVariantMap& params = request.params();
    std::optional<net::HttpRequest> built;
    bool jsonBody = false;
    if (type == kQXContactsImport) {
        // The path takes the user from the request's parameters, unlike the other types, which use
        // ownNumber(). The list version goes into the query here and also into the header set
        // below.
        const QUrl url(QStringLiteral("%1/contactList/user,%2?groups=all&having=QXNumber&attributes=ShowName,QXNumber,"
                                      "MobilePhone,HomePhone,Email,WwwAddress,FlagFriend,NoArchive&changedFromVersion=%3")
                           .arg(baseURL(), qxStringByAddingPercentEscapes(params.value(kQXContactsAPIUser).toString()),
                                listVersionText(request)));
        built = qxJSONRequestWithURLMethodBody(url, QStringLiteral("GET"), std::nullopt);
    } else if (type == kQXContactsExportCreateUpdate || type == kQXContactsExportDelete) {
        // Without a changes parameter this is an empty object, and the body sent is "{}".
        const QJsonObject changes = params.value(kQXContactsAPIChanges).toJsonObject();
        const QByteArray body = QJsonDocument(changes).toJson(QJsonDocument::Compact);
        built = qxJSONRequestWithURLMethodBody(contacterURLWithActionParams(kContactListAction, {}),
                                               type == kQXContactsExportCreateUpdate ? QStringLiteral("POST")
                                                                                     : QStringLiteral("DELETE"),
                                               body);
        jsonBody = true;
    } else if (type == kQXContactsExportRemoveFromBlocked || type == kQXContactsExportRemoveFromFavorite
               || type == kQXContactsExportRemoveFromBots) {
        // kQXContactsAPIUser is sent as the cid here, whereas an import puts it in the path as the
        // user.
        const QUrl url = contacterURLWithActionParams(
            kContactGroupAction, {{QStringLiteral("gid"), params.value(kQXContactsAPIGroupId).toString()},
                                  {QStringLiteral("cid"), params.value(kQXContactsAPIUser).toString()}});
        built = qxJSONRequestWithURLMethodBody(url, QStringLiteral("DELETE"), std::nullopt);
    } else {
        // Leaves before the token flag and the indicator are touched, so an unknown type has no
        // side effects.
        return std::nullopt;
    }
    built->setValueForHTTPHeaderField(listVersionText(request), QStringLiteral("X-Contactlist-Version"));
    if (jsonBody) {
        built->setValueForHTTPHeaderField(QStringLiteral("application/json"), QStringLiteral("Content-Type"));
        built->setValueForHTTPHeaderField(QStringLiteral("application/json"), QStringLiteral("Accept"));
    }
    // Every request acts for the user: the engine adds the token, for the configured services only.
    request.setNeedsAccessToken(true);
    setIndicatorVisible(true);
    return built;
}

std::any QXContactsAPIHandler::handleResponseForDataRequestWithHttpResponseWithErr(
    const std::optional<QByteArray>& data, QXAPIDataRequest& request, const std::optional<net::HttpResponse>& response,
    std::optional<fnd::Error>&)
{
    // Comes before the type check so that the indicator goes off for every answer, including one
    // that is then ignored with an empty result.
    setIndicatorVisible(false);
    if (!requestTypes().contains(request.requestType()))
        return {};
    // Without a response the status is 0, and missing data counts as an empty body.
    return resultForStatusBody(response ? response->statusCode() : 0, data ? QByteArrayView(*data) : QByteArrayView());
}

// The status is always in the map; the result key is there only when the body parsed as JSON. A
// status of 500 with an HTML page therefore gives the status alone, and callers must check for the
// key.
QVariantMap QXContactsAPIHandler::resultForStatusBody(int status, QByteArrayView body)
{
    QVariantMap result;
    result.insert(kQXContactsAPIStatus, status);
    if (body.isEmpty())
        return result;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return result;
    // Both forms are wrapped in a QJsonValue, so readers find one variant type whether the server
    // sent an object or an array.
    if (document.isObject())
        result.insert(kQXContactsAPIResult, QJsonValue(document.object()));
    else if (document.isArray())
        result.insert(kQXContactsAPIResult, QJsonValue(document.array()));
    return result;
}

// Passes on changes only. The destructor can therefore call it after the answer has already
// switched the indicator off, and a handler that never showed it does not hide it for others.
void QXContactsAPIHandler::setIndicatorVisible(bool visible)
{
    if (indicatorShown_ == visible)
        return;
    indicatorShown_ = visible;
    if (const auto application = QXContextMutable::application())
        application->setNetworkActivityIndicatorVisible(visible);
}
