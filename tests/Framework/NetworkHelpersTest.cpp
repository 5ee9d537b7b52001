// Network-state helpers, tagged connections, the master-id look-up and the version the
// requests carry.
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "Framework/QXFramework/QXNetworkUtils/QXNetworkUtils.h"
#include "Framework/QXFramework/QXReachabilityListener/QXReachabilityListener.h"
#include "Framework/QXFramework/QXURLConnection/QXURLConnectionWithTag.h"
#include "Framework/QXFramework/QXUtils/QXUtils.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualReachability.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace network_helpers_test {

using namespace std::chrono_literals;
using net::NetworkStatus;

// Puts a hand-driven reachability object in place of the real one, so the helper and the listener
// both read the status a test sets. The replacement goes through a static call and outlives the
// fixture object, so TearDown passes null; otherwise later tests would go on with this fixture's
// object.
class ReachabilityHelpers : public ::testing::Test {
protected:
    void SetUp() override { net::Reachability::setReachabilityForInternetConnection(manual); }
    void TearDown() override { net::Reachability::setReachabilityForInternetConnection(nullptr); }
    std::shared_ptr<net::ManualReachability> manual = std::make_shared<net::ManualReachability>();
};

TEST_F(ReachabilityHelpers, OnlyMobileDataCountsAsWWAN)
{
    // NotReachable is listed because the helper must look for mobile data itself: a check for "not
    // WiFi" would pass the first two rows and fail the third.
    const std::pair<NetworkStatus, bool> cases[] = {
        {NetworkStatus::ReachableViaWWAN, true},
        {NetworkStatus::ReachableViaWiFi, false},
        {NetworkStatus::NotReachable, false},
    };
    for (const auto& [status, wwan] : cases) {
        manual->setStatus(status);
        EXPECT_EQ(QXNetworkUtils::networkIsRechableUsingWWAN(), wwan) << int(status);
    }
}

TEST_F(ReachabilityHelpers, TheListenerReadsTheStateAtOnceAndAfterEveryChangeUntilItIsGone)
{
    // The status is set before the listener exists, so the value read below can't come from a
    // change notification. It has to be picked up during construction.
    manual->setStatus(NetworkStatus::ReachableViaWWAN);
    auto listener = std::make_unique<QXReachabilityListener>();
    EXPECT_EQ(listener->netReachability(), manual);
    EXPECT_EQ(listener->status(), NetworkStatus::ReachableViaWWAN) << "the current state is handled once";
    EXPECT_FALSE(listener->connectionRequired());

    manual->setStatus(NetworkStatus::NotReachable); // the listener started the notifier
    EXPECT_EQ(listener->status(), NetworkStatus::NotReachable);
    manual->setStatus(NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(listener->status(), NetworkStatus::ReachableViaWiFi);

    // The listener goes first while the fixture still holds the reachability object. If its
    // destructor left a registration behind, the next change would call into a destroyed object.
    listener.reset();
    manual->setStatus(NetworkStatus::ReachableViaWWAN); // nobody left to hear it; nothing breaks
    EXPECT_EQ(QXNetworkUtils::networkIsRechableUsingWWAN(), true);
}

// One delegate serving several tagged connections.
class TagRecorder : public net::HttpConnectionDelegate {
public:
    QStringList finished;
    QMap<QString, QByteArray> bodies;
    void connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk) override
    {
        // A body may arrive in several chunks, so each is appended. The first chunk for a tag
        // creates its empty entry through operator[], and the tag is all that keeps the bodies
        // apart.
        bodies[QXURLConnectionWithTag::tagOf(connection)] += chunk;
    }
    void connectionDidFinishLoading(net::HttpConnection& connection) override
    {
        finished << QXURLConnectionWithTag::tagOf(connection);
    }
};

TEST(TaggedConnections, OneDelegateTellsItsConnectionsApartByTheirTags)
{
    auto web = peer::WebServiceFixture::http();
    web->route(QStringLiteral("GET"), QStringLiteral("/a"), peer::WebReply::text(200, "first"));
    web->route(QStringLiteral("GET"), QStringLiteral("/b"), peer::WebReply::text(200, "second"));
    auto recorder = std::make_shared<TagRecorder>();
    // Both connections start before either is awaited, so their callbacks may interleave in the
    // shared recorder. The answer "first" must still end up under "avatar" and "second" under
    // "gift".
    const auto a = QXURLConnectionWithTag::connectionWithRequestDelegateTag(qxGetRequestWithURL(web->url("/a")), recorder,
                                                                            QStringLiteral("avatar"));
    const auto b = QXURLConnectionWithTag::connectionWithRequestDelegateTag(qxGetRequestWithURL(web->url("/b")), recorder,
                                                                            QStringLiteral("gift"));
    // Either connection may finish first, so only the number of finished ones is awaited. The
    // bodies are complete only after that, hence the assertion before they are read.
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->finished.size() == 2; }));
    EXPECT_EQ(recorder->bodies.value(QStringLiteral("avatar")), "first");
    EXPECT_EQ(recorder->bodies.value(QStringLiteral("gift")), "second");
    b->setTag(QStringLiteral("other"));
    EXPECT_EQ(b->tag(), QStringLiteral("other"));

    // Made through the general connection class, so it carries no tag. tagOf must cope with such a
    // connection and give a null string. The two earlier entries stay in the list, which is why
    // the wait is for a third.
    const auto plain = net::HttpConnection::connectionWithRequestDelegate(qxGetRequestWithURL(web->url("/a")), recorder);
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->finished.size() == 3; }));
    EXPECT_TRUE(recorder->finished.last().isNull()) << "an untagged connection has no tag";
}

// Points the look-up at a local web peer by writing its base address into the standard user
// defaults. The peer is a member, so it is already running when SetUp asks for its address. The
// defaults are shared by the whole process, so TearDown removes the key again.
class MasterId : public ::testing::Test {
protected:
    void SetUp() override { setBase(web->baseURL().toString() + QStringLiteral("/")); }
    void TearDown() override
    {
        fnd::UserDefaults::standardUserDefaults()->removeObjectForKey(QXUtils::kQXMasterIdServiceBaseKey);
    }
    static void setBase(const QString& base)
    {
        fnd::UserDefaults::standardUserDefaults()->setObjectForKey(base, QXUtils::kQXMasterIdServiceBaseKey);
    }
    // The blocking look-up on a worker, while this thread serves the peer.
    std::optional<QString> lookUp(const QString& alias)
    {
        // Only the flag is polled across threads, so only it is atomic. The result is written
        // before the flag is set and read after the join. The join must also come before the
        // return, because the worker holds references to these locals.
        std::atomic<bool> done{false};
        std::optional<QString> result;
        std::thread worker([&] {
            result = QXUtils::masterId(alias);
            done = true;
        });
        qxtest::runUntil([&] { return done.load(); }, 20s);
        worker.join();
        return result;
    }

    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::http();
};

TEST_F(MasterId, TakesTheTextBetweenTheFirstTagsOfASuccessfulAnswer)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        std::optional<QString> id;
    };
    // An empty pair of tags is a successful answer with an empty id, which differs from nullopt.
    // In the third row the search for the closing tag has to start after the opening one, giving
    // "9". The error page holds a well-formed pair, so only its status 404 rules it out.
    const Case cases[] = {
        {"plain", 200, "<r><masterID>123</masterID></r>", QStringLiteral("123")},
        {"first pair", 200, "<masterID>7</masterID><masterID>8</masterID>", QStringLiteral("7")},
        {"closing tag before the opening one", 200, "</masterID><masterID>9</masterID>", QStringLiteral("9")},
        {"empty", 200, "<masterID></masterID>", QStringLiteral("")},
        {"no closing tag", 200, "<masterID>123", std::nullopt},
        {"no opening tag", 200, "123</masterID>", std::nullopt},
        {"an error page", 404, "<masterID>123</masterID>", std::nullopt},
    };
    for (const Case& c : cases) {
        web->route(QStringLiteral("GET"), QStringLiteral("/masterID/ala@example.pl"), peer::WebReply::text(c.status, c.body));
        EXPECT_EQ(lookUp(QStringLiteral("ala@example.pl")), c.id) << c.name;
    }
}

TEST_F(MasterId, TheAliasStaysOnePathSegmentAndWithoutABaseNothingIsAsked)
{
    // The slash, question mark, equals sign and hash are all escaped, so "../x?y=1#z" becomes
    // "..%2Fx%3Fy%3D1%23z". The alias can't climb to another path or add a query. No route is set
    // here, so the look-up yields no id, but the peer still records the request.
    EXPECT_FALSE(lookUp(QStringLiteral("../x?y=1#z")));
    ASSERT_EQ(web->requests().size(), 1);
    EXPECT_EQ(web->requests().front().url.path(QUrl::FullyEncoded), QStringLiteral("/masterID/..%2Fx%3Fy%3D1%23z"));
    EXPECT_FALSE(web->requests().front().url.hasQuery());

    // An empty base, a scheme other than HTTP and a text that is no URL must each end without an
    // id. The request count below stays at the 1 left by the first look-up.
    for (const QString& base : {QString(), QStringLiteral("ftp://127.0.0.1/"), QStringLiteral("not a url")}) {
        setBase(base);
        EXPECT_FALSE(lookUp(QStringLiteral("ala"))) << qPrintable(base);
    }
    EXPECT_EQ(web->requests().size(), 1);
}

TEST(AppVersion, RequestsCarryTheVersionTheBuildWasMadeWith)
{
    // The version below must come from the build, so this first makes sure that the application
    // object doesn't supply one.
    ASSERT_TRUE(QCoreApplication::applicationVersion().isEmpty()) << "nothing in the tests sets one";
    // Two numbers, the first without a leading zero: "12.0" matches, while "0.9" and "1.2.3" do
    // not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]*\\.[0-9]+$")).match(qxBundleVersion()).hasMatch())
        << qPrintable(qxBundleVersion());
    EXPECT_EQ(qxAppVersionDotRevision(), qxAppVersionDotRevision(qxBundleVersion()));
    EXPECT_NE(qxAppVersionDotRevision(), QStringLiteral("0.0.0.0"));
    EXPECT_TRUE(qxUserAgent().startsWith(QStringLiteral("mqx") + qxAppVersionDotRevision() + QStringLiteral("/iOS")))
        << qPrintable(qxUserAgent());
}

} // namespace network_helpers_test
