#include "platform/ui/WebViewEngine.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/Plugins.h"
#include "platform/net/CookieStore.h"
#include "platform/net/TrustStore.h"

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <memory>

// Qt's own, exported for the modules that share GL contexts with the application's.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace ui {

namespace {

// The schemes registered for the pages' delegates.
QList<QByteArray>& delegatedSchemes()
{
    static QList<QByteArray> schemes;
    return schemes;
}

// The engine draws pages through GL contexts shared with the application's. Asked for before
// the application object (Qt::AA_ShareOpenGLContexts), sharing made every start create a GL
// context, loading the system's GL driver, for pages it may never show: it is set up here, at
// the first web view, before the engine is loaded, as the application object would have.
// The context is shared even when it could not be made (offscreen, no GL): the engine then
// draws in software, where without one it crashes.
void shareGLContextsWithTheEngine()
{
    if (qt_gl_global_share_context() || QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        return;
    auto* context = new QOpenGLContext; // lives as long as the process, as the engine's pages may
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qCInfo(lcQXUI) << "no GL context: web pages are drawn in software";
    qt_gl_set_global_share_context(context);
    // So that the widgets showing pages share with it too; Qt warns once that the attribute
    // comes after the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// How long after the profile goes the heap it freed is handed back to the system: by then the
// engine's own deferred deletions of the profile's parts have run.
constexpr std::chrono::milliseconds kHeapReleaseDelay{500};

bool& engineMade()
{
    static bool made = false;
    return made;
}

} // namespace

bool WebViewEngine::registerSchemeBeforeFirstPage(const QByteArray& scheme)
{
    if (engineMade()) {
        qCWarning(lcQXUI) << "web scheme registered after the first web view, ignored:" << scheme;
        return false;
    }
    if (!delegatedSchemes().contains(scheme))
        delegatedSchemes().append(scheme);
    return true;
}


namespace {

QString cookieIdentity(const QNetworkCookie& cookie)
{
    return QString::fromUtf8(cookie.name()) + u'\n' + cookie.domain() + u'\n' + cookie.path();
}

// The address a cookie belongs to, for the stores that check a cookie against the address
// that set it.
QUrl originForCookie(const QNetworkCookie& cookie)
{
    QString host = cookie.domain();
    if (host.startsWith(u'.'))
        host.remove(0, 1);
    QUrl url;
    url.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(host);
    url.setPath(cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
    return url;
}

struct X509Deleter {
    void operator()(X509* x) const { X509_free(x); }
};
struct StoreDeleter {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct ContextDeleter {
    void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};
struct StackDeleter {
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};

std::unique_ptr<X509, X509Deleter> toX509(const QSslCertificate& certificate)
{
    const QByteArray der = certificate.toDer();
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return std::unique_ptr<X509, X509Deleter>(d2i_X509(nullptr, &bytes, der.size()));
}

} // namespace

WebViewEngine& WebViewEngine::shared()
{
    static QPointer<WebViewEngine> engine;
    if (!engine)
        engine = new WebViewEngine(QCoreApplication::instance());
    return *engine;
}

WebViewEngine::WebViewEngine(QObject* parent) : QObject(parent)
{
    engineMade() = true;
    shareGLContextsWithTheEngine();
    QString error;
    auto* backend = qobject_cast<WebEngineBackend*>(fnd::plugins::load(QStringLiteral("qx_webengine"), &error));
    if (backend && backend->start(this, this, delegatedSchemes()))
        backend_ = backend;
    else
        qCWarning(lcQXUI) << "no web engine: web pages cannot be shown;" << (backend ? QStringLiteral("it did not start") : error);
}

std::unique_ptr<WebEnginePage> WebViewEngine::makePage(WebEnginePageClient* client)
{
    auto page = backend_ ? backend_->makePage(client) : nullptr;
    if (page)
        ++pages_;
    return page;
}

void WebViewEngine::pageEnded(std::unique_ptr<WebEnginePage> page)
{
    if (!page)
        return;
    page.reset();
    if (--pages_ > 0)
        return;
    // A screen replaced by another web screen in the same event keeps the profile.
    QPointer<WebViewEngine> self(this);
    fnd::dispatchMain([self] {
        if (self)
            self->releaseProfileWhenUnused();
    });
}

void WebViewEngine::releaseProfileWhenUnused()
{
    if (pages_ > 0 || !backend_ || !backend_->hasProfile())
        return;
    backend_->releaseProfile();
    // The next profile starts without cookies: the next load gives it the shared store's.
    pageCookies_.clear();
    // The profile and its page were tens of MiB of heap, freed in part by the engine's own
    // deferred tasks: handed back once those have run, or every page opened and closed leaves
    // the process larger by what its allocations scattered.
    fnd::dispatchAfter(kHeapReleaseDelay, [] { fnd::memory::releaseFreedHeap(); });
}

bool WebViewEngine::holdsProfile() const
{
    return backend_ && backend_->hasProfile();
}

void WebViewEngine::syncCookiesToPages()
{
    if (!backend_)
        return;
    QSet<QString> kept;
    for (const QNetworkCookie& cookie : net::CookieStore::sharedHTTPCookieStorage()->cookies()) {
        const QString identity = cookieIdentity(cookie);
        kept.insert(identity);
        const QByteArray full = cookie.toRawForm(QNetworkCookie::Full);
        if (pageCookies_.value(identity) == full)
            continue;
        pageCookies_.insert(identity, full);
        backend_->setCookie(cookie, originForCookie(cookie));
    }
    for (auto it = pageCookies_.begin(); it != pageCookies_.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        for (const QNetworkCookie& gone : QNetworkCookie::parseCookies(it.value()))
            backend_->deleteCookie(gone, originForCookie(gone));
        it = pageCookies_.erase(it);
    }
}

void WebViewEngine::pageCookieAdded(const QNetworkCookie& cookie)
{
    pageCookies_.insert(cookieIdentity(cookie), cookie.toRawForm(QNetworkCookie::Full));
    net::CookieStore::sharedHTTPCookieStorage()->setCookiesForURL({cookie}, originForCookie(cookie));
}

void WebViewEngine::pageCookieRemoved(const QNetworkCookie& cookie)
{
    const QString identity = cookieIdentity(cookie);
    if (pageCookies_.value(identity) == cookie.toRawForm(QNetworkCookie::Full))
        pageCookies_.remove(identity);
    // A cookie replaced in the pages is first removed with its old value: the store drops its
    // copy only while it still holds that value, so a newer one set from either side stays.
    const auto store = net::CookieStore::sharedHTTPCookieStorage();
    for (const QNetworkCookie& held : store->cookies()) {
        if (held.hasSameIdentifier(cookie) && held.value() == cookie.value()) {
            store->deleteCookie(held);
            break;
        }
    }
}

bool WebViewEngine::acceptCertificateError(bool issuerUnknown, bool overridable, const QList<QSslCertificate>& chain,
                                           const QUrl& url, const QString& description)
{
    if (issuerUnknown && overridable && isServerChainTrusted(chain, url.host()))
        return true;
    qCWarning(lcQXNet) << "web page certificate refused for" << url.host() << description;
    return false;
}

bool WebViewEngine::isServerChainTrusted(const QList<QSslCertificate>& chain, const QString& host)
{
    if (chain.isEmpty() || host.isEmpty())
        return false;
    std::unique_ptr<X509_STORE, StoreDeleter> anchors(X509_STORE_new());
    if (!anchors)
        return false;
    for (const QSslCertificate& ca : net::trust::trustedCertificates()) {
        if (auto x509 = toX509(ca))
            X509_STORE_add_cert(anchors.get(), x509.get());
    }
    auto leaf = toX509(chain.first());
    std::unique_ptr<STACK_OF(X509), StackDeleter> intermediates(sk_X509_new_null());
    if (!leaf || !intermediates)
        return false;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        if (auto x509 = toX509(chain.at(i)))
            sk_X509_push(intermediates.get(), x509.release());
    }
    std::unique_ptr<X509_STORE_CTX, ContextDeleter> context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), anchors.get(), leaf.get(), intermediates.get()) != 1)
        return false;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    // An address is matched against the certificate's IP names, a name against its DNS names.
    QString bare = host;
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    const QByteArray hostBytes = bare.toUtf8();
    const bool isAddress = X509_VERIFY_PARAM_set1_ip_asc(param, hostBytes.constData()) == 1;
    if (!isAddress && X509_VERIFY_PARAM_set1_host(param, hostBytes.constData(), size_t(hostBytes.size())) != 1)
        return false;
    return X509_verify_cert(context.get()) == 1;
}

} // namespace ui
