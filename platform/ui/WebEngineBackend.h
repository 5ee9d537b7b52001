#pragma once

#include "platform/ui/WebEnginePage.h"

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QSslCertificate>
#include <QUrl>
#include <QtPlugin>

#include <memory>

class QObject;

namespace ui {

// What the loaded web engine asks of the application: the pages' cookie changes and the
// decision on a server certificate the engine itself did not trust.
class WebEngineClient {
public:
    virtual ~WebEngineClient() = default;
    virtual void pageCookieAdded(const QNetworkCookie& cookie) = 0;
    virtual void pageCookieRemoved(const QNetworkCookie& cookie) = 0;
    // `issuerUnknown`: the only error a chain verified by the application may overrule;
    // `overridable`: whether the engine lets it be overruled at all.
    virtual bool acceptCertificateError(bool issuerUnknown, bool overridable, const QList<QSslCertificate>& chain,
                                        const QUrl& url, const QString& description) = 0;
};

// The web engine behind the web views, a plugin loaded at the first web view (platform/webengine).
class WebEngineBackend {
public:
    virtual ~WebEngineBackend() = default;
    // Each of `delegatedSchemes` becomes a scheme the engine knows, whose navigations reach
    // the pages' clients and whose loads are refused. Once, before any page.
    virtual bool start(WebEngineClient* client, QObject* owner, const QList<QByteArray>& delegatedSchemes) = 0;
    // A page of the one private profile, kept in memory only, made with the first page after
    // the start or after releaseProfile.
    virtual std::unique_ptr<WebEnginePage> makePage(WebEnginePageClient* client) = 0;
    // Deletes the profile, its cookies and cache, and with them the engine's page processes.
    // Only while it has no page.
    virtual void releaseProfile() = 0;
    virtual bool hasProfile() const = 0;
    virtual void setCookie(const QNetworkCookie& cookie, const QUrl& origin) = 0;
    virtual void deleteCookie(const QNetworkCookie& cookie, const QUrl& origin) = 0;
};

} // namespace ui

#define QXWebEngineBackend_iid "pl.qx.WebEngineBackend/1"
Q_DECLARE_INTERFACE(ui::WebEngineBackend, QXWebEngineBackend_iid)
