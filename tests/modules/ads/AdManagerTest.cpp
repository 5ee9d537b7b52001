/*
 * Checks the ad manager from the inside out: first its static parsers for descriptions, parameter
 * keys and top-up links, then the shared manager and real banners on the AdsTest fixture. The
 * static tests need no set-up, since they only hand in data and look at the result. The fixture
 * tests give the ad service a description, let a banner or a direct call ask for it, and run the
 * event loop until the answer is in. Time moves only when a test sets or advances the manual
 * clock, so showings, midnight and the slide-in delay can be checked exactly.
 */
#include "tests/modules/ads/AdsTestSupport.h"

#include <QJsonDocument>

#include <limits>

namespace ads_test {
namespace {

// A usable description with delay, interval and close left out. Tests change one key of it at a
// time, so a refusal can be put down to that key.
QVariantMap valid()
{
    return {{QStringLiteral("banners"), QVariantMap{{QStringLiteral("portrait"), QStringLiteral("https://a/p.png")}}},
            {QStringLiteral("landing"), QStringLiteral("https://a/landing")},
            {QStringLiteral("show"), 10},
            {QStringLiteral("repeat"), 2}};
}

// Goes through JSON bytes, the form in which an answer arrives. NaN and infinity have no JSON form
// and would be lost on the way, so tests of those values call validateAdsJSON directly.
std::optional<QVariantMap> parsed(const QVariantMap& description)
{
    return QXAdManagerImpl::descriptionOfAnswer(QJsonDocument::fromVariant(description).toJson());
}

TEST(AdDescriptionTest, MissingOptionalValuesTakeTheirDefaults)
{
    const auto description = parsed(valid());
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(description);
    EXPECT_EQ(description->value(QStringLiteral("delay")).toDouble(), 0);
    EXPECT_EQ(description->value(QStringLiteral("interval")).toDouble(), 0);
    EXPECT_EQ(description->value(QStringLiteral("close")), QVariant(false));
}

TEST(AdDescriptionTest, TellsUsableDescriptionsFromBrokenOnes)
{
    struct Case {
        const char* name;
        std::function<void(QVariantMap&)> change;
        bool usable;
    };
    // Each row spoils one thing. A text is accepted for delay, which may also be missing, but not
    // for show, which must be a number. For banners one text among the pictures is enough: a
    // numeric landscape passes beside a portrait text, while a lone numeric portrait fails.
    const QList<Case> cases{
        {"as given", [](QVariantMap&) {}, true},
        {"show 0", [](QVariantMap& d) { d.insert(QStringLiteral("show"), 0); }, false},
        {"repeat 0", [](QVariantMap& d) { d.insert(QStringLiteral("repeat"), 0); }, false},
        {"negative delay", [](QVariantMap& d) { d.insert(QStringLiteral("delay"), -1); }, false},
        {"negative interval", [](QVariantMap& d) { d.insert(QStringLiteral("interval"), -3); }, false},
        {"delay a text", [](QVariantMap& d) { d.insert(QStringLiteral("delay"), QStringLiteral("5")); }, true},
        {"banners without a text",
         [](QVariantMap& d) { d.insert(QStringLiteral("banners"), QVariantMap{{QStringLiteral("portrait"), 3}}); }, false},
        {"landscape a number, portrait a text",
         [](QVariantMap& d) {
             // insert replaces the whole banners map, so the good portrait has to be given again.
             d.insert(QStringLiteral("banners"), QVariantMap{{QStringLiteral("landscape"), 3},
                                                             {QStringLiteral("portrait"), QStringLiteral("https://a/p.png")}});
         },
         true},
        {"banners a list", [](QVariantMap& d) { d.insert(QStringLiteral("banners"), QVariantList{}); }, false},
        {"landing missing", [](QVariantMap& d) { d.remove(QStringLiteral("landing")); }, false},
        {"show a text", [](QVariantMap& d) { d.insert(QStringLiteral("show"), QStringLiteral("10")); }, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps one row's change out of the next.
        QVariantMap description = valid();
        c.change(description);
        EXPECT_EQ(parsed(description).has_value(), c.usable) << c.name;
    }
    // Answers that are no JSON object give an empty optional: nothing at all, a web page, a list
    // that is valid JSON, and bytes that are not UTF-8.
    EXPECT_FALSE(QXAdManagerImpl::descriptionOfAnswer(QByteArray()));
    EXPECT_FALSE(QXAdManagerImpl::descriptionOfAnswer("<html>"));
    EXPECT_FALSE(QXAdManagerImpl::descriptionOfAnswer("[1,2]"));
    EXPECT_FALSE(QXAdManagerImpl::descriptionOfAnswer("\xff\xfe{}"));
    QVariantMap large = valid();
    // The padding alone fills the limit with one byte for each character, so the other keys and
    // the quotes push the document over it.
    large.insert(QStringLiteral("padding"), QString(QXAdManagerImpl::kMaxDescriptionBytes, QLatin1Char('x')));
    EXPECT_FALSE(parsed(large)) << "over 64 KiB";
}

// The times and counts of a description are numbers a timer and a counter can use: a negative
// one, NaN or an infinity is refused as 0 is; a time too long for the clock stays (it lasts).
TEST(AdDescriptionTest, RefusesTimesAndCountsThatNoTimerOrCounterCanUse)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* key;
        double value;
        bool usable;
    };
    // show and repeat differ on fractions: 0.5 is a usable show but not a usable repeat. 1e19 is
    // more than a signed 64-bit integer holds (about 9.2e18) and is still accepted for all four
    // keys.
    const Case cases[] = {
        {"show", -1, false},      {"show", -0.5, false},    {"show", nan, false},       {"show", inf, false},
        {"show", -inf, false},    {"show", 1e19, true},     {"show", 0.5, true},        {"repeat", -1, false},
        {"repeat", 0.5, false},   {"repeat", nan, false},   {"repeat", inf, false},     {"repeat", 1e19, true},
        {"delay", nan, false},    {"delay", inf, false},    {"delay", 1e19, true},      {"interval", nan, false},
        {"interval", -inf, false}, {"interval", 1e19, true},
    };
    for (const Case& c : cases) {
        QVariantMap description = valid();
        description.insert(QString::fromLatin1(c.key), c.value);
        // The map is checked without the JSON step, which could not carry NaN or an infinity.
        EXPECT_EQ(QXAdManagerImpl::validateAdsJSON(description), c.usable) << c.key << " " << c.value;
    }
}

TEST(AdDescriptionTest, ParametersThatPrintAlikeShareTheirKey)
{
    // A QVariantMap sorts by key, so the order of writing makes no difference. What separates a
    // from b is the type of the width, a double 320.0 against an int 320, and the key must not
    // depend on it.
    const QVariantMap a{{QStringLiteral("portraitWidth"), 320.0}, {QStringLiteral("_adLocation"), QStringLiteral("chats")}};
    const QVariantMap b{{QStringLiteral("_adLocation"), QStringLiteral("chats")}, {QStringLiteral("portraitWidth"), 320}};
    const QVariantMap c{{QStringLiteral("_adLocation"), QStringLiteral("contacts")}, {QStringLiteral("portraitWidth"), 320}};
    EXPECT_EQ(QXAdManagerImpl::paramsHash(a), QXAdManagerImpl::paramsHash(b));
    // Only the location differs here. Equal keys would let the chat list and the contact list
    // share one description.
    EXPECT_NE(QXAdManagerImpl::paramsHash(a), QXAdManagerImpl::paramsHash(c));
}

TEST(AdTopUpLinkTest, OnlyTopUpLinksWithAUserNumberAreTaken)
{
    struct Case {
        const char* link;
        bool taken;
        qint64 uid;
        const char* message;
    };
    // The accepted rows show that the scheme's case, the order of the parameters and a path part
    // before topup do not matter. With two slashes topup becomes the host and not the path, and
    // without a slash the path is not /topup, so both are refused. The number must be digits
    // without a leading zero, and twelve digits are too many. In a refused row the uid and message
    // are never compared.
    const QList<Case> cases{
        {"qxadv:/topup?uid=123&message=Do%C5%82aduj%20konto", true, 123, "Doładuj konto"},
        {"QXADV:campaign/topup?message=hej&uid=9", true, 9, "hej"},
        {"qxadv://topup?uid=123&message=x", false, 0, ""},
        {"qxadv:topup?uid=123&message=x", false, 0, ""},
        {"qxadv:/topup?uid=abc&message=x", false, 0, ""},
        {"qxadv:/topup?uid=0123", false, 0, ""},
        {"qxadv:/topup?uid=123456789012", false, 0, ""},
        {"qxadv:/topup", false, 0, ""},
        {"qxadv:/other?uid=1", false, 0, ""},
        {"https://ads.example/topup?uid=1", false, 0, ""},
    };
    for (const Case& c : cases) {
        const auto link = QXAdManagerImpl::topUpLinkOfURL(QString::fromUtf8(c.link));
        // A wrong row ends the test here, so the rows after it are not tried.
        ASSERT_EQ(link.has_value(), c.taken) << c.link;
        if (link) {
            EXPECT_EQ(link->uid, c.uid) << c.link;
            EXPECT_EQ(link->message, QString::fromUtf8(c.message)) << c.link;
        }
    }
}

TEST_F(AdsTest, ATopUpLinkOpensTheChatWithTheMessageWaitingAndNothingElse)
{
    const auto manager = QXAdManagerImpl::defaultAdManager();
    // A refused link must also leave no trace, so chats is checked before the good link is handed
    // in.
    EXPECT_FALSE(manager->handleIfDOVOSchemaURL(QStringLiteral("qxadv://topup?uid=5&message=x")));
    EXPECT_TRUE(chats.isEmpty());
    EXPECT_TRUE(manager->handleIfDOVOSchemaURL(QStringLiteral("qxadv:/topup?uid=5&message=Do%C5%82aduj")));
    // The recorder adds " (sent)" when a message is to be sent at once. Its absence shows that the
    // text is only put in the chat for the user to send.
    EXPECT_EQ(chats, QStringList{QStringLiteral("5 Doładuj")});
    EXPECT_TRUE(landings.isEmpty());
    EXPECT_TRUE(outside.isEmpty());
}

TEST_F(AdsTest, TwoBannersWithTheSameParametersAskOnceAndTheQueryIsComplete)
{
    QVariantMap params = bannerParams();
    // The space and the ampersand need escaping; a bare & would end the value and start another
    // parameter.
    params.insert(QStringLiteral("campaign"), QStringLiteral("a b&c"));
    service.setDescription(peer::AdService::kChats, service.description(QStringLiteral("one"), 5, 10, 20, 3));
    QXAdViewImpl* first = makeBanner(QXAdView::kLocationTop, params);
    QXAdViewImpl* second = makeBanner(QXAdView::kLocationTop, params);
    // The test runs no event loop between the two calls, so the second banner asks before the
    // first one's answer can have been handled.
    first->continueDisplay();
    second->continueDisplay();
    ASSERT_TRUE(requestsReach(peer::AdService::kChats, 1));
    ASSERT_TRUE(qxtest::runUntil([&] { return !second->advertismentData().isEmpty(); }));
    EXPECT_EQ(first->advertismentData(), second->advertismentData());
    // requestsReach is content with one request or more. The exact count is taken only now, when
    // both banners have their data.
    ASSERT_EQ(service.queries(peer::AdService::kChats).size(), 1);
    const QUrlQuery query = service.queries(peer::AdService::kChats).front();
    EXPECT_EQ(query.queryItemValue(QStringLiteral("platform")), QStringLiteral("iOS"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("version")), kVersion);
    // The two widths of bannerParams(), 320.0 and 480.0, travel as sizex and sizey with six
    // decimals.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("sizex")), QStringLiteral("320.000000"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("sizey")), QStringLiteral("480.000000"));
    // The number is the one the fixture gives its profile; gender and age are 0 because the
    // fixture sets neither.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("qxid")), QStringLiteral("1000"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("gender")), QStringLiteral("0"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("age")), QStringLiteral("0"));
    // Read in encoded form, so that the escapes themselves are compared.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("campaign"), QUrl::FullyEncoded), QStringLiteral("a%20b%26c"));
    // These keys steer the client: the location picks the address, and the widths have already
    // gone out under other names.
    for (const char* never : {"_adLocation", "portraitWidth", "landscapeWidth"})
        EXPECT_FALSE(query.hasQueryItem(QString::fromLatin1(never))) << never;
    // The contact list's banner asks the contact-list address.
    makeBanner(QXAdView::kLocationBottom)->continueDisplay();
    EXPECT_TRUE(requestsReach(peer::AdService::kContacts, 1));
}

TEST_F(AdsTest, ShowingsCountDownAndTheDayEndsTheDescription)
{
    service.setDescription(peer::AdService::kChats, service.description(QStringLiteral("day"), 5, 10, 20, 2));
    const auto manager = QXAdManagerImpl::defaultAdManager();
    QVariantMap params = bannerParams();
    // No banner takes part in this test, so the location is added by hand.
    params.insert(QXAdManagerImpl::kLocationKey, QXAdManagerImpl::kChatsLocation);
    clock->setNow(QDateTime(QDate(2026, 3, 4), QTime(23, 50)));
    // The result is ignored because the answer comes in later, through the event loop. The calls
    // with false then look up what has arrived.
    manager->advertismentDataForParamsAndQXIdAndViewForceReload(params, 1000, nullptr, true);
    ASSERT_TRUE(qxtest::runUntil([&] { return !manager->advertismentDataForParamsAndQXIdAndViewForceReload(params, 1000, nullptr, false).isEmpty(); }));
    // The description allows two showings: the first report leaves one and the data stays, the
    // second leaves none and the data goes.
    manager->didDisplayAdWithParams(params);
    EXPECT_FALSE(manager->advertismentDataForParamsAndQXIdAndViewForceReload(params, 1000, nullptr, false).isEmpty());
    manager->didDisplayAdWithParams(params);
    EXPECT_TRUE(manager->advertismentDataForParamsAndQXIdAndViewForceReload(params, 1000, nullptr, false).isEmpty())
        << "the second showing of two drops it";

    // Asks again, so that the day rule is tried on a description with both showings left.
    manager->advertismentDataForParamsAndQXIdAndViewForceReload(params, 1000, nullptr, true);
    ASSERT_TRUE(qxtest::runUntil([&] { return !manager->advertismentDataForParamsAndQXIdAndViewForceReload(params, 1000, nullptr, false).isEmpty(); }));
    // 23:59 and 0:01 are two minutes apart with midnight between them, so it is the change of date
    // that ends the description.
    clock->setNow(QDateTime(QDate(2026, 3, 4), QTime(23, 59)));
    EXPECT_FALSE(manager->advertismentDataForParamsAndQXIdAndViewForceReload(params, 1000, nullptr, false).isEmpty());
    clock->setNow(QDateTime(QDate(2026, 3, 5), QTime(0, 1)));
    EXPECT_TRUE(manager->advertismentDataForParamsAndQXIdAndViewForceReload(params, 1000, nullptr, false).isEmpty())
        << "the first look-up after midnight drops it";
}

TEST_F(AdsTest, SignOutForgetsEverythingAndTheBannersComeBackAfterTheNextSignIn)
{
    service.setDescription(peer::AdService::kChats, service.description(QStringLiteral("out"), 5, 10, 20, 3));
    QXAdViewImpl* banner = makeBanner(QXAdView::kLocationTop);
    banner->continueDisplay();
    ASSERT_TRUE(picturesSettled(banner));
    const auto manager = QXAdManagerImpl::defaultAdManager();
    // Checked before the reset too; otherwise an invalid date afterwards would prove nothing.
    EXPECT_TRUE(manager->lastRequestDate().isValid());
    // The test does not touch the banner itself here, so the empty data and the stopped timer
    // below show that the manager's reset reaches banners on screen.
    manager->reset();
    EXPECT_FALSE(manager->lastRequestDate().isValid());
    EXPECT_TRUE(banner->advertismentData().isEmpty());
    EXPECT_TRUE(banner->isResetState());
    EXPECT_FALSE(banner->hasTimer());
    // The screen shown again after the next sign-in asks anew, and the new description's
    // pictures bring the banner in as they did the first time.
    banner->continueDisplay();
    EXPECT_TRUE(requestsReach(peer::AdService::kChats, 2));
    ASSERT_TRUE(picturesSettled(banner));
    // Settled pictures may also have failed, so the state is checked for itself.
    EXPECT_EQ(banner->portraitBanner().state(), QXAdViewImageHandler::Loaded);
    // The description was given a delay of 5 seconds; 5.1 is just past it.
    advance(5.1);
    EXPECT_TRUE(banner->isShowed()) << "slides in after the delay";
}

} // namespace
} // namespace ads_test
