/*
 * Logs in to a web site with a form POST and sends later requests with the cookies the site set.
 * The shared cookie store is the source; cookiesArray_ and cookieDict_ are copies of its cookies
 * for the web-login base, refreshed by reloadCookies. A send logs in first when cookieDict_ is
 * empty, and adds those header fields only for the site's own https origin. mutex_ guards the
 * copies and receivedData_, and is not held during a network load.
 */
#include "Framework/QXFramework/QXAPINetwork/QXAPINetwork.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXContext/QXContext.h"
#include "Framework/QXFramework/QXErrorHandler/QXErrorHandler.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/URLError.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString localizedWebLoginText(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

} // namespace

QXAPINetwork::QXAPINetwork(std::shared_ptr<QXContext> context) : context_(std::move(context))
{
    if (!context_)
        return;
    // These texts are what handlerError later looks up by domain and code; without a context or
    // error handler it returns a bare error with the same domain and code.
    if (const auto errorHandler = context_->errorHandler()) {
        errorHandler->registerErrorsForDomain(
            {{QXAPINetworkErrorMissingCredentials,
              localizedWebLoginText("Aby się uwierzytelnić należy podać poprawny login i hasło.")},
             {QXAPINetworkErrorAuthenticationFailed, localizedWebLoginText("Błąd uwierzytelnienia użytkownika.")}},
            kQXAPINetworkDomain);
    }
}

QUrl QXAPINetwork::webLoginURL() const
{
    if (!context_)
        return {};
    const QUrl base = context_->webLoginBase();
    if (!base.isValid() || base.isEmpty())
        return {};
    // Trailing slashes are cut so that one slash joins the two parts: a base path of "/app//"
    // gives "/app/m/login/".
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl(text + QStringLiteral("/m/login/"), QUrl::StrictMode);
}

fnd::Error QXAPINetwork::handlerError(int code) const
{
    if (context_) {
        if (const auto errorHandler = context_->errorHandler())
            return errorHandler->errorForDomainAndErrorCode(kQXAPINetworkDomain, code);
    }
    return fnd::Error(kQXAPINetworkDomain, code);
}

bool QXAPINetwork::isWebLoginOrigin(const QUrl& url) const
{
    const QUrl base = context_ ? context_->webLoginBase() : QUrl();
    const auto https = QStringLiteral("https");
    // port(443) fills in the default, so a base without a port matches a URL that names 443, while
    // 8443 against no port does not match. The host check keeps two URLs without a host from
    // counting as the same origin.
    return url.scheme().compare(https, Qt::CaseInsensitive) == 0
           && base.scheme().compare(https, Qt::CaseInsensitive) == 0 && !url.host().isEmpty()
           && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && url.port(443) == base.port(443);
}

std::optional<fnd::Error> QXAPINetwork::authenticateUserWithPass(const QString& user, const QString& password)
{
    if (user.isEmpty() || password.isEmpty())
        return handlerError(QXAPINetworkErrorMissingCredentials);

    const QUrl url = webLoginURL();
    // The password travels to the operator's site only, and only encrypted.
    if (!url.isValid() || !isWebLoginOrigin(url))
        return fnd::Error(net::URLErrorDomain, net::URLErrorUnsupportedURL,
                          QStringLiteral("The web-login address is not an https address."));

    // Passing both values to one arg call substitutes them in a single pass, so a percent sequence
    // in the escaped login, such as %2B, is not mistaken for the %2 placeholder.
    const QByteArray body = QStringLiteral("m_login=%1&m_password=%2")
                                .arg(qxStringByAddingPercentEscapes(user), qxStringByAddingPercentEscapes(password))
                                .toUtf8();
    net::HttpRequest request(url, 10.0);
    request.setHTTPMethod(QStringLiteral("POST"));
    request.setHTTPShouldHandleCookies(true);
    request.setHTTPBody(body);
    // The port is named only when it is not the https default: 8443 gives "host:8443", while 443
    // or no port gives the bare host.
    QString host = url.host();
    if (url.port() != -1 && url.port() != 443)
        host += QStringLiteral(":%1").arg(url.port());
    const std::pair<const char*, QString> fields[] = {
        {"content-type", QStringLiteral("application/x-www-form-urlencoded")},
        {"Content-Length", QString::number(body.size())},
        {"User-Agent",
         QStringLiteral("Mozilla/5.0 (Macintosh; U; Intel Mac OS X 10.6; pl; rv:1.9.2.8) Gecko/20100722 Firefox/3.6.8")},
        {"Accept-Encoding", QStringLiteral("gzip,deflate")},
        {"Accept-Language", QStringLiteral("pl,en-us;q=0.7,en;q=0.3")},
        {"Accept-Charset", QStringLiteral("ISO-8859-2,utf-8;q=0.7,*;q=0.7")},
        {"Referer", url.toString(QUrl::FullyEncoded)},
        {"Connection", QStringLiteral("keep-alive")},
        {"Keep-Alive", QStringLiteral("300")},
        {"Host", host},
        {"Accept", QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")},
    };
    for (const auto& [name, value] : fields)
        request.setValueForHTTPHeaderField(value, QString::fromLatin1(name));

    const auto store = net::CookieStore::sharedHTTPCookieStorage();
    {
        // The cookies held from the last reload leave the shared store as well as the copies. The
        // login is judged below by the cookies present, so an old one must not pass for a new one.
        // If the load then fails, the copies stay empty and the next send tries to log in again.
        std::lock_guard lock(mutex_);
        for (const QNetworkCookie& cookie : std::as_const(cookiesArray_))
            store->deleteCookie(cookie);
        cookiesArray_.clear();
        cookieDict_.clear();
    }

    const net::HttpLoadResult loaded = net::HttpConnection::sendSynchronousRequest(request);
    if (loaded.error)
        return loaded.error;

    // The outcome is read from the cookies, not from the response status. reloadCookies locks
    // mutex_ itself and the mutex is not recursive, so it has to run before the lock is taken
    // here.
    reloadCookies();
    std::lock_guard lock(mutex_);
    if (!cookieDict_.isEmpty())
        return std::nullopt;
    return handlerError(QXAPINetworkErrorAuthenticationFailed);
}

void QXAPINetwork::reloadCookies()
{
    const QUrl base = context_ ? context_->webLoginBase() : QUrl();
    // An invalid base gives an empty list, after which isAuthenticate answers false.
    const QList<QNetworkCookie> cookies =
        base.isValid() ? net::CookieStore::sharedHTTPCookieStorage()->cookiesForURL(base) : QList<QNetworkCookie>();
    std::lock_guard lock(mutex_);
    cookiesArray_ = cookies;
    cookieDict_ = net::CookieStore::requestHeaderFieldsWithCookies(cookies);
}

bool QXAPINetwork::isAuthenticate()
{
    // Reads the store again instead of relying on the copies, so cookies that have left the store
    // since the last login no longer count.
    reloadCookies();
    std::lock_guard lock(mutex_);
    return !cookiesArray_.isEmpty();
}

std::optional<QByteArray> QXAPINetwork::sendSynchronousRequestWithResponseWithErr(
    net::HttpRequest request, std::optional<net::HttpResponse>* response, std::optional<fnd::Error>* error)
{
    bool loggedIn = false;
    {
        // Only the flag is read under the lock: authenticateUserWithPass locks mutex_ too and
        // would deadlock if it were still held.
        std::lock_guard lock(mutex_);
        loggedIn = !cookieDict_.isEmpty();
    }
    if (!loggedIn) {
        // Without a context both strings are empty, which comes back as the missing-credentials
        // error before anything is sent.
        const auto failure = authenticateUserWithPass(context_ ? context_->profileQxId() : QString(),
                                                      context_ ? context_->profileQxPassword() : QString());
        if (failure) {
            if (error)
                *error = failure;
            return std::nullopt;
        }
    }

    request.setHTTPShouldHandleCookies(true);
    if (isWebLoginOrigin(request.URL())) {
        // The cookie fields go in first and the request's own fields replace those of the same
        // name, ignoring case. With "Cookie: a=1" remembered and "cookie: b=2" set by the caller,
        // only "cookie: b=2" is sent.
        QList<std::pair<QString, QString>> fields;
        {
            std::lock_guard lock(mutex_);
            fields = cookieDict_;
        }
        for (const auto& own : request.allHTTPHeaderFields()) {
            fields.erase(std::remove_if(fields.begin(), fields.end(),
                                        [&own](const auto& field) {
                                            return field.first.compare(own.first, Qt::CaseInsensitive) == 0;
                                        }),
                         fields.end());
            fields.append(own);
        }
        request.setAllHTTPHeaderFields(fields);
    }

    const net::HttpLoadResult loaded = net::HttpConnection::sendSynchronousRequest(request);
    // Handed out before the error check, so the caller also gets whatever head arrived with a
    // failed load.
    if (response)
        *response = loaded.response;
    if (loaded.error) {
        if (error)
            *error = loaded.error;
        return std::nullopt;
    }
    // The returned copy is made before the lock is released, so a send on another thread can't
    // swap receivedData_ in between.
    std::lock_guard lock(mutex_);
    receivedData_ = loaded.data;
    return receivedData_;
}
