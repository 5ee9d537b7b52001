/*
 * Runs a QXURLConnection against a local peer and checks both the requests that arrive there and
 * the reports its delegate gets, then checks the request builders without any network. The
 * recorder turns each report into a line with its tag, so a test compares one list to see which
 * callbacks came and in what order. Asynchronous loads need the test thread's event loop to run.
 * Blocking loads go to a worker thread instead, because the test thread has to keep serving the
 * peer.
 */
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "Framework/QXFramework/QXURLConnection/QXURLConnection.h"
#include "platform/foundation/Clock.h"
#include "platform/net/TrustStore.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace urlconnection_test {

using namespace std::chrono_literals;

// Tells three outcomes apart: an answer with its status code, a failure with or without an error
// object, and a connection that failed. Tests clear only the events between steps, so data and
// error keep their last values.
struct Recorder : QXURLConnectionDelegate {
    QStringList events;
    QByteArray data;
    std::optional<fnd::Error> error;

    void qxConnectionWithTagDidReceiveResponseCodeAndData(QXURLConnection&, qint32 tag, qint32 code,
                                                          const QByteArray& d) override
    {
        events << QStringLiteral("response %1 %2").arg(tag).arg(code);
        data = d;
    }
    void qxConnectionWithTagDidFailWithError(QXURLConnection&, qint32 tag, const std::optional<fnd::Error>& e) override
    {
        events << QStringLiteral("fail %1 %2").arg(tag).arg(e ? QStringLiteral("error") : QStringLiteral("none"));
        error = e;
    }
    void qxConnectionDidConnectionFailedWithTag(QXURLConnection&, qint32 tag) override
    {
        events << QStringLiteral("connectionFailed %1").arg(tag);
    }
};

class QXURLConnectionTest : public ::testing::Test {
protected:
    // Adds the test authority's certificate file for the length of one test, so that certificates
    // it issued can pass verification.
    void SetUp() override { net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()}); }
    void TearDown() override
    {
        // Events are drained while the server, the recorder and the connection still exist and
        // before the certificate setting is taken back, so queued work doesn't run into the next
        // test.
        qxtest::drainEvents();
        net::trust::setExtraCAFiles({});
    }

    QUrl url(const QString& path = QStringLiteral("/x")) const { return QUrl(server.baseURL() + path); }

    // A blocking load on a worker, while this thread serves the peer.
    bool runSync(const std::function<bool()>& load)
    {
        // The worker sets the plain result before the atomic flag, and it is read only after the
        // join. By then the load has returned, so the caller can also read the recorder without
        // racing the worker.
        std::atomic<bool> done{false};
        bool result = false;
        std::thread worker([&] {
            result = load();
            done = true;
        });
        qxtest::runUntil([&] { return done.load(); }, 20s);
        worker.join();
        return result;
    }

    peer::LoadBalancer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // Built from the recorder, which therefore has to be declared first. The text "agent/1" is
    // what the peer must see as the User-Agent header.
    std::shared_ptr<QXURLConnection> connection =
        std::make_shared<QXURLConnection>(recorder, QStringLiteral("agent/1"));
};

TEST_F(QXURLConnectionTest, AsyncGetReportsAnyStatusWithItsBody)
{
    // An asynchronous load passes on any status as a response, even 500. A blocking load treats an
    // error status as a failure, as the 404 in the later test shows.
    server.setReply(500, "broken");
    connection->sendAsyncRequestByGETWithURLAndTag(url(), 7);
    ASSERT_TRUE(qxtest::runUntil([&] { return !recorder->events.isEmpty(); }));
    EXPECT_EQ(recorder->events, QStringList({"response 7 500"}));
    EXPECT_EQ(recorder->data, "broken");
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Host"), QStringLiteral("localhost:%1").arg(server.port()).toUtf8());
    EXPECT_EQ(request.header("Accept"), "*/*");
    EXPECT_EQ(request.header("User-Agent"), "agent/1");
    EXPECT_EQ(request.header("Pragma"), "no-cache");
}

TEST_F(QXURLConnectionTest, AsyncPostCarriesTheFormBody)
{
    server.setReply(200, "ok");
    // The second pass has no body at all, yet the request must still carry the form content type
    // and a Content-Length of 0.
    for (const std::optional<QString>& body : {std::optional<QString>(QStringLiteral("a=1&b=%C5%BC")),
                                               std::optional<QString>()}) {
        recorder->events.clear();
        connection->sendAsyncRequestByPOSTWithURLAndTagAndData(url(), 2, body);
        ASSERT_TRUE(qxtest::runUntil([&] { return !recorder->events.isEmpty(); }));
        EXPECT_EQ(recorder->events, QStringList({"response 2 200"}));
        // The peer keeps the requests of both passes, so the current one is the last.
        const auto& request = server.requests().last();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        // size() counts UTF-16 units, not bytes. The two agree here because the body is
        // percent-encoded ASCII: "a=1&b=%C5%BC" is 12 of either.
        EXPECT_EQ(request.header("Content-Length"), QByteArray::number(body.value_or(QString()).size()));
        EXPECT_EQ(request.body, body.value_or(QString()).toUtf8());
    }
}

TEST_F(QXURLConnectionTest, AsyncFailuresAndCancel)
{
    server.setDropsConnections(true);
    connection->sendAsyncRequestByGETWithURLAndTag(url(), 4);
    ASSERT_TRUE(qxtest::runUntil([&] { return !recorder->events.isEmpty(); }));
    EXPECT_EQ(recorder->events, QStringList({"fail 4 error"}));

    recorder->events.clear();
    // There is no wait after this call: a URL that can't be loaded is reported before the call
    // returns, and through a different callback than the dropped connection above.
    connection->sendAsyncRequestByGETWithURLAndTag(QUrl(QStringLiteral("nonsense://")), 5);
    EXPECT_EQ(recorder->events, QStringList({"connectionFailed 5"}));

    recorder->events.clear();
    server.setDropsConnections(false);
    server.setReply(200, "late");
    connection->sendAsyncRequestByGETWithURLAndTag(url(), 6);
    connection->cancel();
    // The condition is never true, so the loop runs for the full 300 ms. Without this wait the
    // empty list would prove little, as "response 6 200" could still be on its way.
    qxtest::runUntil([] { return false; }, 300ms); // time for a late answer to show up

    EXPECT_TRUE(recorder->events.isEmpty());
}

TEST_F(QXURLConnectionTest, SyncLoadsReportOnlySuccessAsAnswer)
{
    server.setReply(200, "body");
    EXPECT_TRUE(runSync([&] { return connection->sendSyncRequestByGETWithURLAndTag(url(), 7); }));
    EXPECT_EQ(recorder->events, QStringList({"response 7 200"}));
    EXPECT_EQ(recorder->data, "body");
    // The response is handed over through the delegate and is no longer held by the connection
    // once the load has returned.
    EXPECT_FALSE(connection->httpResponse());

    recorder->events.clear();
    server.setReply(404, "missing");
    // The exchange itself worked, so there is no error object to pass on: the 404 gives "fail 7
    // none" and the call returns false.
    EXPECT_FALSE(runSync([&] { return connection->sendSyncRequestByGETWithURLAndTag(url(), 7); }));
    EXPECT_EQ(recorder->events, QStringList({"fail 7 none"}));

    recorder->events.clear();
    server.setDropsConnections(true);
    // A dropped connection is reported as connectionFailed here, while the asynchronous load
    // reports the same event as a failure with an error.
    EXPECT_FALSE(runSync([&] { return connection->sendSyncRequestByPOSTWithURLAndTagAndData(url(), 8, QStringLiteral("x")); }));
    EXPECT_EQ(recorder->events, QStringList({"connectionFailed 8"}));
}

TEST(RequestBuilders, HeadersOfEachBuilder)
{
    const QUrl url(QStringLiteral("https://api.qx.pl/x"));
    const QByteArray body = "{\"a\":1}";
    struct Case {
        const char* name;
        net::HttpRequest request;
        const char* method;
        const char* contentType;
        const char* accept;
        const char* contentLength;
    };
    // An empty string stands for a header that isn't set. For the content length it also means no
    // body, whereas "0" means a body that is present but empty. The sample body {"a":1} is 7 bytes
    // long.
    const Case cases[] = {
        {"get", qxGetRequestWithURL(url), "GET", "", "", ""},
        {"post", qxPostRequestWithURL(url), "POST", "application/x-www-form-urlencoded", "", ""},
        {"post body", qxPostRequestWithURLBody(url, body), "POST", "application/x-www-form-urlencoded", "", "7"},
        {"post empty body", qxPostRequestWithURLBody(url, QByteArray()), "POST", "application/x-www-form-urlencoded", "", "0"},
        {"put", qxPutRequestWithURLBody(url, body), "PUT", "application/x-www-form-urlencoded", "", "7"},
        {"delete", qxDeleteRequestWithURL(url), "DELETE", "", "", ""},
        {"json get", qxJSONGetRequestWithURL(url), "GET", "application/json", "application/json", ""},
        {"json post", qxJSONPostRequestWithURL(url), "POST", "application/json", "application/json", ""},
        {"json post body", qxJSONPostRequestWithURLBody(url, body), "POST", "application/json", "application/json", "7"},
        {"json put", qxJSONPutRequestWithURLBody(url, body), "PUT", "application/json", "application/json", "7"},
        {"json delete", qxJSONDeleteRequestWithURL(url), "DELETE", "application/json", "application/json", ""},
        {"json delete body", qxJSONDeleteRequestWithURLBody(url, body), "DELETE", "application/json",
         "application/json", "7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.request.HTTPMethod(), QLatin1String(c.method)) << c.name;
        EXPECT_EQ(c.request.valueForHTTPHeaderField(QStringLiteral("Content-Type")), QLatin1String(c.contentType)) << c.name;
        EXPECT_EQ(c.request.valueForHTTPHeaderField(QStringLiteral("Accept")), QLatin1String(c.accept)) << c.name;
        EXPECT_EQ(c.request.valueForHTTPHeaderField(QStringLiteral("Content-Length")), QLatin1String(c.contentLength)) << c.name;
        // Looks at the first character of the expected length: "7" and "0" both call for a body,
        // and only the empty string calls for none.
        EXPECT_EQ(c.request.HTTPBody().has_value(), *c.contentLength != '\0') << c.name;
        EXPECT_EQ(c.request.valueForHTTPHeaderField(QStringLiteral("User-Agent")), qxUserAgent()) << c.name;
    }
}

TEST(RequestBuilders, DebugDescription)
{
    const QUrl url(QStringLiteral("https://api.qx.pl/x"));
    net::HttpRequest request = qxPostRequestWithURLBody(url, "a=ż");
    // The value comes first and the header name second. The cookie is set only to check that its
    // value is left out of the description.
    request.setValueForHTTPHeaderField(QStringLiteral("sid=secret"), QStringLiteral("Cookie"));
    const QString text = debugDescription(request);
    EXPECT_TRUE(text.startsWith(QStringLiteral("\n\tREQUEST = https://api.qx.pl/x\n\tREQUEST METHOD = POST\n\tREQUEST HEADERS = ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n\tREQUEST BODY = a=ż\n\tTIMEOUT = 60.000000\n\t")));
    EXPECT_FALSE(text.contains(QStringLiteral("secret")));

    // These bytes aren't valid UTF-8, so the description gives their length instead of text. The
    // explicit size of 3 keeps the final zero byte, which would otherwise end the string after
    // two.
    EXPECT_TRUE(debugDescription(qxPostRequestWithURLBody(url, QByteArray("\xff\xfe\x00", 3)))
                    .contains(QStringLiteral("REQUEST BODY = <binary:len=3>")));
    // A request without a body has no body line at all, not an empty one.
    EXPECT_FALSE(debugDescription(qxGetRequestWithURL(url)).contains(QStringLiteral("REQUEST BODY")));
}

} // namespace urlconnection_test
