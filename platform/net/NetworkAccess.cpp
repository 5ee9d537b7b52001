#include "platform/net/NetworkAccess.h"

#include "platform/net/CookieStore.h"
#include "platform/net/TrustStore.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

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

bool carriesCredentials(const HttpRequest& request)
{
    return !request.valueForHTTPHeaderField(QStringLiteral("Authorization")).isEmpty() ||
           !request.valueForHTTPHeaderField(QStringLiteral("Cookie")).isEmpty();
}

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
        // The manager sets the body's length itself, and only decompresses the answer when
        // it chose the encodings itself (it always offers gzip and deflate).
        if (isField(name, "Content-Length") || isField(name, "Accept-Encoding"))
            continue;
        out.setRawHeader(name.toLatin1(), value.toUtf8());
    }
    // Credentials set by the caller belong to the first origin: such a load decides each
    // redirect itself (HttpConnection drops them before leaving the origin).
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     carriesCredentials(request) ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                 : QNetworkRequest::NoLessSafeRedirectPolicy);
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
    case URLErrorSecureConnectionFailed:
    case URLErrorServerCertificateUntrusted:
        return QStringLiteral("Nie można nawiązać bezpiecznego połączenia z serwerem.");
    case URLErrorUnknown:
        break;
    }
    return QStringLiteral("Wystąpił błąd sieci.");
}

} // namespace

QNetworkAccessManager& sharedManager()
{
    // Made on the main thread at first use and kept for the life of the process.
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager();
        m->setCookieJar(newSharedStoreCookieJar());
        return m;
    }();
    return *manager;
}

QNetworkCookieJar* newSharedStoreCookieJar()
{
    return new SharedStoreCookieJar();
}

QNetworkReply* send(QNetworkAccessManager& manager, const HttpRequest& request)
{
    const QNetworkRequest out = networkRequest(request);
    const QByteArray method = request.HTTPMethod().toUpper().toLatin1();
    if (request.HTTPBody())
        return manager.sendCustomRequest(out, method, *request.HTTPBody());
    if (method == "POST" || method == "PUT")
        return manager.sendCustomRequest(out, method, QByteArray());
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

bool isFinalResponse(const QNetworkReply& reply)
{
    if (!hasResponse(reply))
        return false;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status < 300 || status > 399 || !reply.hasRawHeader("Location");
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
    // Qt counts HTTP error statuses as failures (400 as an invalid operation); for the system
    // they are answers.
    if ((e >= 201 && e <= 299) || (e >= 401 && e <= 499) || error == QNetworkReply::ProtocolInvalidOperationError)
        return hasResponse(reply) ? std::nullopt : std::optional(urlError(URLErrorBadServerResponse, detail));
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

fnd::Error urlError(URLErrorCode code, const QString& detail)
{
    QVariantMap info;
    if (!detail.isEmpty())
        info.insert(QStringLiteral("detail"), detail);
    return fnd::Error(URLErrorDomain, code, descriptionOf(code), info);
}

} // namespace net::access
