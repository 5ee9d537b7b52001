#include "platform/net/NetworkAccess.h"

#include "platform/net/CookieStore.h"
#include "platform/net/SingleSendBody.h"
#include "platform/net/TrustStore.h"

#include <QFile>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace net::access {

namespace {

class SharedStoreCookieJar : public QNetworkCookieJar {
public:
    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override
    {
        return CookieStore::sharedHTTPCookieStorage()->cookiesForURL(url);
    }
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override
    {
        return CookieStore::sharedHTTPCookieStorage()->setCookiesForURL(cookies, url) > 0;
    }
};

bool isField(const QString& name, const char* field)
{
    return name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isSameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

namespace {

QNetworkRequest networkRequest(const HttpRequest& request)
{
    QNetworkRequest out(request.URL());
    for (const auto& [name, value] : request.allHTTPHeaderFields()) {
        // The manager sets the body's length itself; the encodings offered are the ones
        // ContentDecoder reads.
        if (isField(name, "Content-Length") || isField(name, "Accept-Encoding"))
            continue;
        out.setRawHeader(name.toLatin1(), value.toUtf8());
    }
    // Offered here rather than by the manager, which then leaves the body as it came: its own
    // decoding takes a stream cut short for a whole body and, when it gives up, passes on the
    // compressed bytes as the answer.
    out.setRawHeader("Accept-Encoding", "gzip, deflate");
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    out.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    out.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!request.HTTPShouldHandleCookies()) {
        out.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        out.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    if (request.URL().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        out.setSslConfiguration(trust::clientConfiguration());
    return out;
}

int statusOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isRedirect(const QNetworkReply& reply)
{
    const int status = statusOf(reply);
    return (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
           reply.hasRawHeader("Location");
}

bool isHttps(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// "Content-Length" as sent: one length, or the same length repeated; nothing when it cannot
// be read as a length that fits.
std::optional<qint64> declaredLength(const QByteArray& field)
{
    std::optional<qint64> length;
    for (const QByteArray& part : field.split(',')) {
        const QByteArray digits = part.trimmed();
        bool ok = false;
        const qint64 value = digits.toLongLong(&ok);
        const bool onlyDigits = !digits.isEmpty() &&
                                std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; });
        if (!ok || !onlyDigits || (length && *length != value))
            return std::nullopt;
        length = value;
    }
    return length;
}

QString descriptionOf(URLErrorCode code)
{
    switch (code) {
    case URLErrorCancelled:
        return QStringLiteral("Anulowano.");
    case URLErrorBadURL:
    case URLErrorUnsupportedURL:
        return QStringLiteral("Nieprawidłowy adres.");
    case URLErrorTimedOut:
        return QStringLiteral("Przekroczono limit czasu żądania.");
    case URLErrorCannotFindHost:
        return QStringLiteral("Nie można odnaleźć serwera.");
    case URLErrorCannotConnectToHost:
        return QStringLiteral("Nie można połączyć się z serwerem.");
    case URLErrorNetworkConnectionLost:
        return QStringLiteral("Połączenie sieciowe zostało przerwane.");
    case URLErrorNotConnectedToInternet:
        return QStringLiteral("Brak połączenia z internetem.");
    case URLErrorHTTPTooManyRedirects:
    case URLErrorBadServerResponse:
        return QStringLiteral("Nieprawidłowa odpowiedź serwera.");
    case URLErrorCannotDecodeContentData:
        return QStringLiteral("Nie można odczytać odpowiedzi serwera.");
    case URLErrorSecureConnectionFailed:
    case URLErrorServerCertificateUntrusted:
        return QStringLiteral("Nie można nawiązać bezpiecznego połączenia z serwerem.");
    case URLErrorCannotOpenFile:
        return QStringLiteral("Nie można otworzyć pliku.");
    case URLErrorUnknown:
        break;
    }
    return QStringLiteral("Wystąpił błąd sieci.");
}

} // namespace

QNetworkAccessManager& sharedManager()
{
    // Made on the main thread at first use and kept for the life of the process.
    static QNetworkAccessManager* manager = newManager().release();
    return *manager;
}

std::unique_ptr<QNetworkAccessManager> newManager()
{
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setCookieJar(newSharedStoreCookieJar());
    return manager;
}

QNetworkCookieJar* newSharedStoreCookieJar()
{
    return new SharedStoreCookieJar();
}

std::optional<fnd::Error> rewrittenURLError(const QUrl& url)
{
    const QUrl::FormattingOptions wire = QUrl::RemoveFragment | QUrl::RemoveUserInfo | QUrl::FullyEncoded |
                                         QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveQuery;
    // Doubled slashes the transport may fold are harmless; anything else it changes is not.
    const auto folded = [](QByteArray path) {
        while (path.contains("//"))
            path.replace("//", "/");
        return path;
    };
    if (folded(url.toEncoded(wire)) == folded(url.toEncoded(wire | QUrl::NormalizePathSegments)))
        return std::nullopt;
    return urlError(URLErrorBadURL, QStringLiteral("PathWouldBeRewrittenError"));
}

QNetworkReply* send(QNetworkAccessManager& manager, const HttpRequest& request, std::optional<fnd::Error>& refusal)
{
    refusal = rewrittenURLError(request.URL());
    if (refusal)
        return nullptr;
    QNetworkRequest out = networkRequest(request);
    const QByteArray method = request.HTTPMethod().toUpper().toLatin1();
    if (request.hasServerEffects()) {
        // Even without a body, one that cannot be sent twice: the manager then never sends the
        // request again by itself (a body-less request it would send again freely).
        std::unique_ptr<SingleSendBody> body;
        if (!request.HTTPBodyStreamFile().isEmpty())
            body = std::make_unique<SingleSendBody>(request.HTTPBodyStreamFile());
        else
            body = std::make_unique<SingleSendBody>(request.HTTPBody().value_or(QByteArray()));
        if (!body->isOpen()) {
            refusal = urlError(URLErrorCannotOpenFile, body->errorString());
            return nullptr;
        }
        QNetworkReply* reply = manager.sendCustomRequest(out, method, body.get());
        body.release()->setParent(reply); // read while sending, gone with the reply
        return reply;
    }
    if (!request.HTTPBodyStreamFile().isEmpty()) {
        auto file = std::make_unique<QFile>(request.HTTPBodyStreamFile());
        if (!file->open(QIODevice::ReadOnly)) {
            refusal = urlError(URLErrorCannotOpenFile, file->errorString());
            return nullptr;
        }
        QNetworkReply* reply = manager.sendCustomRequest(out, method, file.get());
        file.release()->setParent(reply); // read while sending, closed with the reply
        return reply;
    }
    if (request.HTTPBody())
        return manager.sendCustomRequest(out, method, *request.HTTPBody());
    // The manager knows a HEAD answer has no body only when it sent the HEAD as its own: as a
    // custom method it would wait for the body its length names.
    if (method == "HEAD")
        return manager.head(out);
    return manager.sendCustomRequest(out, method);
}

double effectiveTimeout(const HttpRequest& request)
{
    return request.timeoutInterval() > 0 ? request.timeoutInterval() : HttpRequest::kDefaultTimeoutInterval;
}

bool hasResponse(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

bool isResendable(const QNetworkReply& reply, const HttpRequest& request)
{
    return !request.hasServerEffects() && reply.error() == QNetworkReply::RemoteHostClosedError && !hasResponse(reply) &&
           reply.bytesAvailable() == 0;
}

bool isClosedUnanswered(const QNetworkReply& reply)
{
    // A request that may go out once only ends in ContentReSendError where the manager would have
    // sent it again (see SingleSendBody).
    return reply.error() == QNetworkReply::RemoteHostClosedError ||
           (reply.error() == QNetworkReply::ContentReSendError && !hasResponse(reply));
}

void forgetKeptConnectionsAfterClose(QNetworkReply& reply)
{
    QNetworkAccessManager* manager = reply.manager();
    if (!manager)
        return;
    const auto loads = manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
    const bool othersInFlight =
        std::any_of(loads.cbegin(), loads.cend(), [&](const QNetworkReply* load) { return load != &reply && load->isRunning(); });
    if (!othersInFlight)
        manager->clearConnectionCache();
}

bool isFinalResponse(const QNetworkReply& reply)
{
    return hasResponse(reply) && statusOf(reply) >= 200 && !isRedirect(reply);
}

std::optional<RedirectStep> redirectStep(const QNetworkReply& reply, const HttpRequest& current, int hops)
{
    if (!hasResponse(reply) || !isRedirect(reply))
        return std::nullopt;
    RedirectStep step{current, std::nullopt};
    const QUrl origin = current.URL();
    const QUrl target = origin.resolved(QUrl::fromEncoded(reply.rawHeader("Location").trimmed()));
    if (hops >= kMaximumRedirects) {
        step.error = urlError(URLErrorHTTPTooManyRedirects, QStringLiteral("TooManyRedirectsError"));
    } else if (!target.isValid() || (!isHttps(target) && target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)) {
        step.error = urlError(URLErrorBadServerResponse, QStringLiteral("InvalidRedirectError"));
    } else if (isHttps(origin) && !isHttps(target)) {
        step.error = urlError(URLErrorBadServerResponse, QStringLiteral("InsecureRedirectError"));
    }
    if (step.error)
        return step;
    HttpRequest& next = step.next;
    next.setURL(target);
    // A token or cookie meant for one origin never travels to another one.
    if (!isSameOrigin(origin, target)) {
        next.setValueForHTTPHeaderField(QString(), QStringLiteral("Authorization"));
        next.setValueForHTTPHeaderField(QString(), QStringLiteral("Cookie"));
    }
    // 307 and 308 repeat the request as it was; the others go on as a body-less GET.
    const int status = statusOf(reply);
    if (status != 307 && status != 308 && current.HTTPMethod().compare(QLatin1String("HEAD"), Qt::CaseInsensitive) != 0) {
        next.setHTTPMethod(QStringLiteral("GET"));
        next.setHTTPBody(std::nullopt);
        next.setHTTPBodyStreamFile(QString());
        next.setValueForHTTPHeaderField(QString(), QStringLiteral("Content-Type"));
    }
    return step;
}

HttpResponse responseOf(const QNetworkReply& reply)
{
    QList<std::pair<QString, QString>> fields;
    for (const auto& [name, value] : reply.rawHeaderPairs())
        fields.append({QString::fromLatin1(name), QString::fromUtf8(value)});
    return HttpResponse(reply.url(), reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                        std::move(fields));
}

std::optional<fnd::Error> transportError(const QNetworkReply& reply, bool timedOut, bool certificateRefused)
{
    if (timedOut)
        return urlError(URLErrorTimedOut);
    const QNetworkReply::NetworkError error = reply.error();
    const QString detail = QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
    const int e = int(error);
    if (error == QNetworkReply::NoError)
        return std::nullopt;
    if (error == QNetworkReply::ContentReSendError) {
        // The manager rewinds the body at a 307 or 308 whatever the redirect policy, ready to
        // repeat the request there; a body sent once only refuses, and the answer is the redirect,
        // which the load follows itself (or fails on) as any other.
        if (hasResponse(reply) && isRedirect(reply))
            return std::nullopt;
        return urlError(URLErrorNetworkConnectionLost, detail);
    }
    // Qt counts HTTP error statuses as failures (400 as an invalid operation); for the system
    // they are answers. The same content errors under a status that is no error are no answer.
    if ((e >= 201 && e <= 299) || (e >= 401 && e <= 499) || error == QNetworkReply::ProtocolInvalidOperationError) {
        if (!hasResponse(reply))
            return urlError(URLErrorBadServerResponse, detail);
        if (statusOf(reply) >= 400)
            return std::nullopt;
        return urlError(URLErrorBadServerResponse, detail + QLatin1Char(' ') + reply.errorString());
    }
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return urlError(URLErrorCannotConnectToHost, detail);
    case QNetworkReply::RemoteHostClosedError:
        return urlError(URLErrorNetworkConnectionLost, detail);
    case QNetworkReply::HostNotFoundError:
        return urlError(URLErrorCannotFindHost, detail);
    case QNetworkReply::TimeoutError:
        return urlError(URLErrorTimedOut, detail);
    case QNetworkReply::OperationCanceledError:
        return urlError(URLErrorCancelled, detail);
    case QNetworkReply::SslHandshakeFailedError:
        return urlError(certificateRefused ? URLErrorServerCertificateUntrusted : URLErrorSecureConnectionFailed,
                        detail);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return urlError(URLErrorNotConnectedToInternet, detail);
    case QNetworkReply::TooManyRedirectsError:
        return urlError(URLErrorHTTPTooManyRedirects, detail);
    case QNetworkReply::ProtocolUnknownError:
        return urlError(URLErrorUnsupportedURL, detail);
    case QNetworkReply::ProtocolInvalidOperationError:
        return urlError(URLErrorBadURL, detail);
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolFailure:
        return urlError(URLErrorBadServerResponse, detail);
    default:
        break;
    }
    if (e >= 101 && e <= 199) // proxy failures
        return urlError(URLErrorCannotConnectToHost, detail);
    return urlError(URLErrorUnknown, detail);
}

std::optional<fnd::Error> answerError(const QNetworkReply& reply, const HttpRequest& request, qint64 bodyBytes)
{
    if (!hasResponse(reply) || statusOf(reply) < 200)
        return urlError(URLErrorBadServerResponse, QStringLiteral("InformationalResponseError"));
    const int status = statusOf(reply);
    if (status == 204 || status == 304 || request.HTTPMethod().compare(QLatin1String("HEAD"), Qt::CaseInsensitive) == 0 ||
        !reply.hasRawHeader("Content-Length"))
        return std::nullopt;
    const std::optional<qint64> declared = declaredLength(reply.rawHeader("Content-Length"));
    if (!declared)
        return urlError(URLErrorBadServerResponse, QStringLiteral("UnreadableContentLengthError"));
    if (bodyBytes < *declared)
        return urlError(URLErrorNetworkConnectionLost, QStringLiteral("BodyShorterThanItsLengthError"));
    return std::nullopt;
}

std::unique_ptr<ContentDecoder> decoderFor(const QNetworkReply& reply)
{
    return ContentDecoder::forContentEncoding(reply.rawHeader("Content-Encoding"));
}

fnd::Error undecodableError(const ContentDecoder& decoder)
{
    return urlError(URLErrorCannotDecodeContentData, decoder.failure());
}

fnd::Error urlError(URLErrorCode code, const QString& detail)
{
    QVariantMap info;
    if (!detail.isEmpty())
        info.insert(QStringLiteral("detail"), detail);
    return fnd::Error(URLErrorDomain, code, descriptionOf(code), info);
}

} // namespace net::access
