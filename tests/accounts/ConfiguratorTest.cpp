/*
 * Loads JSON answers into QXConfigurator and checks what its readers give back: service addresses
 * by index or by name, filled URL templates, refused or broken answers, and the order of
 * revisions. One helper turns bytes into a configurator, and three of the tests share one complete
 * answer, so a change to that text reaches all three. Each test makes its own objects, so the
 * tests can run in any order.
 */
#include "accounts/QXConfigurator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The outcome of the load is not reported here, so callers ask loadSucceeded() themselves. That
// lets the same helper serve the test whose answers must fail.
QXConfigurator configuratorFromJSON(const QByteArray& json)
{
    QXConfigurator configurator;
    configurator.loadFromData(json);
    return configurator;
}

// An answer with every section the readers use.
const QByteArray kFullAnswer = R"({"result": {"status": 0, "argsHash": "h1", "revision": 7, "configs": [
  {"apis": {"appmsg": {"url": "https://lb.example"}, "invitations": {"url": "https://inv.example"},
            "notifications": {"url": "https://n.example", "icons": "https://n.example/i", "templates": "https://n.example/t"},
            "extapps": {"url": "https://apps.example"}, "p2p-games": {"url": "https://g.example", "res": "https://g.example/gfx%GFX%/"},
            "peeks": {"url": "https://peeks.example"}, "pubdir": {"url": "https://pd.example"},
            "unicontacter": {"url": "https://uc.example"}, "pusher": {"url": "https://push.example"},
            "avatars": {"url": "https://av-up.example", "res": "https://av-down.example"},
            "edisc": {"url": "https://disc.example"}, "archive": {"url": "https://aol.example"},
            "dictionaries": {"url": "https://dict-url.example", "res": "https://dict.example"},
            "account-settings": {"url": "https://settings.example"}, "conversations": {"url": "https://conv.example"},
            "life": {"url": "https://life.example"},
            "authcenter": {"tokenUrl": "https://ac.example/token/%User%"},
            "minfo": {"version": {"url": "https://store.example/qx", "name": "2.1.4", "recommended": "350", "minimal": "300", "current": "360"}}},
   "iapps": {"authcenter": {"editProfileUrl": "https://ac.example/edit?t=%TOKEN%&u=%uin%",
                            "migrationUrl": "https://ac.example/migrate?t=%Token%&u=%UIN%"},
             "mail": {"url": "https://mail.example"}},
   "outlets": {"proxy": {"url": "https://out.example/p?t=%imtoken%&u=%url%"},
               "auth": {"embedded": "https://out.example/a?t=%IMTOKEN%&u=%Url%"}},
   "ads": {"login": {"banner": "https://ads.example/login"}, "contacts": {"label": "https://ads.example/c"},
           "chat": {"label": "https://ads.example/chat"}}},
  {"apis": {"appmsg": {"url": "https://second.example"}}}]}})";

TEST(ConfiguratorTest, ReadsEveryServiceByIndexAndOnlyTheFirstConfiguration)
{
    const QXConfigurator c = configuratorFromJSON(kFullAnswer);
    ASSERT_TRUE(c.loadSucceeded());
    EXPECT_EQ(c.argHash(), QStringLiteral("h1"));
    EXPECT_EQ(c.revision().toInt(), 7);

    // Indexes 0 to 15 are the known services, and 16 and -1 lie just outside either end. Index 12
    // expects no address although the answer gives its entry a "url"; the value in "res" is what
    // dictionariesServer() returns further down.
    const struct {
        int index;
        const char* url;
    } cases[] = {
        {0, "https://lb.example"},         {1, "https://inv.example"},      {2, "https://n.example"},
        {3, "https://apps.example"},       {4, "https://g.example"},        {5, "https://peeks.example"},
        {6, "https://pd.example"},         {7, "https://uc.example"},       {8, "https://push.example"},
        {9, "https://av-up.example"},      {10, "https://disc.example"},    {11, "https://aol.example"},
        {12, ""} /* res only */,           {13, "https://settings.example"}, {14, "https://conv.example"},
        {15, "https://life.example"},      {16, ""},                        {-1, ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.urlForQXAPI(k.index), QString::fromLatin1(k.url)) << "index " << k.index;

    // The named readers must agree with the table above: this one with index 0, accountSettings()
    // with index 13.
    EXPECT_EQ(c.appMsgServer(), QStringLiteral("https://lb.example"));
    EXPECT_EQ(c.accountSettings(), QStringLiteral("https://settings.example"));
    // The avatars entry has two addresses. Index 9 gave the one under "url", while this reader
    // takes the one under "res".
    EXPECT_EQ(c.avatarsDownloadServer(), QStringLiteral("https://av-down.example"));
    EXPECT_EQ(c.dictionariesServer(), QStringLiteral("https://dict.example"));
    // The appmsg entry has no "res". QString's == treats a null and an empty string as equal, so
    // this line accepts either; the next test tells them apart.
    EXPECT_EQ(c.resForQXAPI(0), QStringLiteral(""));
    // This address comes from the "iapps" section, not from "apis" like the services above.
    EXPECT_EQ(c.mailServer(), QStringLiteral("https://mail.example"));
    EXPECT_EQ(c.urlForQXInternalApp(0), QStringLiteral(""));
    EXPECT_EQ(c.notificationsIconsServer(), QStringLiteral("https://n.example/i"));
    EXPECT_EQ(c.notificationsTemplateServer(), QStringLiteral("https://n.example/t"));
    EXPECT_EQ(c.loginAdsURL(), QStringLiteral("https://ads.example/login"));
    EXPECT_EQ(c.contactsAdsURL(), QStringLiteral("https://ads.example/c"));
    EXPECT_EQ(c.chatAdsURL(), QStringLiteral("https://ads.example/chat"));
    EXPECT_EQ(c.appAppStoreURL(), QStringLiteral("https://store.example/qx"));
    EXPECT_EQ(c.currentAppVersion(), QStringLiteral("2.1.4"));
    EXPECT_EQ(c.recommendedAppRevision(), QStringLiteral("350"));
    EXPECT_EQ(c.minimalAppRevision(), QStringLiteral("300"));
    EXPECT_EQ(c.currentAppRevision(), QStringLiteral("360"));
    // The plain reader hands out the template untouched, placeholders and their letter case
    // included. Only editProfileURLWithTokenAndUser() fills it in.
    EXPECT_EQ(c.editProfileAuthCenterURL(), QStringLiteral("https://ac.example/edit?t=%TOKEN%&u=%uin%"));
}

TEST(ConfiguratorTest, AMissingEntryIsEmptyAndAnEntryWithoutItsKeyIsNone)
{
    const QXConfigurator c = configuratorFromJSON(
        R"({"result": {"status": 0, "configs": [{"apis": {"pubdir": {"res": "x"}, "minfo": {}}}]}})");
    // An answer without argsHash or revision still loads, because status 0 is there.
    ASSERT_TRUE(c.loadSucceeded());
    // Index 7 has no entry here, while index 6 has one that lacks "url". Both are empty, so only
    // isNull() shows the difference, and a comparison with == would miss it.
    EXPECT_TRUE(c.urlForQXAPI(7).isEmpty());
    EXPECT_FALSE(c.urlForQXAPI(7).isNull()) << "no entry: empty text";
    EXPECT_TRUE(c.urlForQXAPI(6).isNull()) << "an entry without \"url\": none";
    EXPECT_TRUE(c.currentAppRevision().isNull()) << "no \"version\" in \"minfo\"";
    // Without an "iapps" section there is no template to fill, so the result is empty and not a
    // fragment made of the token and user.
    EXPECT_EQ(c.editProfileURLWithTokenAndUser(QStringLiteral("t"), QStringLiteral("1")), QStringLiteral(""));
    EXPECT_EQ(c.gamesResServerForRetina(true), QStringLiteral(""));
}

TEST(ConfiguratorTest, AnswersThatAreNotASuccessLeaveTheConfigurationUnread)
{
    // Each answer fails for its own reason: a status other than 0, no status, no "result" around
    // the content, an array at the top, text cut short, bytes that are not UTF-8, and nothing at
    // all. The first two carry a usable hash and address, so the checks below would notice if a
    // refused answer were partly read.
    const QByteArray answers[] = {
        R"({"result": {"status": 1, "argsHash": "h", "configs": [{"apis": {"appmsg": {"url": "https://x"}}}]}})",
        R"({"result": {"argsHash": "h", "configs": [{"apis": {"appmsg": {"url": "https://x"}}}]}})",
        R"({"status": 0, "configs": []})",
        R"([1, 2, 3])",
        R"({"result": {"status": 0, )",
        QByteArray("{\"result\": {\"status\": 0, \"argsHash\": \"\xff\xfe\"}}"),
        QByteArray(),
    };
    for (const QByteArray& answer : answers) {
        const QXConfigurator c = configuratorFromJSON(answer);
        EXPECT_FALSE(c.loadSucceeded()) << answer.toStdString();
        EXPECT_EQ(c.appMsgServer(), QStringLiteral(""));
        EXPECT_TRUE(c.argHash().isEmpty());
        EXPECT_TRUE(c.currentAppRevision().isNull());
        EXPECT_EQ(c.outletAuthEmbeddedURLWithIMTokenAndURL(QStringLiteral("t"), QStringLiteral("u")), QStringLiteral(""));
    }
}

TEST(ConfiguratorTest, TemplatesAreFilledWhateverTheLetterCaseWithEscapedValues)
{
    const QXConfigurator c = configuratorFromJSON(kFullAnswer);
    // The token is full of characters that mean something in a query. Put in unescaped, its "&"
    // would end the field early and "d" would become a field of its own, making three instead of
    // two.
    const QString token = QStringLiteral("a+b/c=&d");
    // The page address contains the placeholder %url% itself. If the filling went over text it had
    // already inserted, that part would be replaced again and the comparison below would fail.
    const QString page = QStringLiteral("https://page.example/x?y=1&z=%url%");
    const QUrl outlet(c.outletAuthEmbeddedURLWithIMTokenAndURL(token, page));
    ASSERT_TRUE(outlet.isValid());
    EXPECT_EQ(outlet.host(), QStringLiteral("out.example"));
    const QUrlQuery query(outlet);
    EXPECT_EQ(query.queryItems().size(), 2) << "a value never adds a field";
    // FullyDecoded is needed because the default decoding of queryItemValue() leaves some
    // characters percent-encoded, and the value would then differ from the original token.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded), token);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("u"), QUrl::FullyDecoded), page) << "placeholders inside values stay";

    // Null values still remove their placeholders, so the fields stay in the address with nothing
    // after the equals sign.
    EXPECT_EQ(c.outletProxyURLWithIMTokenAndURL(QString(), QString()), QStringLiteral("https://out.example/p?t=&u="));
    EXPECT_EQ(c.editProfileURLWithTokenAndUser(QStringLiteral("T1"), QStringLiteral("123")),
              QStringLiteral("https://ac.example/edit?t=T1&u=123"));
    EXPECT_EQ(c.migrationURLWithTokenAndUser(QStringLiteral("T 2"), QStringLiteral("9")),
              QStringLiteral("https://ac.example/migrate?t=T%202&u=9"));
    EXPECT_EQ(c.authcenterSessionTokenURLWithUser(QStringLiteral("55")), QStringLiteral("https://ac.example/token/55"));
    // The slash becomes %2F, so the user stays a single path segment and cannot change which path
    // is asked for.
    EXPECT_EQ(c.authcenterSessionTokenURLWithUser(QStringLiteral("../admin")), QStringLiteral("https://ac.example/token/..%2Fadmin"));
}

TEST(ConfiguratorTest, GamesResourcesFollowTheScreen)
{
    // The address in the answer ends in "gfx%GFX%/". The placeholder becomes "-hd" for a retina
    // screen and vanishes otherwise.
    const QXConfigurator c = configuratorFromJSON(kFullAnswer);
    EXPECT_EQ(c.gamesResServerForRetina(true), QStringLiteral("https://g.example/gfx-hd/"));
    EXPECT_EQ(c.gamesResServerForRetina(false), QStringLiteral("https://g.example/gfx/"));
}

TEST(ConfiguratorTest, RevisionsCompareAsNumbersWhenTheyAreNumbers)
{
    // As texts "10" would come before "9", so the second and third rows hold only if digits in
    // strings are compared as numbers. A missing revision sorts below 0 instead of counting as 0,
    // and equals only another missing one. In the text rows the first character decides: "-" comes
    // before "5", while "N" and "i" come after it.
    const struct {
        QVariant left, right;
        int order;
    } cases[] = {
        {7, 7, 0},
        {QStringLiteral("10"), 9, 1},
        {QStringLiteral("9"), QStringLiteral("10"), -1},
        {QVariant(), 0, -1},
        {QVariant(), QVariant(), 0},
        {QStringLiteral("b"), QStringLiteral("a"), 1},
        // No number at all: compared as the texts they are, never equal to every number.
        {QStringLiteral("NaN"), 5, 1},
        {5, QStringLiteral("NaN"), -1},
        {QStringLiteral("-inf"), QStringLiteral("5"), -1},
        {QStringLiteral("inf"), QStringLiteral("5"), 1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(QXConfigurator::compareRevisions(k.left, k.right), k.order)
            << k.left.toString().toStdString() << " vs " << k.right.toString().toStdString();

    // One revision is a JSON number and the other a string, yet 3 must still sort before 4. Both
    // directions are checked so that the sign follows the order of the operands.
    const QXConfigurator older = configuratorFromJSON(R"({"result": {"status": 0, "revision": 3, "configs": []}})");
    const QXConfigurator newer = configuratorFromJSON(R"({"result": {"status": 0, "revision": "4", "configs": []}})");
    EXPECT_EQ(older.compare(newer), -1);
    EXPECT_EQ(newer.compare(older), 1);
}

} // namespace
