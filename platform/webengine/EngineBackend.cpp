#include "platform/webengine/EngineBackend.h"

#include "platform/webengine/EnginePage.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace webengine {
namespace {

// A scheme the engine has no handler for never reaches the navigation decision; this one
// makes it a handled scheme whose loads, should a client let one through, are refused.
class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

} // namespace

bool EngineBackend::start(ui::WebEngineClient* client, QObject* owner, const QList<QByteArray>& delegatedSchemes)
{
    if (started_)
        return false;
    started_ = true;
    client_ = client;
    owner_ = owner;
    delegatedSchemes_ = delegatedSchemes;
    // The engine takes schemes only until its first profile exists.
    for (const QByteArray& scheme : delegatedSchemes) {
        QWebEngineUrlScheme known(scheme);
        known.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(known);
    }
    return true;
}

void EngineBackend::makeProfile()
{
    profile_ = new QWebEngineProfile(owner_); // no storage name: kept in memory only
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    QWebEngineCookieStore* cookies = profile_->cookieStore();
    ui::WebEngineClient* client = client_;
    connect(cookies, &QWebEngineCookieStore::cookieAdded, profile_,
            [client](const QNetworkCookie& cookie) { client->pageCookieAdded(cookie); });
    connect(cookies, &QWebEngineCookieStore::cookieRemoved, profile_,
            [client](const QNetworkCookie& cookie) { client->pageCookieRemoved(cookie); });
    auto* refusing = new RefusingSchemeHandler(profile_);
    for (const QByteArray& scheme : std::as_const(delegatedSchemes_))
        profile_->installUrlSchemeHandler(scheme, refusing);
}

std::unique_ptr<ui::WebEnginePage> EngineBackend::makePage(ui::WebEnginePageClient* client)
{
    if (!started_)
        return nullptr;
    if (!profile_)
        makeProfile();
    return std::make_unique<EnginePage>(profile_, client, client_);
}

void EngineBackend::releaseProfile()
{
    // The store says nothing more: the cookies going with the profile stay in the shared store.
    if (profile_)
        profile_->cookieStore()->disconnect(profile_);
    delete profile_.data();
}

void EngineBackend::setCookie(const QNetworkCookie& cookie, const QUrl& origin)
{
    if (profile_)
        profile_->cookieStore()->setCookie(cookie, origin);
}

void EngineBackend::deleteCookie(const QNetworkCookie& cookie, const QUrl& origin)
{
    if (profile_)
        profile_->cookieStore()->deleteCookie(cookie, origin);
}

} // namespace webengine
