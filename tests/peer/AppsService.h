#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QByteArray>
#include <QString>

namespace peer {

// The web-apps service on a web-service fixture, under "/apps": the user's list of web
// applications and one application's information (for the right "IMToken" only), their icons
// (50 x 50, 50 x 100 and a broken one), the web authorisation cookie outlet, and the demo
// application's page. Short names with a meaning: "gra" and "plansza" have pages; "brak" is
// answered 404, "zepsuta" with a page that is no JSON, "pusta" without a URL, and "powolna" is
// held back until WebServiceFixture::releaseStalled().
class AppsService {
public:
    static inline const QString kPath = QStringLiteral("/apps");
    static inline const QString kOutletPath = QStringLiteral("/outlet/auth");
    static inline const QByteArray kCookieName = "apps_auth";

    AppsService(WebServiceFixture& fixture, QString number, QString token);

    // The configuration's web-apps service address, and its outlet template ("%imtoken%" and
    // "%url%" filled by the client).
    QString serviceURL() const;
    QString outletTemplate() const;
    // The value of the sign-in cookie the outlet sets.
    QByteArray authorizationCookieValue() const { return token_.toUtf8().toHex(); }
    // The list answer as the client stores it.
    QByteArray listAnswer() const;
    int listRequests() const { return listRequests_; }
    // The "extra_url" values asked for, in order ("" when none).
    const QStringList& extraURLs() const { return extraURLs_; }
    // The demo application's page: recognisable by its title "Demo".
    static QByteArray demoPage();

private:
    WebReply info(const QString& shortName, const WebRequest& request);
    QString pageURL(const QString& name) const;

    WebServiceFixture& fixture_;
    QString number_;
    QString token_;
    int listRequests_ = 0;
    QStringList extraURLs_;
};

} // namespace peer
