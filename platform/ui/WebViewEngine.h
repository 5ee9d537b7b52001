#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

class QNetworkCookie;
class QWebEngineCertificateError;
class QWebEngineProfile;

namespace ui {

// What every web view shares: one private web-engine profile (nothing of it is written to
// disk: cookies are kept by net::CookieStore, sealed, and the cache lives in memory), the
// bridge that keeps the pages' cookies and the shared cookie store the same both ways, and
// the server-certificate check against the system's trust settings. Made on first use as a
// child of the application object; main thread only.
class WebViewEngine : public QObject {
public:
    static WebViewEngine& shared();

    QWebEngineProfile* profile() const { return profile_; }

    // Gives the pages the shared store's cookies as they are now: new and changed ones are
    // set, those the store no longer has are removed. Done before every load, because the
    // store does not announce its changes. The pages' own changes reach the store as they
    // happen.
    void syncCookiesToPages();

    // Decides a certificate the engine did not trust: accepted only when its issuer is unknown
    // to the engine and the chain verifies, for the page's host, against the system's and the
    // extra CAs (net::trust); every other certificate error is refused.
    static void decideCertificateError(const QWebEngineCertificateError& error);
    static bool isServerChainTrusted(const QList<QSslCertificate>& chain, const QString& host);

    // Makes `scheme` one the engine knows, so that navigations to it reach the web view's
    // delegate instead of the system's handler of unknown schemes. Only before the
    // application object exists (a static initialiser of the user): false, and a warning,
    // later.
    static bool registerSchemeBeforeApplication(const QByteArray& scheme);

private:
    explicit WebViewEngine(QObject* parent);
    void pageCookieAdded(const QNetworkCookie& cookie);
    void pageCookieRemoved(const QNetworkCookie& cookie);

    QWebEngineProfile* profile_;
    // The pages' cookies as last seen or set, by name, domain and path: their full form.
    QHash<QString, QByteArray> pageCookies_;
};

} // namespace ui
