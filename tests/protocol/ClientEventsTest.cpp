// How the session client reshapes or filters the connection's events before its observers
// hear them. The events are fed in as the connection would raise them.
#include "platform/net/CookieStore.h"
#include "tests/protocol/ClientTestSupport.h"

namespace client_test {

// Raises connection events by calling the client's network callbacks directly, then compares the
// strings that the recording delegate noted with an exact expected list. SetUp signs in as 12345
// but holds back the connection, so what the recorder hears comes from the test's own calls. That
// number matters in several tests, since statuses and texts are treated differently when they
// concern the signed-in account. The recorder's list accumulates, so tests that loop over cases
// clear it before each one.
class ClientEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Put in place before the client is created, so that the client finds this manual object
        // whenever it looks up the shared one.
        net::Reachability::setReachabilityForInternetConnection(reachability);
        // The sign-in now waits for reconnectWithDeviceTokenAndState, which these tests don't
        // call, so no attempt adds events of its own.
        context->startsAtOnce = false;
        client = QXClient::initWithContext(context);
        client->addDelegate(recorder);
        client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
            12345, std::nullopt, QStringLiteral("secret"), 2, 0, std::nullopt);
        // Drops whatever the sign-in itself reported, because the tests compare the whole list.
        recorder->events.clear();
    }
    void TearDown() override
    {
        // The client goes first, while the reachability object it was created with is still
        // installed.
        client.reset();
        net::Reachability::setReachabilityForInternetConnection(nullptr);
    }

    QXNetwork& network() { return *client->qxNetwork(); }
    void text(qint32 from, const QString& body)
    {
        client->networkDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
            network(), body, 1, 2, QString(), {}, from, QDateTime(), 3, false, false);
    }
    // Here the number is the recipient's, where text() takes the sender's.
    void forwarded(qint32 to, const QString& body)
    {
        client->networkDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
            network(), body, 1, 2, QString(), {}, to, QDateTime(), 3, false, false);
    }

    // Declared first, so the manual clock is set up before the other members and destroyed after
    // them.
    fnd::ScopedManualClock clock;
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    std::shared_ptr<FakeClientContext> context = std::make_shared<FakeClientContext>();
    std::shared_ptr<RecordingClientDelegate> recorder = std::make_shared<RecordingClientDelegate>();
    std::shared_ptr<QXClient> client;
};

TEST_F(ClientEvents, StatusWordsAreSplitAndRemapped)
{
    struct Case {
        quint32 word;
        QString expected; // "status <code> <flags>"
    };
    // The low byte is the status code and the next byte holds the flags. 0x4020 gives code 0x20,
    // remapped to 4, with flags 0x4000; 0x10019 gives 0x19, remapped to 2, and loses bit 16. Codes
    // without a remapping pass through, as 0x21 does, coming out as decimal 33.
    const Case cases[] = {
        {0x4020, "status 4 0x4000"},   // advertising "available with description"
        {0x10019, "status 2 0x0"},     // advertising "available"; bits above the flags dropped
        {0x0119, "status 2 0x100"},
        {0x0004, "status 4 0x0"},
        {0x0002, "status 2 0x0"},
        {0x8003, "status 3 0x8000"},
        {0x0021, "status 33 0x0"},
        {0xFFFFFF01, "status 1 0xff00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        recorder->events.clear();
        // 777 is not the signed-in number, so no ownStatus event follows.
        client->networkDidReceiveStatusChangeWithDescriptionAndCapabilitiesForQXNumber(network(), c.word,
                                                                                       QStringLiteral("d"), 0x40000, 777);
        EXPECT_EQ(recorder->events, QStringList({c.expected + " d 262144 777"}));
    }
}

TEST_F(ClientEvents, TheOwnStatusFollowsItsRecordWithoutFlags)
{
    client->networkDidReceiveStatusChangeWithDescriptionAndCapabilitiesForQXNumber(network(), 0x4020,
                                                                                   QStringLiteral("tu"), 7, 12345);
    // Both events carry the remapped code 4, but only the contact's record keeps the flags 0x4000.
    EXPECT_EQ(recorder->events, QStringList({"status 4 0x4000 tu 7 12345", "ownStatus 4 0x0 tu 7"}));
}

TEST_F(ClientEvents, TextsFromAndToTheOwnNumberAreDropped)
{
    text(12345, "from me");
    text(54321, "hello");
    forwarded(12345, "to me");
    forwarded(54321, "to you");
    // The lists are exact, so this also shows that the two dropped texts leave no other event
    // behind.
    EXPECT_EQ(recorder->events, QStringList({"message hello from 54321", "forwarded to you to 54321"}));
}

TEST_F(ClientEvents, TheContactListAnswerIsPassedOnOncePerNotification)
{
    client->networkDidReceiveContactListNotification(network());
    client->networkDidReceiveContactListNotification(network());
    EXPECT_EQ(recorder->countOf("contactList"), 1);
    // A new sign-in waits for a new answer.
    client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
        12345, std::nullopt, QStringLiteral("secret"), 2, 0, std::nullopt);
    // The recorder was not cleared, so the count goes from 1 to 2.
    client->networkDidReceiveContactListNotification(network());
    EXPECT_EQ(recorder->countOf("contactList"), 2);
}

TEST_F(ClientEvents, OtherInstancesAreKept)
{
    const QVariantList instances = {QVariantMap{{"id", "a"}}, QVariantMap{{"id", "b"}}};
    client->networkDidReceiveOtherInstances(network(), instances);
    EXPECT_EQ(recorder->events, QStringList({"otherInstances 2"}));
    // Must be an ASSERT, as the next line dereferences the optional.
    ASSERT_TRUE(client->otherInstances());
    EXPECT_EQ(*client->otherInstances(), instances);
}

TEST_F(ClientEvents, GenericServerEvents)
{
    struct Case {
        const char* name;
        QByteArray data;
        // A null type marks the old format, where the type is read from the JSON inside the text.
        QString type;
        QStringList notifications;
    };
    // An array yields one notification per element, an object yields one, and unreadable content
    // still yields one with "none". In the old format the whole text is tried as JSON only if an
    // app_event element was found: the "w" case falls back from "x" to the full object, while
    // {"type":"t"} without an element gives none. Keys come out sorted, hence "n" before "type".
    const Case cases[] = {
        {"typed array: one per element", R"([{"a":1},{"b":2}])", "edisc/x",
         {R"(notification {"a":1} [edisc/x] new)", R"(notification {"b":2} [edisc/x] new)"}},
        {"typed object", R"({"x":true})", "notifications/new", {R"(notification {"x":true} [notifications/new] new)"}},
        {"typed, not JSON", "<app_event>{}</app_event>", "t", {"notification none [t] new"}},
        {"old format in CDATA", R"(<x><app_event><![CDATA[{"type":"invitations/list","n":1}]]></app_event></x>)",
         QString(), {R"(notification {"n":1,"type":"invitations/list"} [invitations/list] old)"}},
        {"old format without CDATA", R"(<app_event>{"type":7}</app_event>)", QString(),
         {R"(notification {"type":7} [7] old)"}},
        {"old format array, no type", R"(<app_event>[1,2]</app_event>)", QString(),
         {"notification 1 [null] old", "notification 2 [null] old"}},
        {"old format, no element", R"({"type":"t"})", QString(), {"notification none [null] old"}},
        {"closing tag before the opening one", R"(</app_event><app_event>{"type":"t"})", QString(),
         {"notification none [null] old"}},
        {"short CDATA content", "<app_event><![CDATA[]]></app_event>", QString(), {"notification none [null] old"}},
        {"whole text when the element holds no JSON", R"({"type":"w","s":"<app_event>x</app_event>"})", QString(),
         {R"(notification {"s":"<app_event>x</app_event>","type":"w"} [w] old)"}},
        {"not UTF-8", "<app_event>{\"type\":\"\xff\"}</app_event>", QString(), {"notification none [null] old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->events.clear();
        client->networkDidReceiveGenericEventDataWithType(network(), c.data, c.type);
        ASSERT_FALSE(recorder->events.isEmpty());
        // The raw event is heard before the notifications made from it; only its prefix is
        // checked.
        EXPECT_TRUE(recorder->events[0].startsWith("event ")) << recorder->events[0].toStdString();
        EXPECT_EQ(recorder->events.mid(1), c.notifications);
    }
}

TEST_F(ClientEvents, ReachabilityIsReportedAsItsStatus)
{
    reachability->setStatus(net::NetworkStatus::ReachableViaWWAN);
    reachability->setStatus(net::NetworkStatus::NotReachable);
    reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
    // The held sign-in also means that the network's return adds no attempt event here.
    EXPECT_EQ(recorder->events, QStringList({"reachability 2", "reachability 0", "reachability 1"}));
}

TEST_F(ClientEvents, EndingTheSessionDeletesTheOutletsCookies)
{
    const auto cookies = std::make_shared<net::CookieStore>();
    net::CookieStore::setSharedHTTPCookieStorage(cookies);
    context->outlet = QStringLiteral("https://outlet.qx.test/login?t=%imtoken%&u=%url%");
    context->accessToken = QStringLiteral("tok");
    // The outlet template filled in with the access token and an empty %url%.
    const QUrl outlet(QStringLiteral("https://outlet.qx.test/login?t=tok&u="));
    const QUrl other(QStringLiteral("https://other.qx.test/"));
    // The second round disconnects a client that has already logged out, so the cookies must go
    // even without a live session.
    for (const auto& end : {std::function<void()>([&] { client->logout(); }),
                            std::function<void()>([&] { client->disconnect(); })}) {
        cookies->setCookiesForURL({QNetworkCookie("session", "s")}, outlet);
        cookies->setCookiesForURL({QNetworkCookie("keep", "k")}, other);
        end();
        EXPECT_TRUE(cookies->cookiesForURL(outlet).isEmpty());
        // Only the outlet's cookies go. In the second round "keep" is set again under the same
        // name, so the count stays 1.
        EXPECT_EQ(cookies->cookiesForURL(other).size(), 1);
    }
    // The shared store outlasts the test, so it is taken out for the tests that follow.
    net::CookieStore::setSharedHTTPCookieStorage(nullptr);
}

} // namespace client_test
