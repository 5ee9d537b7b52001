// The web-apps client against the loopback web-apps service: the list stored and announced,
// one application's information, a slow answer cancelled, the authorisation cookie, and the
// link and module-URL parts.
#include "tests/shell/AppsTestSupport.h"

namespace shell_test {
namespace {

// Two reloads in a row have to give one request and one announcement; the stored text is then
// compared with the service's answer and read as toolbox entries.
TEST_F(AppsAPITest, TheListIsStoredAsReceivedAnnouncedAndReadAsEntries)
{
    EXPECT_TRUE(client->myApps().empty()) << "nothing stored yet";
    int announced = 0;
    const auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        QXAppsAPI::kExtAppsListReloaded, nullptr, [&](const fnd::Notification&) { ++announced; });
    client->reloadMyApps();
    // The flag is set within the call, before any answer, and that is what makes the second reload
    // below do nothing.
    EXPECT_EQ(attribute(QXAppsAPI::kExtAppsListReloadPendingKey).toString(), QStringLiteral("YES"));
    client->reloadMyApps();
    ASSERT_TRUE(idle());
    // Removed before the counter it refers to goes out of scope, and before the reload at the end
    // of the test.
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(apps->listRequests(), 1) << "a reload while one is pending sends nothing";
    EXPECT_EQ(announced, 1);
    // The answer is kept as text, byte for byte, not as parsed entries written out again.
    EXPECT_EQ(attribute(QXAppsAPI::kExtAppsListKey).toString().toUtf8(), apps->listAnswer());
    EXPECT_EQ(attribute(QXAppsAPI::kExtAppsListReloadPendingKey).toString(), QStringLiteral("NO"));

    // The entries are made from the stored text when asked for; no request is needed.
    const std::vector<QXToolboxEntry> entries = client->myApps();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].scheme, QStringLiteral("gra"));
    EXPECT_EQ(entries[1].name, QStringLiteral("Plansza"));
    EXPECT_EQ(entries[2].order, 102);
    // These four values are the same for each entry of the list, unlike the scheme, name and order
    // above.
    for (const QXToolboxEntry& entry : entries) {
        EXPECT_EQ(entry.type, 4);
        EXPECT_EQ(entry.location, 1);
        EXPECT_EQ(entry.identifier, -1);
        EXPECT_TRUE(entry.installed);
    }

    // A wrong token: the service refuses, and that answer is no list: the stored one stays.
    context->profile()->setAccessToken(QStringLiteral("inny"));
    client->reloadMyApps();
    ASSERT_TRUE(idle());
    EXPECT_EQ(client->myApps().size(), 3u);
}

// Requests go one at a time with a wait after each, because a newer request would replace one
// still running.
TEST_F(AppsAPITest, AnApplicationsInformationByNameWithAndWithoutParameters)
{
    client->getInfoForAppWithParameters(QStringLiteral("gra"), QString());
    ASSERT_TRUE(idle());
    client->getInfoForAppWithParameters(QStringLiteral("plansza"), QStringLiteral("/poziom/3 a&b"));
    ASSERT_TRUE(idle());
    // Each answer is paired with the request it belongs to: the answer first, the request's text
    // second.
    ASSERT_EQ(delegate->answers.size(), 2u);
    EXPECT_EQ(delegate->answers[0].second, QStringLiteral("gra"));
    const QVariantMap app = delegate->answers[0].first.value(QStringLiteral("result")).toMap().value(QStringLiteral("app")).toMap();
    EXPECT_EQ(app.value(QStringLiteral("url")).toString(), server->url(QStringLiteral("/apps/page/gra")).toString());
    // The request's text is the name directly followed by the parameters, unescaped: "plansza" and
    // "/poziom/3 a&b". The service, too, reads the parameters back in that form.
    EXPECT_EQ(delegate->answers[1].second, QStringLiteral("plansza/poziom/3 a&b"));
    EXPECT_EQ(apps->extraURLs(), (QStringList{QString(), QStringLiteral("/poziom/3 a&b")}));

    // Answers that are no JSON object reach the delegate empty; a name that is no path segment
    // stays one.
    delegate->answers.clear();
    // In order: an answer whose "result" is empty, an answer that gives no map at all, and a name
    // whose slash and question mark have to be escaped, or they would change the path and start a
    // query.
    for (const char* name : {"brak", "zepsuta", "../a?b"}) {
        client->getInfoForAppWithParameters(QString::fromUtf8(name), QString());
        ASSERT_TRUE(idle());
    }
    ASSERT_EQ(delegate->answers.size(), 3u);
    EXPECT_TRUE(delegate->answers[0].first.value(QStringLiteral("result")).toMap().isEmpty());
    // An answer that cannot be read is still delivered, as an empty map, so the delegate hears
    // about the request.
    EXPECT_TRUE(delegate->answers[1].first.isEmpty());
    EXPECT_EQ(delegate->answers[2].first.value(QStringLiteral("result")).toMap().value(QStringLiteral("app")).toMap()
                  .value(QStringLiteral("short_name")).toString(),
              QStringLiteral("../a?b"));
}

// Covers the two ways a running request loses its answer: an explicit cancel and a newer request.
TEST_F(AppsAPITest, ASlowAnswerIsCancelledAndNeverDelivered)
{
    client->getInfoForAppWithParameters(QStringLiteral("powolna"), QString());
    // The answer is now held by the service, so the cancel below meets a request that was really
    // sent.
    ASSERT_TRUE(qxtest::runUntil([&] { return server->stalledAnswers() == 1; }));
    EXPECT_EQ(client->appsAPIAction(), QXAppsAPI::ActionInfo);
    client->cancelActualRequest();
    EXPECT_EQ(client->appsAPIAction(), QXAppsAPI::ActionNone);
    // The end is reported during the cancel itself, without waiting for events.
    EXPECT_EQ(delegate->ended, QStringList{QStringLiteral("powolna")});
    // Lets the late answer go and runs the events, so a wrong delivery would have its chance to
    // happen before the check.
    server->releaseStalled();
    qxtest::drainEvents();
    EXPECT_TRUE(delegate->answers.empty());
    // A newer request wins over a running one.
    client->getInfoForAppWithParameters(QStringLiteral("powolna"), QString());
    // Sent while "powolna" is still held. Of the two, just the answer for "gra" may arrive, even
    // after the held one is released.
    client->getInfoForAppWithParameters(QStringLiteral("gra"), QString());
    ASSERT_TRUE(idle());
    server->releaseStalled();
    qxtest::drainEvents();
    ASSERT_EQ(delegate->answers.size(), 1u);
    EXPECT_EQ(delegate->answers[0].second, QStringLiteral("gra"));
}

// Fetches the cookie from an https outlet, then names a plain http outlet and checks that it is
// not contacted.
TEST_F(AppsAPITest, TheAuthorisationCookieComesFromTheOutletOverHttpsOnly)
{
    setCookieOnAWorker();
    const QList<QNetworkCookie> stored = cookies->cookiesForURL(server->url(peer::AppsService::kOutletPath));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().name(), peer::AppsService::kCookieName);

    // Clears the first cookie, so the second fetch starts from an empty store as the first did.
    cookies->deleteCookiesForURL(server->url(QStringLiteral("/")));
    auto plain = peer::WebServiceFixture::http();
    peer::AppsService plainApps(*plain, kAppsNumber, kAppsToken);
    // The service keeps its https address; the outlet alone changes to http, so nothing else can
    // explain the result.
    configuration->setCurrentConfigurator(configuratorFor(apps->serviceURL(), plainApps.outletTemplate()));
    setCookieOnAWorker();
    // Checked after the fetch has left the session's requests, so an empty list means nothing was
    // sent, not that it is too early to tell.
    EXPECT_TRUE(plain->requests().isEmpty()) << "the token travels only to a verified server";
}

// Static parsing of strings, so no fixture and no server are needed.
TEST(AppsAPIParts, LinksAndModuleURLs)
{
    const QString marker = QXAppsAPI::webAppMarker();
    // The name ends at the first slash and the parameters keep that slash: "game/level/3" gives
    // "game" and "/level/3". With two markers the part after the last one counts, so "a", marker,
    // "b/c" gives "b" and "/c". A text without a marker is read whole.
    const struct {
        QString link;
        const char* name;
        const char* params;
        const char* appLink;
    } links[] = {
        {QStringLiteral("https://www") + marker + QStringLiteral("game/level/3"), "game", "/level/3", "game/level/3"},
        {QStringLiteral("https://www") + marker + QStringLiteral("game"), "game", "", "game"},
        {QStringLiteral("https://www") + marker + QStringLiteral("a") + marker + QStringLiteral("b/c"), "b", "/c", "b/c"},
        {QStringLiteral("gra/x"), "gra", "/x", "gra/x"},
    };
    for (const auto& l : links) {
        const QVariantMap parts = QXAppsAPI::partsOfAppURL(l.link);
        EXPECT_EQ(parts.value(QStringLiteral("appName")).toString(), QString::fromUtf8(l.name)) << l.link.toStdString();
        EXPECT_EQ(parts.value(QStringLiteral("appParams")).toString(), QString::fromUtf8(l.params));
        EXPECT_EQ(parts.value(QStringLiteral("appLink")).toString(), QString::fromUtf8(l.appLink));
    }
    // A module's own URL has no "@" parts and gives no value; the text below is split at "@" into
    // three and the spaces around them are dropped.
    EXPECT_FALSE(QXAppsAPI::partsOfModuleURL(QStringLiteral("qx-contacts:/index")).has_value());
    EXPECT_EQ(QXAppsAPI::partsOfModuleURL(QStringLiteral("gra @ https://a.pl/x @ Gra")),
              (QStringList{QStringLiteral("gra"), QStringLiteral("https://a.pl/x"), QStringLiteral("Gra")}));
}

} // namespace
} // namespace shell_test
