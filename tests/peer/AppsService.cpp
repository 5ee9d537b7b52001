/*
 * Plays a web-apps service by registering routes on a fixture it only borrows. The constructor
 * wires the fixed routes; after that, requests reach lambdas that share this object's state: the
 * changing requests append to `changes_`, and a DELETE also fills `deleted_`, whose names the next
 * list answer leaves out. listReply() wraps listAnswer() in the chosen fault, while info() reads
 * listAnswer() directly to find titles. Both answers carry addresses of icons and pages served
 * here, and the bridge and framed pages call the client by navigating to the "qx-webapp-msg"
 * scheme.
 */
#include "tests/peer/AppsService.h"

#include "tests/peer/DemoAppPages.h"
#include "tests/peer/web/ImageService.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>

namespace peer {
namespace {

// A PNG of `size`, blue in its top square and red below.
QByteArray icon(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // For 50 x 100 the red starts at y = 50 and is 50 high; for 50 x 50 its height is 0, so a
    // square icon stays wholly blue. The painter is a temporary that ends with this statement, so
    // drawing is finished before the image is encoded.
    QPainter(&image).fillRect(0, size.width(), size.width(), size.height() - size.width(), Qt::red);
    return ImageService::encoded(image, "PNG");
}

} // namespace

// Encodes the picture once, at this call, and then points the list at its path. Both steps are
// needed: listAnswer() takes icon addresses from `icons_` and knows nothing of the routes.
void AppsService::setIconPicture(const QString& shortName, const QImage& picture)
{
    const QString path = QStringLiteral("/apps/icons/%1.png").arg(shortName);
    fixture_.route(QStringLiteral("GET"), path, WebReply::text(200, ImageService::encoded(picture, "PNG"), "image/png"));
    setIcon(shortName, path);
}

// The handlers capture `this`, so the object must stay alive at the same address for as long as
// the fixture may answer requests. `number` and `token` are already moved from when the body runs,
// which is why it reads `number_` and `token_`.
AppsService::AppsService(WebServiceFixture& fixture, QString number, QString token)
    : fixture_(fixture), number_(std::move(number)), token_(std::move(token))
{
    // For number "123" this is "/apps/user/uin,123/platform/id,iphone", the common start of the
    // list's path and of the information path further down.
    const QString user = QStringLiteral("/apps/user/uin,%1/platform/id,iphone").arg(number_);
    fixture.route(QStringLiteral("GET"), user + QStringLiteral("/apps/icon,xhdpi"),
                  WebServiceFixture::requiringToken(token_, [this](const WebRequest&) {
                      // Counted before the fault is chosen, so failed and held-back list answers
                      // count as well.
                      ++listRequests_;
                      return listReply();
                  }));
    const QString app = QStringLiteral("/apps/user/uin,%1/app/short_name,").arg(number_);
    // The fixed part is escaped so that no character of it acts as a pattern. The pattern only
    // selects the request; the short name is cut out again by nameInPath(), which needs the same
    // unescaped `app` as its prefix.
    fixture.routeMatching(QStringLiteral("POST"), QRegularExpression::escape(app) + QStringLiteral("(.+)/actions/(enabled|disabled)"),
                          WebServiceFixture::requiringToken(token_, [this, app](const WebRequest& request) {
                              // The route admits just the two endings, so whatever is not
                              // "/enabled" is "/disabled". The matching suffix must go to
                              // nameInPath(), or it would stay part of the short name.
                              const bool enabled = request.path().endsWith(QLatin1String("/enabled"));
                              const QString suffix = enabled ? QStringLiteral("/actions/enabled") : QStringLiteral("/actions/disabled");
                              changes_.append({enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                                               nameInPath(request, app, suffix), request});
                              return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 0}}}}));
                          }));
    // Answers status 0 for any name, also one that was never listed or is already deleted;
    // `deleted_` is a set, so a repeat changes only the record in `changes_`.
    fixture.routeMatching(QStringLiteral("DELETE"), QRegularExpression::escape(app) + QStringLiteral("(.+)"),
                          WebServiceFixture::requiringToken(token_, [this, app](const WebRequest& request) {
                              changes_.append({QStringLiteral("delete"), nameInPath(request, app), request});
                              deleted_.insert(nameInPath(request, app));
                              return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 0}}}}));
                          }));
    // These paths carry no user number, unlike the ones above. `prefix` and `kind` are captured by
    // value because both are gone once the loop has moved on, while the handlers run much later.
    for (const QString& kind : {QStringLiteral("abuse"), QStringLiteral("comment")}) {
        const QString prefix = QStringLiteral("/apps/user/app/short_name,");
        fixture.routeMatching(QStringLiteral("POST"), QRegularExpression::escape(prefix) + QStringLiteral("(.+)/") + kind,
                              WebServiceFixture::requiringToken(token_, [this, prefix, kind](const WebRequest& request) {
                                  changes_.append({kind, nameInPath(request, prefix, u'/' + kind), request});
                                  return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 0}}}}));
                              }));
    }
    fixture.routeMatching(QStringLiteral("GET"), QRegularExpression::escape(user) + QStringLiteral("/app/short_name,(.+)"),
                          WebServiceFixture::requiringToken(token_, [this, user](const WebRequest& request) {
                              // The name is cut from the still encoded path and decoded
                              // afterwards, so an escaped slash inside a short name cannot be
                              // taken for a path separator.
                              const QString encoded = request.url.path(QUrl::FullyEncoded)
                                                          .mid(user.size() + QStringLiteral("/app/short_name,").size());
                              return info(QUrl::fromPercentEncoding(encoded.toUtf8()), request);
                          }));
    fixture.route(QStringLiteral("GET"), QStringLiteral("/apps/icons/square.png"),
                  WebReply::text(200, icon(QSize(50, 50)), "image/png"));
    fixture.route(QStringLiteral("GET"), QStringLiteral("/apps/icons/tall.png"),
                  WebReply::text(200, icon(QSize(50, 100)), "image/png"));
    fixture.route(QStringLiteral("GET"), QStringLiteral("/apps/icons/square72.png"),
                  WebReply::text(200, icon(QSize(72, 72)), "image/png"));
    fixture.route(QStringLiteral("GET"), QStringLiteral("/apps/icons/tall72.png"),
                  WebReply::text(200, icon(QSize(72, 144)), "image/png"));
    fixture.route(QStringLiteral("GET"), QStringLiteral("/apps/icons/broken.png"),
                  WebReply::text(200, "not a picture", "image/png"));
    // One handler serves all application pages and picks by the last path section; a name without
    // a page of its own, "gra" among them, gets the demo page. These pages are not wrapped in
    // requiringToken, so they open without a token.
    fixture.routeMatching(QStringLiteral("GET"), QStringLiteral("/apps/page/[a-z]+"), [this](const WebRequest& request) {
        const QString name = request.url.path().section(u'/', -1);
        if (name == QLatin1String("mostek"))
            return WebReply::text(200, bridgePage(), "text/html; charset=utf-8");
        if (name == QLatin1String("ramka"))
            return WebReply::text(200, framingPage(), "text/html; charset=utf-8");
        if (name == QLatin1String("plansza"))
            return WebReply::text(200, DemoAppPages::boardGame(), "text/html; charset=utf-8");
        return WebReply::text(200, demoPage(), "text/html; charset=utf-8");
    });
    // Lies outside "/apps/page/", whose handler would otherwise answer this address with the demo
    // page.
    fixture.route(QStringLiteral("GET"), QStringLiteral("/apps/framed/call"),
                  WebReply::text(200, framedCallPage(), "text/html; charset=utf-8"));
    // The token comes as the query item that outletTemplate() puts into the address, so it is
    // compared here instead of through requiringToken().
    fixture.route(QStringLiteral("GET"), kOutletPath, [this](const WebRequest& request) {
        if (request.query().queryItemValue(QStringLiteral("imtoken")) != token_)
            return WebServiceFixture::unauthorized();
        WebReply reply = WebReply::text(200, "", "text/plain").withCookie(kCookieName, authorizationCookieValue(), "/", "; Secure; HttpOnly");
        // The named domain does not cover the host that answers, and cookie rules have a client
        // refuse such a cookie; this lets a test see what the client keeps.
        if (outletForeignCookie_)
            reply.withCookie("foreign", "1", "/", "; Domain=elsewhere.example; Secure");
        return reply;
    });
}

QString AppsService::serviceURL() const
{
    return fixture_.url(kPath).toString();
}

// The placeholders are appended after the address has become text. Inside a QUrl their percent
// signs would be read as the start of escapes and rewritten, and the client could no longer find
// them.
QString AppsService::outletTemplate() const
{
    return fixture_.url(kOutletPath).toString() + QStringLiteral("?imtoken=%imtoken%&url=%url%");
}

QString AppsService::pageURL(const QString& name) const
{
    return fixture_.url(QStringLiteral("/apps/page/") + name).toString();
}

// Built afresh at each call from the flags, `deleted_` and `icons_`, so a change shows in the very
// next answer. By default it offers "gra", "plansza" and "zepsuta", in that order; "mostek" comes
// last when switched on.
QByteArray AppsService::listAnswer() const
{
    auto app = [this](const char* title, const char* shortName, const char* iconPath) {
        return QJsonObject{{QStringLiteral("title"), QString::fromUtf8(title)},
                           {QStringLiteral("short_name"), QString::fromUtf8(shortName)},
                           {QStringLiteral("icon"), fixture_.url(QString::fromUtf8(iconPath)).toString()}};
    };
    QJsonArray apps;
    QList<QJsonObject> offered{app("Gra", "gra", "/apps/icons/square.png"), app("Plansza", "plansza", "/apps/icons/tall.png")};
    if (listsBrokenApp_)
        offered << app("Zepsuta", "zepsuta", "/apps/icons/broken.png");
    if (listsBridgeApp_)
        offered << app("Mostek", "mostek", "/apps/icons/square72.png");
    // Works on a copy of each entry, since the icon may be replaced: insert() overwrites the value
    // under an existing key. Deletion is checked first and wins over a set icon.
    for (QJsonObject one : offered) {
        const QString name = one.value(QStringLiteral("short_name")).toString();
        if (deleted_.contains(name))
            continue;
        if (icons_.contains(name))
            one.insert(QStringLiteral("icon"), fixture_.url(icons_.value(name)).toString());
        apps.append(one);
    }
    const QJsonObject result{{QStringLiteral("apps"), apps}};
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson(QJsonDocument::Compact);
}

// The fault stays in force until setListFault() is called again; nothing here resets it.
WebReply AppsService::listReply()
{
    switch (listFault_) {
    case ListFault::None: break;
    case ListFault::NotFound: return WebReply::text(404, "{}", "application/json");
    case ListFault::ServerErrorPage: return WebReply::text(500, "<html><body>500</body></html>", "text/html");
    case ListFault::NotJson: return WebReply::text(200, "apps", "text/plain");
    // The body is the ordinary list; only `stallAfter` sets this answer apart from the faultless
    // one.
    case ListFault::Slow: {
        WebReply reply = WebReply::text(200, listAnswer(), "application/json");
        reply.stallAfter = 0;
        return reply;
    }
    case ListFault::Oversized: {
        // A list the service would never send: over the client's bound by a whole megabyte.
        const QByteArray filler((2 << 20), 'x');
        // The filler is 2 << 20 = 2,097,152 bytes inside otherwise valid JSON with an empty "apps"
        // array. Size is therefore the one ground for refusing it, and a client that read it all
        // would end up with an empty list instead of a parse error.
        return WebReply::text(200, "{\"result\":{\"apps\":[]},\"x\":\"" + filler + "\"}", "application/json");
    }
    }
    return WebReply::text(200, listAnswer(), "application/json");
}

// Drops as many characters as `prefix` has, without comparing them, so the caller must have
// matched the path already, and the prefix must hold only characters that stay unescaped in a
// path. With prefix "/apps/user/app/short_name," and suffix "/abuse", a path ending in
// "short_name,a%2Fb/abuse" gives "a/b".
QString AppsService::nameInPath(const WebRequest& request, const QString& prefix, const QString& suffix)
{
    QString encoded = request.url.path(QUrl::FullyEncoded).mid(prefix.size());
    if (!suffix.isEmpty() && encoded.endsWith(suffix))
        encoded.chop(suffix.size());
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

// Form bodies write a space as "+", so pluses are replaced before the percent escapes are decoded:
// "a+b%2Bc" becomes "a b+c". In the reverse order the escaped plus would turn into a space too. A
// field that is absent gives an empty string.
QString AppsService::formValue(const Change& change, const QString& name)
{
    QString value = change.request.formFields().queryItemValue(name, QUrl::FullyEncoded);
    return QUrl::fromPercentEncoding(value.replace(u'+', u' ').toUtf8());
}

QByteArray AppsService::demoPage()
{
    return DemoAppPages::guessingGame();
}

// A call without an explicit id takes the next number from `qxNextId`; one with an id leaves that
// counter alone. Replies are kept oldest first in `qxrpc.replies`, but the visible log puts the
// newest on top.
QByteArray AppsService::bridgePage() const
{
    // Each button issues one call the way a web app does: a navigation to the bridge's scheme
    // with the call's JSON escaped. The client answers through qxrpc.onReceive.
    QByteArray page = R"html(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Mostek</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>body{font:13px sans-serif;margin:4px}button{display:block;width:100%;margin:2px 0;padding:3px;font-size:13px}
#log{font:11px monospace;white-space:pre-wrap;word-break:break-all;margin-top:4px}</style>
<script>
var qxrpc = {replies: [], onReceive: function (text) {
  qxrpc.replies.push(text);
  var line = document.createElement('div');
  line.textContent = text;
  document.getElementById('log').prepend(line);
}};
var qxNextId = 1;
var qxClientId = 'mostek-1';
function qxCall(method, params, id) {
  var call = {method: method, id: id === undefined ? qxNextId++ : id, params: params || {}};
  window.location.href = 'qx-webapp-msg://?msg=' + encodeURIComponent(JSON.stringify(call));
  return call.id;
}
function qxClient(params) { params = params || {}; params.client_id = qxClientId; return params; }
window.addEventListener('message', function (event) { window.frameCalled = event.data; });
</script></head><body>
<b>Mostek</b>
<button id="welcome" onclick="qxCall('welcome', qxClient())">welcome</button>
<button id="openChat" onclick="qxCall('openChat', qxClient({uin: [@CHAT@], message: 'Cześć! Zagramy w Mostek?'}))">openChat</button>
<button id="openBrowserURL" onclick="qxCall('openBrowserURL', qxClient({url: 'https://www.qx.pl/'}))">openBrowserURL</button>
<button id="openApp" onclick="qxCall('openApp', qxClient({shortname: 'plansza'}))">openApp</button>
<button id="notifyPrompt" onclick="qxCall('notifyPrompt', qxClient({params: {title: 'Zagraj ze mną w Mostek!', uri: 'https://www.qx.pl/#app/mostek', target: {limit: 5}}}))">notifyPrompt</button>
<button id="updateData" onclick="qxCall('updateData', qxClient())">updateData</button>
<button id="close" onclick="qxCall('close', qxClient())">close</button>
<div id="log"></div>
</body></html>
)html";
    // The number lands unquoted in a script array, `uin: [123]`, so it must consist of digits;
    // other text would break the button's script.
    return page.replace("@CHAT@", bridgeChatNumber_.toUtf8());
}

// The outer page defines `qxrpc` so that a reply sent to it by mistake would be caught in
// `replies`. `frameCalled` is set by the frame's message and shows that the frame's script ran
// past its call, whatever the client made of it.
QByteArray AppsService::framingPage() const
{
    // The frame comes from the same service under another host name: another origin.
    const QUrl framed = fixture_.baseURLWithHost(QStringLiteral("localhost")).resolved(QUrl(QStringLiteral("/apps/framed/call")));
    return R"html(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Ramka</title><script>
var qxrpc = {replies: [], onReceive: function (text) { qxrpc.replies.push(text); }};
window.addEventListener('message', function (event) { window.frameCalled = event.data; });
function qxCall(method, params, id) {
  var call = {method: method, id: id, params: params || {}};
  window.location.href = 'qx-webapp-msg://?msg=' + encodeURIComponent(JSON.stringify(call));
}
</script></head><body><iframe src=")html"
        + framed.toEncoded() + R"html("></iframe></body></html>)html";
}

// Navigates the frame itself, not its parent, so the call arrives from the inner origin. The id
// "ramka" makes a reply to it recognisable, and the message to the parent is sent after the
// attempt, with "*" because the parent has another origin.
QByteArray AppsService::framedCallPage()
{
    return R"html(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
window.location.href = 'qx-webapp-msg://?msg=' + encodeURIComponent(JSON.stringify(
    {method: 'welcome', id: 'ramka', params: {client_id: 'ramka'}}));
parent.postMessage('called', '*');
</script></body></html>)html";
}

WebReply AppsService::info(const QString& shortName, const WebRequest& request)
{
    // Recorded before the special names are handled, so failing requests appear too. A missing
    // "extra_url" adds an empty string, which keeps the positions in step with the requests.
    extraURLs_ << request.query().queryItemValue(QStringLiteral("extra_url"), QUrl::FullyDecoded);
    if (shortName == QLatin1String("brak"))
        return WebReply::text(404, "{}", "application/json");
    if (shortName == QLatin1String("zepsuta"))
        return WebReply::text(200, "<html>502</html>", "text/html");
    // The list's title where the list has the application.
    QString title = shortName;
    // Uses listAnswer() and not listReply(), so neither the request count nor a list fault plays a
    // part. "gra" becomes "Gra"; "powolna", which is not listed, or a deleted application keeps
    // its short name as title.
    for (const auto& listed : QJsonDocument::fromJson(listAnswer()).object().value(QStringLiteral("result")).toObject()
                                  .value(QStringLiteral("apps")).toArray())
        if (listed.toObject().value(QStringLiteral("short_name")).toString() == shortName)
            title = listed.toObject().value(QStringLiteral("title")).toString();
    // The icon is the square one for every application, regardless of setIcon(), so the list and
    // this answer can name different icons.
    QJsonObject app{{QStringLiteral("title"), title}, {QStringLiteral("short_name"), shortName},
                    {QStringLiteral("icon"), fixture_.url(QStringLiteral("/apps/icons/square.png")).toString()}};
    if (shortName == QLatin1String("gra"))
        app.insert(QStringLiteral("actions"), QJsonObject{{QStringLiteral("enabled"), QJsonArray{QStringLiteral("chat")}},
                                                          {QStringLiteral("disabled"), QJsonArray{QStringLiteral("apps")}}});
    // "powolna" is about a late answer, not about a page, so it borrows the address of "gra".
    if (shortName != QLatin1String("pusta"))
        app.insert(QStringLiteral("url"), pageURL(shortName == QLatin1String("powolna") ? QStringLiteral("gra") : shortName));
    WebReply reply = WebReply::json(QJsonDocument(QJsonObject{
        {QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("app"), app}}}}));
    // The answer is complete and valid; it is merely held back, so once released the client should
    // be able to use it normally.
    if (shortName == QLatin1String("powolna"))
        reply.stallAfter = 1;
    return reply;
}

} // namespace peer
