/*
 * Runs the web engine behind a plugin interface, with one in-memory profile at a time that its
 * pages share. A first call to start must come before makePage, which gives null until then and
 * makes the profile when there is none. Cookies set or deleted while no profile exists are
 * dropped.
 */
#pragma once

#include "platform/ui/WebEngineBackend.h"

#include <QObject>
#include <QPointer>

class QWebEngineProfile;

namespace webengine {

// The plugin's root object: the web engine's profile and the factory of its pages.
class EngineBackend : public QObject, public ui::WebEngineBackend {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QXWebEngineBackend_iid)
    Q_INTERFACES(ui::WebEngineBackend)

public:
    bool start(ui::WebEngineClient* client, QObject* owner, const QList<QByteArray>& delegatedSchemes) override;
    std::unique_ptr<ui::WebEnginePage> makePage(ui::WebEnginePageClient* client) override;
    // Pages must be destroyed before this, as the engine needs a profile to outlive its pages.
    void releaseProfile() override;
    bool hasProfile() const override { return !profile_.isNull(); }
    void setCookie(const QNetworkCookie& cookie, const QUrl& origin) override;
    void deleteCookie(const QNetworkCookie& cookie, const QUrl& origin) override;

private:
    void makeProfile();

    ui::WebEngineClient* client_ = nullptr;
    QObject* owner_ = nullptr;
    QList<QByteArray> delegatedSchemes_;
    bool started_ = false;
    // Reads null once the profile is deleted, be it here or with its owner.
    QPointer<QWebEngineProfile> profile_;
};

} // namespace webengine
