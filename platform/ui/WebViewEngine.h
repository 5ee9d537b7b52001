#pragma once

#include "platform/ui/WebEngineBackend.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <memory>

class QNetworkCookie;

namespace ui {

// What every web view shares: the web engine, loaded from its plugin by the first web view so
// that a process that shows no page never maps it; its one private profile while any page is
// open (nothing of it is written to disk: cookies are kept by net::CookieStore, sealed, and
// the cache lives in memory); the bridge that keeps the pages' cookies and the shared cookie store the same both
// ways, and the server-certificate check against the system's trust settings. Made on first
// use as a child of the application object; main thread only.
class WebViewEngine : public QObject, private WebEngineClient {
public:
    static WebViewEngine& shared();

    // A page of the engine for `client`; null, with a warning, when the engine's plugin
    // cannot be loaded. Every page made is handed back to pageEnded when it goes.
    std::unique_ptr<WebEnginePage> makePage(WebEnginePageClient* client);
    // Deletes `page`. Once no page is left, after the current event, the profile goes too,
    // and with it the engine's page processes and their memory; the next page makes it anew.
    void pageEnded(std::unique_ptr<WebEnginePage> page);
    // Whether the profile is there: a page is open, or the last one went in this event.
    bool holdsProfile() const;

    // Gives the pages the shared store's cookies as they are now: new and changed ones are
    // set, those the store no longer has are removed. Done before every load, because the
    // store does not announce its changes. The pages' own changes reach the store as they
    // happen.
    void syncCookiesToPages();

    // Whether the chain verifies, for `host`, against the system's and the extra CAs
    // (net::trust): a certificate the engine did not trust is accepted only when its issuer is
    // unknown to the engine and this holds; every other certificate error is refused.
    static bool isServerChainTrusted(const QList<QSslCertificate>& chain, const QString& host);

    // Makes `scheme` one the engine knows, so that navigations to it reach the web view's
    // delegate instead of the system's handler of unknown schemes. Only before the first web
    // view (a static initialiser of the user): false, and a warning, later.
    static bool registerSchemeBeforeFirstPage(const QByteArray& scheme);

private:
    explicit WebViewEngine(QObject* parent);
    void pageCookieAdded(const QNetworkCookie& cookie) override;
    void pageCookieRemoved(const QNetworkCookie& cookie) override;
    bool acceptCertificateError(bool issuerUnknown, bool overridable, const QList<QSslCertificate>& chain,
                                const QUrl& url, const QString& description) override;

    void releaseProfileWhenUnused();

    WebEngineBackend* backend_ = nullptr; // the plugin's root object
    int pages_ = 0;
    // The pages' cookies as last seen or set, by name, domain and path: their full form.
    QHash<QString, QByteArray> pageCookies_;
};

} // namespace ui
