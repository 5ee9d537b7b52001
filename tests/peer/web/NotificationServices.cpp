/*
 * Plays the HTTP services a notification client talks to, all on one fixture. The constructor
 * registers the routes; their handlers read the public fields when a request comes, so a test can
 * switch a failure on or change data between requests. Requests are recorded in the lists beside
 * those switches for the test to check afterwards. The base-address methods give the client the
 * addresses under which these routes are found, and a static helper builds template data in the
 * shape the templates route hands out.
 */
#include "tests/peer/web/NotificationServices.h"

#include "tests/peer/web/ImageService.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

namespace peer {

namespace {

// Cuts at the last occurrence of the prefix, so "/dictionaries/dictionaries/lang,pl/id,abc" with
// "id," gives "abc". The prefix must be present: the route patterns of both callers ensure that.
QString lastSegmentAfter(const QString& path, const QString& prefix)
{
    return QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(prefix) + prefix.size()).toUtf8());
}

} // namespace

// The handlers capture `this`, so the object must stay alive, at the same address, for as long as
// the fixture serves requests. The fixture searches its routes from the newest back, so a route a
// test adds afterwards takes precedence over these.
NotificationServices::NotificationServices(WebServiceFixture& fixture) : fixture_(fixture)
{
    fixture.routeMatching(QStringLiteral("POST"), QStringLiteral("/notifications/state/uin,[^/]+"),
                          [this](const WebRequest& request) {
                              const QUrlQuery form(QString::fromUtf8(request.body));
                              // A body "id=5&state=read" is kept as ("5", "read"); a field that is
                              // absent is kept as an empty string.
                              states.append({form.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded),
                                             form.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded)});
                              stateAuthorizations.append(request.header("Authorization"));
                              // A report answered with 500 is still recorded above, but the
                              // callback is not told of it. When the callback runs, the report is
                              // already the last entry of `states`.
                              if (!failStates && onState)
                                  onState(states.back().first, states.back().second);
                              return WebReply::text(failStates ? 500 : 200, "{}");
                          });
    fixture.route(QStringLiteral("POST"), QStringLiteral("/notifications/notifications.json"), [this](const WebRequest& request) {
        // Body and header are appended together, failing answer or not, so the same index in both
        // lists means the same request.
        sentNotifications.append(request.body);
        sentNotificationAuthorizations.append(request.header("Authorization"));
        return WebReply::text(failNotifications ? 500 : 201, "{}");
    });
    fixture.route(QStringLiteral("GET"), QStringLiteral("/templates/lang,pl"), [this](const WebRequest&) {
        // Counted before the answer is chosen, so failed and stalled requests count too.
        ++templatesRequests;
        switch (templatesAnswer) {
        case TemplatesAnswer::Error500:
            return WebReply::text(500, "error");
        case TemplatesAnswer::NotJSON:
            return WebReply::text(200, "<html>maintenance</html>", "text/html");
        // Ok, Status1 and Stalled go on to the JSON answer below.
        default:
            break;
        }
        // Status1 changes the status alone: the templates and their version are still sent. The
        // route matches on the path, so a "version" in the query has no influence on what is
        // returned.
        QJsonObject result{{QStringLiteral("status"), templatesAnswer == TemplatesAnswer::Status1 ? 1 : 0},
                           {QStringLiteral("templates"), templates},
                           {QStringLiteral("templatesVersion"), templatesVersion}};
        WebReply reply = WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}));
        // With 0 the head goes out but no byte of the body, until the fixture's releaseStalled()
        // lets it go on.
        if (templatesAnswer == TemplatesAnswer::Stalled)
            reply.stallAfter = 0;
        return reply;
    });
    fixture.routeMatching(QStringLiteral("GET"), QStringLiteral("/dictionaries/dictionaries/lang,pl/id,[^/]+"),
                          [this](const WebRequest& request) {
                              ++dictionaryRequests;
                              const QString id = lastSegmentAfter(request.path(), QStringLiteral("id,"));
                              // Checked before the lookup because operator[] would insert an empty
                              // dictionary for an unknown id, and the next request for it would
                              // then be answered with 200.
                              if (!dictionaries.contains(id))
                                  return WebReply::text(404, "none");
                              const Dictionary& dictionary = dictionaries[id];
                              QJsonArray items;
                              // QMap iterates in key order, so the items come sorted by id as
                              // text: "10" before "9".
                              for (auto it = dictionary.labels.cbegin(); it != dictionary.labels.cend(); ++it)
                                  items.append(QJsonObject{{QStringLiteral("id"), it.key()},
                                                           {QStringLiteral("label"), it.value()}});
                              const QJsonObject result{{QStringLiteral("status"), 0},
                                                       {QStringLiteral("version"), dictionary.version},
                                                       {QStringLiteral("items"), items}};
                              return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}));
                          });
    fixture.routeMatching(QStringLiteral("GET"), QStringLiteral("/icons/(30x30|60x60)/[^/]*\\.png"),
                          [this](const WebRequest& request) {
                              const QString file = lastSegmentAfter(request.path(), QStringLiteral("/"));
                              if (file == QStringLiteral("missing.png"))
                                  return WebReply::text(404, "none");
                              // The pattern admits just these two sizes, so whatever is not 60x60
                              // is 30x30.
                              const int size = request.path().contains(QStringLiteral("/60x60/")) ? 60 : 30;
                              // The pattern guarantees the ".png" ending, so dropping four
                              // characters turns "12.png" into the id "12". The picture is sent at
                              // the size the callback drew it; nothing scales it here.
                              if (iconPicture)
                                  return WebReply::text(200, ImageService::encoded(iconPicture(file.chopped(4), size), "PNG"),
                                                        "image/png");
                              return WebReply::text(200, ImageService::png(size, size), "image/png");
                          });
    fixture.routeMatching(QStringLiteral("PUT"), QStringLiteral("/shop/tavoshopMyProductAccept/.+"),
                          [this](const WebRequest& request) {
                              const QByteArray authorization = request.header("Authorization");
                              bool known = false;
                              // The header must equal the full text for one of the pairs in
                              // `masterIds`: with "qx/pl:123" mapped to "7" that is
                              // "TavoInternalAuth qx/pl:123 masterId/7". Both values go into one
                              // arg() call, so a "%2" inside an alias is not taken for a
                              // placeholder.
                              for (auto it = masterIds.cbegin(); it != masterIds.cend(); ++it)
                                  known = known
                                      || authorization
                                          == QStringLiteral("TavoInternalAuth %1 masterId/%2")
                                                 .arg(it.key(), it.value())
                                                 .toUtf8();
                              if (!known)
                                  return WebReply::text(401, "unauthorized");
                              // Taken from the encoded path so that a test can check the client's
                              // escaping: "a%2Fb" stays as it is. A request refused with 401
                              // leaves no trace in either list, while one answered with 500 is in
                              // both.
                              shopGifts.append(request.url.path(QUrl::FullyEncoded)
                                                   .mid(QStringLiteral("/shop/tavoshopMyProductAccept/").size()));
                              shopBodies.append(request.body);
                              return WebReply::text(failShop ? 500 : 200, "{}");
                          });
    // An alias holds "/" ("qx/pl:123"): the client sends it escaped as one segment.
    fixture.routeMatching(QStringLiteral("GET"), QStringLiteral("/masterid/masterID/.+"),
                          [this](const WebRequest& request) {
                              // The path comes decoded, so the alias compares directly with the
                              // keys of `masterIds`. Everything after the prefix is kept, since
                              // cutting at the last "/" would leave "pl:123" of "qx/pl:123".
                              const QString alias = request.path().mid(QStringLiteral("/masterid/masterID/").size());
                              // Tested first, so an alias listed here gets the page without tags
                              // even when `masterIds` knows it.
                              if (aliasesWithoutTags.contains(alias))
                                  return WebReply::text(200, "<user>7</user>", "text/xml");
                              if (!masterIds.contains(alias))
                                  return WebReply::text(500, "error");
                              return WebReply::text(
                                  200, QStringLiteral("<user><masterID>%1</masterID></user>").arg(masterIds[alias]).toUtf8(),
                                  "text/xml");
                          });
}

QString NotificationServices::notificationsBase() const
{
    return fixture_.url(QStringLiteral("/notifications")).toString();
}

QString NotificationServices::templatesBase() const
{
    return fixture_.url(QStringLiteral("/templates")).toString();
}

QString NotificationServices::dictionariesBase() const
{
    // The bare root of the fixture, unlike the other bases: the client's request has to bring the
    // whole "/dictionaries/dictionaries/..." path itself.
    return fixture_.baseURL().toString();
}

QString NotificationServices::iconsBase() const
{
    return fixture_.url(QStringLiteral("/icons")).toString();
}

QString NotificationServices::shopBase() const
{
    return fixture_.url(QStringLiteral("/shop")).toString();
}

QString NotificationServices::masterIdBase() const
{
    return fixture_.url(QStringLiteral("/masterid")).toString();
}

QJsonObject NotificationServices::templateWith(const QString& plain, const QJsonObject& fields, const QString& iconId)
{
    QJsonObject allFields = fields;
    // A given icon id replaces an "icon" entry already in `fields`; with no id, such an entry
    // stays as the caller wrote it.
    if (!iconId.isEmpty())
        allFields.insert(QStringLiteral("icon"), QJsonObject{{QStringLiteral("type"), QStringLiteral("icon")},
                                                             {QStringLiteral("id"), iconId}});
    // For the text "Hi" the body becomes {"pl": [{"grouped": 1, "template": {"plain": "Hi"}}]}: a
    // single variant, in one language.
    const QJsonObject variant{{QStringLiteral("grouped"), 1},
                              {QStringLiteral("template"), QJsonObject{{QStringLiteral("plain"), plain}}}};
    return QJsonObject{{QStringLiteral("fields"), allFields},
                       {QStringLiteral("body"), QJsonObject{{QStringLiteral("pl"), QJsonArray{variant}}}}};
}

} // namespace peer
