/*
 * Turns e-disc requests into HTTP requests and the service's answers into plain values. A request
 * comes in through prepareURLRequestForDataRequest, which picks a builder by type; most builders
 * add the session's headers through one shared method and address the service through the
 * configured server. The answer comes back through
 * handleResponseForDataRequestWithHttpResponseWithErr, which picks a reader by the same type and
 * wraps its value together with the response. File and folder details travel as JSON in a header,
 * so several readers do not look at the body at all. The network indicator goes on when a request
 * is built and off when its answer is handled.
 */
#include "modules/edisc/QXEdiscAPIHandler.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPI.h"
#include "modules/edisc/QXEdiscPath.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSHTTPURLResponse+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/Device.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>

#include <mutex>

namespace {

// The stored device identifier is found again under this key; changing the text would give every
// installation a new identifier.
const QString kDeviceIdentifierKey = QStringLiteral("kQXEdiscDeviceIdentifier");

QByteArray jsonText(const QVariantMap& map)
{
    // The compact form has no line breaks, which matters because the text is also used as a header
    // value, and a header must stay on one line.
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

// The body's JSON object; none for an empty body or one that is not a JSON object.
std::optional<QJsonObject> jsonObject(const std::optional<QByteArray>& data)
{
    // Absent and empty bodies are both turned away before parsing.
    if (!data || data->isEmpty())
        return std::nullopt;
    // Text that cannot be parsed gives a null document, so isObject() refuses it together with
    // arrays.
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

bool hasBody(const std::optional<QByteArray>& data)
{
    return data && !data->isEmpty();
}

int statusCode(const std::optional<net::HttpResponse>& response)
{
    // 0 is no HTTP status, so a missing response fails every comparison with 200, 201 or 204. The
    // readers rely on this: once such a comparison has passed, the response is known to exist and
    // may be dereferenced.
    return response ? response->statusCode() : 0;
}

bool isLowerHex(const QString& text)
{
    // Exactly 32 digits, the length deviceIdentifier() makes from 16 bytes; capital letters are
    // refused.
    return text.size() == 32 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}

} // namespace

QXEdiscAPIHandler::QXEdiscAPIHandler(std::shared_ptr<QXContext> context) : QXAPIHandler(std::move(context)) {}

QXEdiscAPIHandler::~QXEdiscAPIHandler()
{
    // Covers a handler that goes away before its answer arrived; without it the indicator would
    // stay on. If it is already off, the call does nothing.
    setIndicatorVisible(false);
}

const QStringList& QXEdiscAPIHandler::requestTypes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A new type has to be added here to reach this handler, and also to the two dispatch
    // methods below, which compare types one by one.
    static const QStringList types = {kQXEdiscSignIn,         kQXEdiscSignOut,    kQXEdiscQuota,
                                      kQXEdiscFileList,       kQXEdiscFileMetadata, kQXEdiscFolderCreate,
                                      kQXEdiscFileCreate,     kQXEdiscFileGet,    kQXEdiscRename,
                                      kQXEdiscMoveCopy,       kQXEdiscDelete,     kQXEdiscCreateTicket,
                                      kQXEdiscGetTicket,      kQXEdiscReceiveFileDecision, kQXEdiscCreatePublink,
                                      kQXEdiscShareReject,    kQXEdiscShareAccept, kQXEdiscShareGet};
    return types;
}

void QXEdiscAPIHandler::registerRequestsInAPIDataEngine(QXAPIDataEngine& engine)
{
    engine.registerAPIHandlerForRequestTypes(QXAPIHandlerClass::of<QXEdiscAPIHandler>(), requestTypes());
}

void QXEdiscAPIHandler::registerInContext(const std::shared_ptr<QXContextMutable>& context)
{
    // Registers the class first, which needs no context. The request types are tied to an engine
    // only when the context and its engine both exist, so a null context still gets the first half
    // done.
    registerHandlerClass(QXAPIHandlerClass::of<QXEdiscAPIHandler>());
    if (context)
        if (const auto engine = context->apiDataEngine())
            registerRequestsInAPIDataEngine(*engine);
}

void QXEdiscAPIHandler::setIndicatorVisible(bool visible)
{
    // Only a change is passed on, so repeated calls with the same value reach the application
    // once. The flag belongs to this handler and tells what it last asked for, not what the screen
    // shows.
    if (indicatorShown_ == visible)
        return;
    // Stored before the application is looked up, so the flag changes even when there is no
    // application to tell.
    indicatorShown_ = visible;
    if (const auto application = QXContextMutable::application())
        application->setNetworkActivityIndicatorVisible(visible);
}

QString QXEdiscAPIHandler::ediskURLWithOperation(const QString& operation) const
{
    // A context of another type, or none, gives a null pointer here and then an empty server, so
    // the address starts with "/".
    const auto mutableContext = std::dynamic_pointer_cast<QXContextMutable>(context());
    const auto configurator = mutableContext ? mutableContext->configurator() : nullptr;
    // Both values go into one arg() call, which fills the places in a single pass. In two calls, a
    // percent sign followed by digits in the server text could be taken for a place and
    // overwritten.
    return QStringLiteral("%1/%2").arg(configurator ? configurator->ediscServer() : QString(), operation);
}

// The common start of the requests that need a session. The session is read here, when the HTTP
// request is built, so a token stored while the request was waiting is still picked up.
net::HttpRequest QXEdiscAPIHandler::authorizedRequestWithDataRequestUsingMethod(const QString& url,
                                                                               const QXAPIDataRequest& request,
                                                                               const QString& method) const
{
    net::HttpRequest http = qxRequestWithURLMethodBody(QUrl(url), method, std::nullopt);
    // The session travels in the fields below, not in the shared cookie store.
    http.setHTTPShouldHandleCookies(false);
    const auto session = request.params().value(kQXEdiscAPISessionData).value<QXEdiscSessionData>();
    // A request without session data gives an empty map, and neither the cookie nor the token
    // header is set.
    const QVariantMap values = session ? *session : QVariantMap();
    const QString rId = values.value(kQXEdiscAPIRId).toString();
    const QString sessionId = values.value(kQXEdiscAPISessionId).toString();
    // One known value is enough to send the cookie: with "a" as the first and no session id it
    // reads "rID=a;sessionId=".
    if (!rId.isEmpty() || !sessionId.isEmpty())
        http.setValueForHTTPHeaderField(QStringLiteral("rID=%1;sessionId=%2").arg(rId, sessionId), QStringLiteral("Cookie"));
    const QString token = values.value(kQXEdiscAPISecurityToken).toString();
    if (!token.isEmpty())
        http.setValueForHTTPHeaderField(token, QStringLiteral("X-qxed-security-token"));
    http.setValueForHTTPHeaderField(QStringLiteral("6"), QStringLiteral("X-qxed-api-version"));
    return http;
}

net::HttpRequest QXEdiscAPIHandler::authorizedRequestDataRequestPathMethodUseActionURL(const QXAPIDataRequest& request,
                                                                                      const QXEdiscPath& path,
                                                                                      const QString& method,
                                                                                      bool useActionURL) const
{
    // The flag picks which of the path's two addresses is used: renaming, moving and deleting take
    // actionURL(), while reading and creating take url(). A path missing from the parameters
    // arrives here as a default QXEdiscPath, not as an error.
    return authorizedRequestWithDataRequestUsingMethod(ediskURLWithOperation(useActionURL ? path.actionURL() : path.url()),
                                                       request, method);
}

QString QXEdiscAPIHandler::deviceIdentifier()
{
    // Random rather than derived from the hardware: the service only needs to tell this
    // installation's sessions apart from another's.
    static std::mutex mutex;
    // Held over the reading, making and storing, so that two threads on a first run cannot each
    // make an identifier and have one overwrite the other.
    const std::lock_guard lock(mutex);
    const auto defaults = fnd::UserDefaults::standardUserDefaults();
    QString identifier = defaults ? defaults->stringForKey(kDeviceIdentifierKey) : QString();
    // A stored value of the wrong form is treated like a missing one and replaced below.
    if (isLowerHex(identifier))
        return identifier;
    // 16 bytes are filled as four 32-bit words and written as 32 hexadecimal digits. toHex() uses
    // small letters, so the text passes isLowerHex() on the next call.
    QByteArray bits(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bits.data()), 4);
    identifier = QString::fromLatin1(bits.toHex());
    // Without a store the new identifier is still returned, but it is not remembered and the next
    // call makes another.
    if (defaults)
        defaults->setObjectForKey(identifier, kDeviceIdentifierKey);
    return identifier;
}

// Describes this installation as compact JSON for the sign-in; the caller still has to escape it
// for use in a header.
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

// Does not use the shared authorized builder, because sign-in is what obtains the security token.
// It therefore sets the version header itself, and that value has to stay in step with the one in
// the authorized builder.
net::HttpRequest QXEdiscAPIHandler::prepareLoginRequest(const QXAPIDataRequest&) const
{
    const QString url = ediskURLWithOperation(QStringLiteral("signin"));
    // Cookies left for this address are removed from the shared store, and cookie handling is then
    // turned off, so an earlier session does not take part in the new sign-in.
    if (const auto store = net::CookieStore::sharedHTTPCookieStorage())
        store->deleteCookiesForURL(QUrl(url));
    net::HttpRequest http = qxRequestWithURLMethodBody(QUrl(url), QStringLiteral("PUT"), std::nullopt);
    http.setHTTPShouldHandleCookies(false);
    http.setValueForHTTPHeaderField(QStringLiteral("6"), QStringLiteral("X-qxed-api-version"));
    // The JSON is percent-encoded to keep the header plain ASCII whatever the device is called:
    // "{" goes out as "%7B", and a letter outside ASCII as the escaped bytes of its UTF-8 form.
    http.setValueForHTTPHeaderField(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(clientMetadata()))),
                                    QStringLiteral("X-qxed-client-metadata"));
    return http;
}

net::HttpRequest QXEdiscAPIHandler::prepareLogoutRequest(const QXAPIDataRequest& request) const
{
    return authorizedRequestWithDataRequestUsingMethod(ediskURLWithOperation(QStringLiteral("signout")), request,
                                                       QStringLiteral("PUT"));
}

net::HttpRequest QXEdiscAPIHandler::prepareQuotaRequest(const QXAPIDataRequest& request) const
{
    // A plain GET on the path's URL. The file list and the file content reuse this method, so a
    // change made for the quota alone would alter those requests as well.
    return authorizedRequestDataRequestPathMethodUseActionURL(
        request, request.params().value(KQXEdiscAPIPath).value<QXEdiscPath>(), QStringLiteral("GET"), false);
}

net::HttpRequest QXEdiscAPIHandler::prepareFileList(const QXAPIDataRequest& request) const
{
    return prepareQuotaRequest(request);
}

net::HttpRequest QXEdiscAPIHandler::prepareGetFileMetadata(const QXAPIDataRequest& request) const
{
    const QXEdiscPath path = request.params().value(KQXEdiscAPIPath).value<QXEdiscPath>();
    // The query asks the service to leave out the content, as the reader of this answer takes the
    // entry from the headers. It is appended as text, so it relies on the path's URL having no
    // query of its own.
    return authorizedRequestWithDataRequestUsingMethod(
        ediskURLWithOperation(path.url()) + QStringLiteral("?skip_content=true"), request, QStringLiteral("GET"));
}

net::HttpRequest QXEdiscAPIHandler::prepareCreateFolder(const QXAPIDataRequest& request) const
{
    const QVariantMap& params = request.params();
    // The new folder's own path is the address, and its details go into a header as JSON; the
    // request has no body. This type reads kQXEdiscAPINewPath, while creating a file reads
    // KQXEdiscAPIPath.
    net::HttpRequest http = authorizedRequestDataRequestPathMethodUseActionURL(
        request, params.value(kQXEdiscAPINewPath).value<QXEdiscPath>(), QStringLiteral("PUT"), false);
    http.setValueForHTTPHeaderField(QString::fromUtf8(jsonText(params.value(kQXEdiscAPIMetadata).toMap())),
                                    QStringLiteral("X-qxed-metadata"));
    return http;
}

std::optional<net::HttpRequest> QXEdiscAPIHandler::prepareCreateFile(const QXAPIDataRequest& request) const
{
    const QVariantMap& params = request.params();
    net::HttpRequest http = authorizedRequestDataRequestPathMethodUseActionURL(
        request, params.value(KQXEdiscAPIPath).value<QXEdiscPath>(), QStringLiteral("PUT"), false);
    http.setValueForHTTPHeaderField(QString::fromUtf8(jsonText(params.value(kQXEdiscAPIMetadata).toMap())),
                                    QStringLiteral("X-qxed-metadata"));
    // A cache path takes precedence over bytes given in memory. If it does not name an existing
    // file, no request is built, and the in-memory bytes are not tried in its place.
    const QString cached = params.value(kQXEDiscAPIReadFromCache).toString();
    if (!cached.isEmpty()) {
        // Read while it is sent, so a large file never sits whole in memory; what goes out is
        // the file as it is when the upload starts.
        if (!QFileInfo(cached).isFile())
            return std::nullopt;
        http.setHTTPBodyStreamFile(cached);
    } else {
        http.setHTTPBody(params.value(kQXEdiscAPIFileData).toByteArray());
    }
    // The length comes from the entry's "file_size", not from the body, so the caller must have
    // stored there the size of what it hands over. An entry without that key announces 0.
    http.setValueForHTTPHeaderField(
        QString::number(QXEDiscFile::fileSize(params.value(kQXEdiscAPIDictionary).toMap())), QStringLiteral("Content-Length"));
    return http;
}

net::HttpRequest QXEdiscAPIHandler::prepareGetFileRequest(const QXAPIDataRequest& request) const
{
    return prepareQuotaRequest(request);
}

net::HttpRequest QXEdiscAPIHandler::prepareRenameRequest(const QXAPIDataRequest& request) const
{
    const QVariantMap& params = request.params();
    // The address is the target and the header below names the source. Swapping the two parameters
    // would turn the operation round.
    net::HttpRequest http = authorizedRequestDataRequestPathMethodUseActionURL(
        request, params.value(kQXEdiscAPINewPath).value<QXEdiscPath>(), QStringLiteral("PUT"), true);
    http.setValueForHTTPHeaderField(params.value(KQXEdiscAPIPath).value<QXEdiscPath>().actionURL(),
                                    QStringLiteral("X-qxed-source-uri"));
    // Makes the operation cover what a folder contains; it is sent for files as well, since the
    // type of the entry is not known here.
    http.setValueForHTTPHeaderField(QStringLiteral("true"), QStringLiteral("X-qxed-recursive"));
    const auto copy = params.constFind(kQXEdiscAPICopyOperation);
    if (copy == params.constEnd() || copy->toInt() != 0)
        http.setValueForHTTPHeaderField(QStringLiteral("true"), QStringLiteral("X-qxed-delete-source-path"));
    return http;
}

net::HttpRequest QXEdiscAPIHandler::prepareDeleteRequest(const QXAPIDataRequest& request) const
{
    // Addresses the entry by its action URL, as renaming does; the header below extends the
    // deletion to everything inside a folder.
    net::HttpRequest http = authorizedRequestDataRequestPathMethodUseActionURL(
        request, request.params().value(KQXEdiscAPIPath).value<QXEdiscPath>(), QStringLiteral("DELETE"), true);
    http.setValueForHTTPHeaderField(QStringLiteral("true"), QStringLiteral("X-qxed-recursive"));
    return http;
}

net::HttpRequest QXEdiscAPIHandler::prepareCreateTicketRequest(const QXAPIDataRequest& request) const
{
    net::HttpRequest http = authorizedRequestWithDataRequestUsingMethod(ediskURLWithOperation(QStringLiteral("send_ticket")),
                                                                        request, QStringLiteral("PUT"));
    // The ticket is wrapped in an outer object, {"send_ticket": {...}}. The size sent below counts
    // the bytes of the UTF-8 text, not its characters: an "é" adds 2.
    const QByteArray body = jsonText({{QStringLiteral("send_ticket"), request.params().value(kQXEdiscAPITicket).toMap()}});
    http.setHTTPBody(body);
    http.setValueForHTTPHeaderField(QString::number(body.size()), QStringLiteral("Content-Length"));
    return http;
}

// Shared by the ticket and share requests that name their target by an id. The resource must end
// with "/", because the id is joined straight onto it. When no request can be made the result is
// empty, and callers must test it before adding headers.
std::optional<net::HttpRequest> QXEdiscAPIHandler::requestForIdentifier(const QXAPIDataRequest& request,
                                                                        const QString& resource, const QString& key,
                                                                        const QString& method) const
{
    // The id comes from an IM event: it is one escaped path segment, so "/" cannot reach
    // another resource, and an id that is only dots (which the transport would resolve as a
    // step up) or empty is not sent at all.
    const QString segment = qxStringByAddingPercentEscapes(request.params().value(key).toString());
    if (segment.isEmpty() || segment == QStringLiteral(".") || segment == QStringLiteral(".."))
        return std::nullopt;
    return authorizedRequestWithDataRequestUsingMethod(ediskURLWithOperation(resource + segment), request, method);
}

std::optional<net::HttpRequest> QXEdiscAPIHandler::prepareGetTicketRequest(const QXAPIDataRequest& request) const
{
    return requestForIdentifier(request, QStringLiteral("send_ticket/"), kQXEdiscAPITicketId, QStringLiteral("GET"));
}

// The same address as fetching the ticket, but with PUT and the decision in a header. A missing
// decision reads as false and is sent as "reject", so a file is accepted only on an explicit yes.
std::optional<net::HttpRequest> QXEdiscAPIHandler::prepareReceiveFileDecisionRequest(const QXAPIDataRequest& request) const
{
    auto http = requestForIdentifier(request, QStringLiteral("send_ticket/"), kQXEdiscAPITicketId, QStringLiteral("PUT"));
    if (http)
        http->setValueForHTTPHeaderField(request.params().value(kQXEdiscAPIReceiveFileDecision).toBool()
                                             ? QStringLiteral("allow")
                                             : QStringLiteral("reject"),
                                         QStringLiteral("X-qxed-ack-status"));
    return http;
}

std::optional<net::HttpRequest> QXEdiscAPIHandler::prepareGetShareRequest(const QXAPIDataRequest& request) const
{
    return requestForIdentifier(request, QStringLiteral("share/invitation/"), kQXEdiscAPIShareInvitationId,
                                QStringLiteral("GET"));
}

std::optional<net::HttpRequest> QXEdiscAPIHandler::prepareAcceptShareRequest(const QXAPIDataRequest& request) const
{
    // Accepting and rejecting use the same address and method, and the status header tells them
    // apart. Accepting also names the place where the link to the shared folder is to appear.
    auto http = requestForIdentifier(request, QStringLiteral("share/invitation/"), kQXEdiscAPIShareInvitationId,
                                     QStringLiteral("PUT"));
    if (http) {
        http->setValueForHTTPHeaderField(QStringLiteral("allow"), QStringLiteral("X-qxed-ack-status"));
        http->setValueForHTTPHeaderField(request.params().value(KQXEdiscAPIPath).value<QXEdiscPath>().url(),
                                         QStringLiteral("X-qxed-symlink-uri"));
    }
    return http;
}

// Needs no path, unlike accepting, because no link is created.
std::optional<net::HttpRequest> QXEdiscAPIHandler::prepareRejectShareRequest(const QXAPIDataRequest& request) const
{
    auto http = requestForIdentifier(request, QStringLiteral("share/invitation/"), kQXEdiscAPIShareInvitationId,
                                     QStringLiteral("PUT"));
    if (http)
        http->setValueForHTTPHeaderField(QStringLiteral("reject"), QStringLiteral("X-qxed-ack-status"));
    return http;
}

net::HttpRequest QXEdiscAPIHandler::prepareCreatePublinkRequest(const QXAPIDataRequest& request) const
{
    // The address is fixed; the file or folder to publish is named in the header below, by url()
    // and not by actionURL().
    net::HttpRequest http = authorizedRequestWithDataRequestUsingMethod(ediskURLWithOperation(QStringLiteral("me/publink")),
                                                                        request, QStringLiteral("PUT"));
    http.setValueForHTTPHeaderField(request.params().value(KQXEdiscAPIPath).value<QXEdiscPath>().url(),
                                    QStringLiteral("X-qxed-source-uri"));
    return http;
}

// Picks the builder for the request's type. An empty result means there is nothing to send: the
// type is unknown, an id was unusable or a cached file was gone. Renaming and moving share one
// builder, as their requests differ only in their parameters.
std::optional<net::HttpRequest> QXEdiscAPIHandler::prepareURLRequestForDataRequest(QXAPIDataRequest& request)
{
    setIndicatorVisible(true);
    const QString& type = request.requestType();
    if (type == kQXEdiscSignIn)
        return prepareLoginRequest(request);
    if (type == kQXEdiscSignOut)
        return prepareLogoutRequest(request);
    if (type == kQXEdiscQuota)
        return prepareQuotaRequest(request);
    if (type == kQXEdiscFileList)
        return prepareFileList(request);
    if (type == kQXEdiscFileMetadata)
        return prepareGetFileMetadata(request);
    if (type == kQXEdiscFolderCreate)
        return prepareCreateFolder(request);
    if (type == kQXEdiscFileCreate)
        return prepareCreateFile(request);
    if (type == kQXEdiscFileGet)
        return prepareGetFileRequest(request);
    if (type == kQXEdiscRename || type == kQXEdiscMoveCopy)
        return prepareRenameRequest(request);
    if (type == kQXEdiscDelete)
        return prepareDeleteRequest(request);
    if (type == kQXEdiscCreateTicket)
        return prepareCreateTicketRequest(request);
    if (type == kQXEdiscGetTicket)
        return prepareGetTicketRequest(request);
    if (type == kQXEdiscReceiveFileDecision)
        return prepareReceiveFileDecisionRequest(request);
    if (type == kQXEdiscShareGet)
        return prepareGetShareRequest(request);
    if (type == kQXEdiscShareAccept)
        return prepareAcceptShareRequest(request);
    if (type == kQXEdiscShareReject)
        return prepareRejectShareRequest(request);
    if (type == kQXEdiscCreatePublink)
        return prepareCreatePublinkRequest(request);
    return std::nullopt;
}

std::optional<QVariantMap> QXEdiscAPIHandler::metadata(const net::HttpResponse& response)
{
    QString text = objectForHeaderField(response, QStringLiteral("X-Qxed-Metadata"));
    // A null text means that the header is missing, which is told apart from one that is present
    // but unreadable only by the step at which it ends; both give no entry.
    if (text.isNull())
        return std::nullopt;
    // Must come before the percent decoding: "a+b%2Bc" becomes "a b%2Bc" and then "a b+c". In the
    // other order the real plus sign would also turn into a space.
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromPercentEncoding(text.toUtf8()));
    if (!document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

QVariant QXEdiscAPIHandler::handleSignInResponse(const Body&, const Response& response)
{
    if (!response)
        return {};
    // The token alone decides: an answer without it gives an invalid value, whatever its status.
    const QString token = objectForHeaderField(*response, QStringLiteral("X-qxed-security-token"));
    return token.isNull() ? QVariant() : QVariant(token);
}

QVariant QXEdiscAPIHandler::handleQuotaResponse(const Body& data, const Response& response)
{
    // Returns what stands under "result", of whatever JSON type. A missing key gives an invalid
    // value, as does any status but 200.
    if (statusCode(response) != 200)
        return {};
    const auto json = jsonObject(data);
    if (!json || !json->contains(QStringLiteral("result")))
        return {};
    return json->value(QStringLiteral("result")).toVariant();
}

QVariant QXEdiscAPIHandler::handleFileListResponse(const Body& data, const Response& response)
{
    if (statusCode(response) != 200 || !hasBody(data))
        return {};
    // The answer has two halves: the folder's own details come from the header and its children
    // from the body. They are joined into one entry, in the form the QXEDiscFile accessors read.
    std::optional<QVariantMap> folder = metadata(*response);
    const auto json = jsonObject(data);
    // A folder whose content cannot be read is no answer: an empty list would show it empty.
    if (!folder || !json)
        return {};
    // If "result" is missing or not an object, toObject() gives an empty one, and the lookup ends
    // as a value that is not an array instead of failing.
    const QJsonValue children = json->value(QStringLiteral("result")).toObject().value(QStringLiteral("children"));
    if (children.isArray())
        QXEDiscFile::setChildren(*folder, children.toArray().toVariantList());
    else
        folder->remove(QXEDiscFile::kChildrenKey);
    return *folder;
}

QVariant QXEdiscAPIHandler::handleFileMetadataResponse(const Body&, const Response& response)
{
    const int code = statusCode(response);
    // 204 means success without a body, which is enough here because the entry is in a header.
    if (code != 200 && code != 204)
        return {};
    const auto entry = metadata(*response);
    return entry ? QVariant(*entry) : QVariant();
}

QVariant QXEdiscAPIHandler::handleCreateFolderResponse(const Body& data, const Response& response)
{
    if (!hasBody(data))
        return {};
    // The status goes into the answer, so a refusal with a body still reaches the receiver: 403
    // without metadata gives {"status": 403} and no "file". Without a body there is no answer at
    // all.
    QVariantMap answer{{QStringLiteral("status"), statusCode(response)}};
    if (response)
        if (const auto entry = metadata(*response))
            answer.insert(QStringLiteral("file"), *entry);
    return answer;
}

QVariant QXEdiscAPIHandler::handleCreateFileResponse(const Body&, const Response& response)
{
    if (!response)
        return {};
    // The status is not looked at here; the entry counts as created when its metadata came back.
    // The response travels on in the result for a receiver that needs the status.
    const auto entry = metadata(*response);
    return entry ? QVariant(*entry) : QVariant();
}

QVariant QXEdiscAPIHandler::handleGetFileResponse(const Body& data, const Response& response)
{
    // Bytes in memory are handed on as they are. A receiver must therefore expect two kinds of
    // value: a byte array here or a map below.
    if (data)
        return QVariant(*data);
    // Written to a file: the manager checks what arrived against the announced length.
    QVariantMap written;
    const QString length = response ? objectForHeaderField(*response, QStringLiteral("Content-Length")) : QString();
    // Without the header the map stays empty but valid, which still differs from having no answer.
    // The length is kept as text and not converted.
    if (!length.isNull())
        written.insert(QStringLiteral("Content-Length"), length);
    return written;
}

QVariant QXEdiscAPIHandler::handleDeleteResponse(const Body&, const Response& response)
{
    // Unlike creating a folder, this needs no body and gives an answer in every case; a status of
    // 0 means that no response came.
    QVariantMap answer{{QStringLiteral("status"), statusCode(response)}};
    if (response)
        if (const auto entry = metadata(*response))
            answer.insert(QStringLiteral("file"), *entry);
    return answer;
}

QVariant QXEdiscAPIHandler::handleCreateTicketResponse(const Body& data, const Response& response)
{
    const int code = statusCode(response);
    if (code != 200 && code != 201)
        return {};
    // Also reads the answer to fetching a ticket. The whole object is returned, not just what
    // stands under "result".
    const auto json = jsonObject(data);
    return json ? QVariant(json->toVariantMap()) : QVariant();
}

QVariant QXEdiscAPIHandler::handleShareGetResponse(const Body& data, const Response& response)
{
    // Fetching, accepting and rejecting a share all end here, so each needs a 200 and a "result"
    // to give a value.
    return handleQuotaResponse(data, response);
}

QVariant QXEdiscAPIHandler::handleCreatePublinkesponse(const Body&, const Response& response)
{
    const int code = statusCode(response);
    // A failure gives an invalid value, while a success without a link gives an empty map, so the
    // two can be told apart.
    if (code != 200 && code != 201)
        return {};
    QVariantMap link;
    const QString full = objectForHeaderField(*response, QStringLiteral("X-qxed-publink-managed-link"));
    if (full.isNull())
        return link;
    link.insert(QStringLiteral("full"), full);
    // The id is looked up only once the link is known; an "id" in the map therefore implies a
    // "full" beside it.
    const QString id = objectForHeaderField(*response, QStringLiteral("X-Qxed-Publink-Id"));
    if (!id.isNull())
        link.insert(QStringLiteral("id"), id);
    return link;
}

std::any QXEdiscAPIHandler::handleResponseForDataRequestWithHttpResponseWithErr(
    const std::optional<QByteArray>& data, QXAPIDataRequest& request, const std::optional<net::HttpResponse>& response,
    std::optional<fnd::Error>&)
{
    // Comes before the dispatch, so that the indicator also goes off for types that return early
    // with no result.
    setIndicatorVisible(false);
    const QString& type = request.requestType();
    QVariant object;
    // Signing out still produces a result, with an invalid object but with the response; the last
    // branch gives an empty std::any instead. A receiver should check that the std::any holds
    // something before it unpacks it.
    if (type == kQXEdiscSignIn)
        object = handleSignInResponse(data, response);
    else if (type == kQXEdiscSignOut)
        object = QVariant();
    else if (type == kQXEdiscQuota)
        object = handleQuotaResponse(data, response);
    else if (type == kQXEdiscFileList)
        object = handleFileListResponse(data, response);
    else if (type == kQXEdiscFileMetadata)
        object = handleFileMetadataResponse(data, response);
    else if (type == kQXEdiscFolderCreate || type == kQXEdiscRename || type == kQXEdiscMoveCopy)
        object = handleCreateFolderResponse(data, response);
    else if (type == kQXEdiscFileCreate)
        object = handleCreateFileResponse(data, response);
    else if (type == kQXEdiscFileGet)
        object = handleGetFileResponse(data, response);
    else if (type == kQXEdiscDelete)
        object = handleDeleteResponse(data, response);
    else if (type == kQXEdiscCreateTicket || type == kQXEdiscGetTicket)
        object = handleCreateTicketResponse(data, response);
    else if (type == kQXEdiscShareGet || type == kQXEdiscShareAccept || type == kQXEdiscShareReject)
        object = handleShareGetResponse(data, response);
    else if (type == kQXEdiscCreatePublink)
        object = handleCreatePublinkesponse(data, response);
    else
        return {}; // the receive-file decision and unknown types: no result
    // An invalid object is wrapped too, so a failed request still brings its response to the
    // receiver.
    return QXEdiscAPIResult(object, response);
}
