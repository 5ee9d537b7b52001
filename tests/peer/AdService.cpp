/*
 * Plays an ad server: descriptions by location, the pictures they point to, hit and click
 * addresses, and a landing page. description() builds an ad and registers its pictures as it goes,
 * so the addresses inside it lead back to picture(), which draws each one at the width the request
 * header names. answerFor() sends a location's stored description, altered or replaced according
 * to that location's script. Requests also drive a small counter that tells whether the login ad
 * may still be showing.
 */
#include "tests/peer/AdService.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRegularExpression>

namespace peer {

namespace {

const QRegularExpression& paramsPattern()
{
    // Matches the whole header value: "fs=640x0" captures 640, while "fs=640x480" fails. Five
    // digits at most keep the number well within an int.
    static const QRegularExpression pattern(QStringLiteral("\\Afs=([0-9]{1,5})x0\\z"));
    return pattern;
}

} // namespace

AdService::AdService() : fixture_(WebServiceFixture::https())
{
    addRoutes();
}

AdService::AdService(const TestCertificateAuthority& authority) : fixture_(WebServiceFixture::https(authority))
{
    addRoutes();
}

AdService::~AdService() = default;

QString AdService::locationURL(const QString& location) const
{
    return fixture_->url(QStringLiteral("/ads/") + location).toString();
}

QString AdService::hitURL() const
{
    return fixture_->url(QStringLiteral("/ads/hit")).toString();
}

QString AdService::clickURL() const
{
    return fixture_->url(QStringLiteral("/ads/click")).toString();
}

// Using a name again replaces its picture. The encoded images are dropped because they are cached
// by name and width alone, and would otherwise go on showing the old one. The name may hold only
// ASCII letters, digits and underscores, or the picture route will not match it.
QString AdService::imageURL(const QString& name, const Picture& picture)
{
    pictures_[name] = picture;
    encoded_.clear();
    return fixture_->url(QStringLiteral("/ads/img/") + name + QStringLiteral(".png")).toString();
}

// Also registers four pictures: for the name "a" they are a_p and a_l, the banners 50 and 40
// points high, and a_pp and a_lp, the prelanding pictures 400 and 260 high. The result is only
// returned, not stored for a location.
QJsonObject AdService::description(const QString& name, int delay, int show, int interval, int repeat, bool close)
{
    const QJsonObject banners{{QStringLiteral("portrait"), imageURL(name + QStringLiteral("_p"), {Qt::red, 50})},
                              {QStringLiteral("landscape"), imageURL(name + QStringLiteral("_l"), {Qt::red, 40})}};
    const QJsonObject prelanding{{QStringLiteral("portrait"), imageURL(name + QStringLiteral("_pp"), {Qt::blue, 400})},
                                 {QStringLiteral("landscape"), imageURL(name + QStringLiteral("_lp"), {Qt::blue, 260})}};
    return QJsonObject{{QStringLiteral("banners"), banners},
                       {QStringLiteral("prelanding"), prelanding},
                       {QStringLiteral("landing"), fixture_->url(QStringLiteral("/landing/") + name).toString()},
                       {QStringLiteral("show"), show},
                       {QStringLiteral("repeat"), repeat},
                       {QStringLiteral("delay"), delay},
                       {QStringLiteral("interval"), interval},
                       {QStringLiteral("close"), close},
                       {QStringLiteral("hit"), hitURL()},
                       {QStringLiteral("click"), clickURL()}};
}

// False until a login ad has been requested. After that it is true with no hit or one hit, and
// false from the second hit on.
bool AdService::loginAdMayBeOnScreen() const
{
    return displaysSinceLoginAd_ && *displaysSinceLoginAd_ < 2;
}

QList<QUrlQuery> AdService::queries(const QString& location) const
{
    QList<QUrlQuery> found;
    for (const WebRequest& request : fixture_->requestsForPath(QStringLiteral("/ads/") + location))
        found << request.query();
    return found;
}

// Gives one entry per picture request, including those refused for a bad header, so the entries
// line up with the requests.
QStringList AdService::pictureParams() const
{
    QStringList params;
    for (const WebRequest& request : fixture_->requests())
        if (request.path().startsWith(QStringLiteral("/ads/img/")))
            params << QString::fromUtf8(request.header("X-MMP-Params"));
    return params;
}

void AdService::addRoutes()
{
    // Whether the login ad may still be up is followed as the requests come: the demo that
    // asks records none.
    for (const QString& location : {kChats, kContacts, kLogin})
        fixture_->route(QStringLiteral("GET"), QStringLiteral("/ads/") + location, [this, location](const WebRequest&) {
            // Restarts the count at each login request, even when the script then answers with an
            // error or an empty body.
            if (location == kLogin)
                displaysSinceLoginAd_ = 0;
            return answerFor(location);
        });
    fixture_->routeMatching(QStringLiteral("GET"), QStringLiteral("/ads/img/[A-Za-z0-9_]+\\.png"),
                            [this](const WebRequest& request) { return picture(request); });
    fixture_->route(QStringLiteral("GET"), QStringLiteral("/ads/hit"), [this](const WebRequest&) {
        // Hits that come before the first login request are not counted. Later ones count
        // whichever ad they are for.
        if (displaysSinceLoginAd_)
            ++*displaysSinceLoginAd_;
        return WebReply::text(200, QByteArray());
    });
    fixture_->route(QStringLiteral("GET"), QStringLiteral("/ads/click"), WebReply::text(200, QByteArray()));
    fixture_->routeMatching(QStringLiteral("GET"), QStringLiteral("/landing/.*"), [](const WebRequest&) {
        return WebReply::text(200, "<html><body><h1>Reklama</h1></body></html>", "text/html; charset=utf-8");
    });
}

WebReply AdService::answerFor(const QString& location) const
{
    // Works on a copy, so a script's changes do not touch the stored description and switching
    // back to Valid restores it. A location with no description gives an empty object.
    QJsonObject description = descriptions_.value(location);
    switch (scripts_.value(location, Script::Valid)) {
    case Script::Valid:
        break;
    case Script::WithoutDefaults:
        description.remove(QStringLiteral("delay"));
        description.remove(QStringLiteral("interval"));
        description.remove(QStringLiteral("close"));
        break;
    case Script::ShowZero:
        description.insert(QStringLiteral("show"), 0);
        break;
    case Script::RepeatZero:
        description.insert(QStringLiteral("repeat"), 0);
        break;
    case Script::NegativeDelay:
        description.insert(QStringLiteral("delay"), -5);
        break;
    case Script::LandscapeNumber: {
        // toObject() gives a copy, so the changed banners have to be inserted again to take
        // effect.
        QJsonObject banners = description.value(QStringLiteral("banners")).toObject();
        banners.insert(QStringLiteral("landscape"), 7);
        description.insert(QStringLiteral("banners"), banners);
        break;
    }
    case Script::NotJson:
        return WebReply::text(200, "<html>no ads</html>", "text/html");
    case Script::Empty:
        return WebReply::text(200, QByteArray(), "application/json");
    case Script::ServerError:
        return WebReply::text(500, "<html>error</html>", "text/html");
    }
    return WebReply::json(QJsonDocument(description));
}

WebReply AdService::picture(const WebRequest& request) const
{
    const QRegularExpressionMatch params = paramsPattern().match(QString::fromUtf8(request.header("X-MMP-Params")));
    if (!params.hasMatch())
        return WebReply::text(400, "X-MMP-Params missing");
    // Cuts the path down to the registered name by removing the prefix and the four characters of
    // ".png": "/ads/img/a_p.png" becomes "a_p".
    QString name = request.path().mid(QStringLiteral("/ads/img/").size());
    name.chop(4);
    const auto found = pictures_.constFind(name);
    if (found == pictures_.cend())
        return WebReply::text(404, "no such picture");
    const Picture& made = *found;
    const int scale = std::max(1, made.scale);
    // A narrow picture falls two points short of the requested width: 640 at scale 2 gives 636.
    const int width = params.captured(1).toInt() - (made.narrow ? 2 * scale : 0);
    // A narrow picture can reach zero or less here, as a requested 2 at scale 1 does. The upper
    // bound limits the size of the image allocated below.
    if (width <= 0 || width > 4096)
        return WebReply::text(400, "bad width");
    // The route allows no @ in a name, so two name and width pairs cannot share a key such as
    // "a_p@640".
    const QString key = name + u'@' + QString::number(width);
    if (const auto cached = encoded_.constFind(key); cached != encoded_.cend())
        return WebReply::text(200, *cached, "image/png");
    // The height comes from the picture, not the request: 50 points at scale 2 make 100 pixels.
    QImage image(width, made.heightPoints * scale, QImage::Format_ARGB32);
    image.fill(made.color);
    if (made.clearLeftPoints > 0 || !made.text.isEmpty()) {
        // Lives only within this block, so that painting has ended before the image is saved.
        QPainter painter(&image);
        // Source mode overwrites pixels, which is what clears the left strip; painting transparent
        // in the usual SourceOver mode would leave the colour as it was. The text needs SourceOver
        // again so that its smooth edges blend with the fill.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (made.clearLeftPoints > 0)
            painter.fillRect(QRect(0, 0, made.clearLeftPoints * scale, image.height()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextWordWrap, made.text);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The fastest deflate level: pictures of flat colours lose nothing by it.
    image.save(&buffer, "PNG", 85);
    encoded_.insert(key, bytes);
    return WebReply::text(200, bytes, "image/png");
}

} // namespace peer
