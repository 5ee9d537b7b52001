#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QString>

namespace peer {

// The web-apps service on a web-service fixture, under "/apps": the user's list of web
// applications and one application's information (for the right "IMToken" only), their icons
// (50 x 50, 50 x 100, 72 x 72, 72 x 144 and a broken one; blue in their top square, red
// below), the user's agreements, deleting, reporting and rating an
// application (each request recorded; a deleted application leaves the list for the run), the
// web authorisation cookie outlet, and the demo application's page. Short names with a
// meaning: "gra" and "plansza" have pages ("gra" with the agreements enabled "chat" and
// disabled "apps"); "mostek" is the bridge's page (a button and a function per call, every
// reply kept in `qxrpc.replies` and shown), "ramka" holds a frame of another origin (the same
// service under "localhost") that tries a call; "brak" is answered 404, "zepsuta" with a page that is no JSON, "pusta"
// without a URL, and "powolna" is held back until WebServiceFixture::releaseStalled(). The
// list can be made to fail on demand.
class AppsService {
public:
    static inline const QString kPath = QStringLiteral("/apps");
    static inline const QString kOutletPath = QStringLiteral("/outlet/auth");
    static inline const QByteArray kCookieName = "apps_auth";

    // How the next list answers go wrong.
    enum class ListFault { None, NotFound, ServerErrorPage, NotJson, Slow, Oversized };
    // One request that changes something on the service.
    struct Change {
        QString kind; // "enabled", "disabled", "delete", "abuse", "comment"
        QString shortName;
        WebRequest request;
    };

    AppsService(WebServiceFixture& fixture, QString number, QString token);

    void setListFault(ListFault fault) { listFault_ = fault; }
    // The list gives the application this icon (a path of the fixture, "/apps/icons/…").
    void setIcon(const QString& shortName, const QString& iconPath) { icons_.insert(shortName, iconPath); }
    // The list gives the application this picture, served at "/apps/icons/<shortName>.png".
    void setIconPicture(const QString& shortName, const QImage& picture);
    // The outlet also sets a cookie for a host other than its own.
    void setOutletSetsForeignCookie(bool foreign) { outletForeignCookie_ = foreign; }
    const QList<Change>& changes() const { return changes_; }
    // Waiting for the next change: how many there are.
    qsizetype changeCount() const { return changes_.size(); }
    // The "text" or "vote" of a change's form body, decoded.
    static QString formValue(const Change& change, const QString& name);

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
    // The demo application's page ("Gra"): recognisable by its title "Demo".
    static QByteArray demoPage();
    // The bridge page's openChat names this number (a demo contact in the demo).
    void setBridgeChatNumber(const QString& number) { bridgeChatNumber_ = number; }
    QByteArray bridgePage() const;
    QByteArray framingPage() const;
    static QByteArray framedCallPage();
    // The list also offers the bridge's app "mostek" ("Mostek"), after the others.
    void setListsBridgeApp(bool listed) { listsBridgeApp_ = listed; }
    // The list offers "zepsuta" ("Zepsuta", its icon broken): on unless turned off.
    void setListsBrokenApp(bool listed) { listsBrokenApp_ = listed; }

private:
    WebReply info(const QString& shortName, const WebRequest& request);
    WebReply listReply();
    // The short name in an encoded path after `prefix`, up to `suffix`.
    static QString nameInPath(const WebRequest& request, const QString& prefix, const QString& suffix = QString());
    QString pageURL(const QString& name) const;

    WebServiceFixture& fixture_;
    QString number_;
    QString token_;
    int listRequests_ = 0;
    QStringList extraURLs_;
    ListFault listFault_ = ListFault::None;
    bool outletForeignCookie_ = false;
    QList<Change> changes_;
    // Deleted applications leave the list for the rest of the run.
    QSet<QString> deleted_;
    QHash<QString, QString> icons_;
    QString bridgeChatNumber_ = QStringLiteral("123");
    bool listsBridgeApp_ = false;
    bool listsBrokenApp_ = true;
};

} // namespace peer
