#include "modules/edisc/QXEdiscAPIHandler.h"

#include "modules/edisc/QXEdiscAPI.h"
#include "modules/edisc/QXEdiscPath.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/Device.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QUrl>

namespace {

// Uploads are read whole into memory: anything bigger than this is refused before sending.
constexpr qint64 kMaxUploadBytes = qint64(512) << 20;

QString deviceIdentifier()
{
    // Derived from the network hardware address, so the service sees one device across runs.
    QString address;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
        if (!(interface.flags() & QNetworkInterface::IsLoopBack) && !interface.hardwareAddress().isEmpty()) {
            address = interface.hardwareAddress().toUpper();
            break;
        }
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Md5).toHex());
}

QByteArray jsonText(const QVariantMap& map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

QVariantMap jsonObject(const std::optional<QByteArray>& data)
{
    if (!data || data->isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

} // namespace

QXEdiscAPIHandler::QXEdiscAPIHandler(std::shared_ptr<QXContext> context) : QXAPIHandler(std::move(context)) {}

const QStringList& QXEdiscAPIHandler::requestTypes()
{
    static const QStringList types = {kQXEdiscSignIn, kQXEdiscSignOut, kQXEdiscFileCreate, kQXEdiscCreateTicket};
    return types;
}

void QXEdiscAPIHandler::registerRequestsInAPIDataEngine(QXAPIDataEngine& engine)
{
    engine.registerAPIHandlerForRequestTypes(QXAPIHandlerClass::of<QXEdiscAPIHandler>(), requestTypes());
}

void QXEdiscAPIHandler::registerInContext(const std::shared_ptr<QXContextMutable>& context)
{
    registerHandlerClass(QXAPIHandlerClass::of<QXEdiscAPIHandler>());
    if (context)
        if (const auto engine = context->apiDataEngine())
            registerRequestsInAPIDataEngine(*engine);
}

QString QXEdiscAPIHandler::ediskURLWithOperation(const QString& operation) const
{
    const auto mutableContext = std::dynamic_pointer_cast<QXContextMutable>(context());
    const auto configurator = mutableContext ? mutableContext->configurator() : nullptr;
    return QStringLiteral("%1/%2").arg(configurator ? configurator->ediscServer() : QString(), operation);
}

net::HttpRequest QXEdiscAPIHandler::authorizedRequest(const QString& url, const QXAPIDataRequest& request,
                                                      const QString& method) const
{
    net::HttpRequest http = qxRequestWithURLMethodBody(QUrl(url), method, std::nullopt);
    // The session travels in the fields below, not in the shared cookie store.
    http.setHTTPShouldHandleCookies(false);
    const auto session = request.params().value(kQXEdiscAPISessionData).value<QXEdiscSessionData>();
    const QVariantMap values = session ? *session : QVariantMap();
    const QString rId = values.value(kQXEdiscAPIRId).toString();
    const QString sessionId = values.value(kQXEdiscAPISessionId).toString();
    if (!rId.isEmpty() || !sessionId.isEmpty())
        http.setValueForHTTPHeaderField(QStringLiteral("rID=%1;sessionId=%2").arg(rId, sessionId), QStringLiteral("Cookie"));
    const QString token = values.value(kQXEdiscAPISecurityToken).toString();
    if (!token.isEmpty())
        http.setValueForHTTPHeaderField(token, QStringLiteral("X-qxed-security-token"));
    http.setValueForHTTPHeaderField(QStringLiteral("6"), QStringLiteral("X-qxed-api-version"));
    return http;
}

QByteArray QXEdiscAPIHandler::clientMetadata()
{
    const ui::Device& device = ui::Device::currentDevice();
    QJsonObject metadata{{QStringLiteral("client_version"), qxAppVersionDotRevision()},
                         {QStringLiteral("type"), QStringLiteral("mobile")},
                         {QStringLiteral("id"), deviceIdentifier()},
                         {QStringLiteral("name"), device.model()},
                         {QStringLiteral("os_version"), QStringLiteral("iOS %1").arg(device.systemVersion())}};
    return QJsonDocument(metadata).toJson(QJsonDocument::Compact);
}

std::optional<net::HttpRequest> QXEdiscAPIHandler::prepareCreateFileRequest(const QXAPIDataRequest& request) const
{
    const QVariantMap& params = request.params();
    const QXEdiscPath path = params.value(KQXEdiscAPIPath).value<QXEdiscPath>();
    QByteArray body;
    const QString cached = params.value(kQXEDiscAPIReadFromCache).toString();
    if (!cached.isEmpty()) {
        QFile file(cached);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxUploadBytes)
            return std::nullopt;
        body = file.readAll();
    } else {
        body = params.value(kQXEdiscAPIFileData).toByteArray();
    }
    net::HttpRequest http = authorizedRequest(ediskURLWithOperation(path.url()), request, QStringLiteral("PUT"));
    http.setValueForHTTPHeaderField(QString::fromUtf8(jsonText(params.value(kQXEdiscAPIMetadata).toMap())),
                                    QStringLiteral("X-qxed-metadata"));
    http.setHTTPBody(body);
    http.setValueForHTTPHeaderField(QString::number(body.size()), QStringLiteral("Content-Length"));
    return http;
}

std::optional<net::HttpRequest> QXEdiscAPIHandler::prepareURLRequestForDataRequest(QXAPIDataRequest& request)
{
    const QString& type = request.requestType();
    if (type == kQXEdiscSignIn) {
        const QString url = ediskURLWithOperation(QStringLiteral("signin"));
        if (const auto store = net::CookieStore::sharedHTTPCookieStorage())
            store->deleteCookiesForURL(QUrl(url));
        net::HttpRequest http = qxRequestWithURLMethodBody(QUrl(url), QStringLiteral("PUT"), std::nullopt);
        http.setHTTPShouldHandleCookies(false);
        http.setValueForHTTPHeaderField(QStringLiteral("6"), QStringLiteral("X-qxed-api-version"));
        http.setValueForHTTPHeaderField(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(clientMetadata()))),
                                        QStringLiteral("X-qxed-client-metadata"));
        return http;
    }
    if (type == kQXEdiscSignOut)
        return authorizedRequest(ediskURLWithOperation(QStringLiteral("signout")), request, QStringLiteral("PUT"));
    if (type == kQXEdiscCreateTicket) {
        net::HttpRequest http =
            authorizedRequest(ediskURLWithOperation(QStringLiteral("send_ticket")), request, QStringLiteral("PUT"));
        const QByteArray body =
            jsonText({{QStringLiteral("send_ticket"), request.params().value(kQXEdiscAPITicket).toMap()}});
        http.setHTTPBody(body);
        http.setValueForHTTPHeaderField(QString::number(body.size()), QStringLiteral("Content-Length"));
        return http;
    }
    if (type == kQXEdiscFileCreate)
        return prepareCreateFileRequest(request);
    return std::nullopt;
}

QVariantMap QXEdiscAPIHandler::metadata(const net::HttpResponse& response)
{
    QString text = response.valueForHTTPHeaderField(QStringLiteral("X-Qxed-Metadata"));
    if (text.isEmpty())
        return {};
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromPercentEncoding(text.toUtf8()));
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

std::any QXEdiscAPIHandler::handleResponseForDataRequestWithHttpResponseWithErr(
    const std::optional<QByteArray>& data, QXAPIDataRequest& request, const std::optional<net::HttpResponse>& response,
    std::optional<fnd::Error>&)
{
    const QString& type = request.requestType();
    const int code = response ? response->statusCode() : 0;
    QVariant object;
    if (type == kQXEdiscSignIn && response) {
        const QString token = response->valueForHTTPHeaderField(QStringLiteral("X-qxed-security-token"));
        if (!token.isEmpty())
            object = token;
    } else if (type == kQXEdiscCreateTicket && (code == 200 || code == 201)) {
        const QVariantMap json = jsonObject(data);
        if (!json.isEmpty())
            object = json;
    } else if (type == kQXEdiscFileCreate && response) {
        const QVariantMap entry = metadata(*response);
        if (!entry.isEmpty())
            object = entry;
    }
    return QXEdiscAPIResult(object, response);
}
