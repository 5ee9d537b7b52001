#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <memory>
#include <optional>

namespace peer {

class TestCertificateAuthority;

// The loopback ad service:
// - GET "/ads/chats", "/ads/contacts" and "/ads/login": the ad description scripted for that
//   location (each query recorded);
// - GET "/ads/img/<name>.png": a picture described when it was made (imageURL): as wide as the
//   "X-MMP-Params" header "fs=<pixels>x0" asks, or 2 points narrower, in one colour, with a
//   fully transparent band on its left when asked; without a well-formed header 400;
// - GET "/ads/hit" and "/ads/click": counted, answered empty.
class AdService {
public:
    enum class Script {
        Valid,           // the description set for the location
        WithoutDefaults, // the same without "delay", "interval" and "close"
        ShowZero,
        RepeatZero,
        NegativeDelay,
        LandscapeNumber, // "banners": "landscape" a number, "portrait" a text
        NotJson,
        Empty,
        ServerError, // 500
    };
    struct Picture {
        QColor color;
        int heightPoints = 50;
        bool narrow = false;         // 2 points narrower than asked
        int clearLeftPoints = 0;     // a fully transparent band this wide on the left
        int scale = 1;               // pixels per point the client shows it at
        QString text{};              // written in white in the middle
    };

    static inline const QString kChats = QStringLiteral("chats");
    static inline const QString kContacts = QStringLiteral("contacts");
    static inline const QString kLogin = QStringLiteral("login");

    AdService();
    explicit AdService(const TestCertificateAuthority& authority);
    ~AdService();
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    WebServiceFixture& fixture() { return *fixture_; }
    QUrl baseURL() const { return fixture_->baseURL(); }
    // The location's ad-service URL (for the configuration's "ads" section).
    QString locationURL(const QString& location) const;

    // A picture's URL on this service.
    QString imageURL(const QString& name, const Picture& picture);
    QString hitURL() const;
    QString clickURL() const;
    // A description with both banners and pre-landing pictures, landing and counters.
    QJsonObject description(const QString& name, int delay, int show, int interval, int repeat, bool close = false);

    void setDescription(const QString& location, const QJsonObject& description) { descriptions_[location] = description; }
    void setScript(const QString& location, Script script) { scripts_[location] = script; }

    QList<QUrlQuery> queries(const QString& location) const;
    int hits() const { return int(fixture_->requestsForPath(QStringLiteral("/ads/hit")).size()); }
    int clicks() const { return int(fixture_->requestsForPath(QStringLiteral("/ads/click")).size()); }
    // Whether the full-screen login ad may be on the client's screen: its description was
    // served, and no banner has counted a display since its own (banners rest while it covers
    // the screen, so the second display after it means it is gone).
    bool loginAdMayBeOnScreen() const;
    // "X-MMP-Params" of every picture request, in order.
    QStringList pictureParams() const;

private:
    void addRoutes();
    WebReply answerFor(const QString& location) const;
    WebReply picture(const WebRequest& request) const;

    std::unique_ptr<WebServiceFixture> fixture_;
    // Displays banners counted since the login ad's description was last served; none before.
    std::optional<int> displaysSinceLoginAd_;
    QMap<QString, QJsonObject> descriptions_;
    QMap<QString, Script> scripts_;
    QMap<QString, Picture> pictures_;
    // Each picture encoded once per width asked: the service answers on one thread, and a
    // client's sign-in asks for pictures beside requests that must not wait behind encoding.
    mutable QHash<QString, QByteArray> encoded_;
};

} // namespace peer
