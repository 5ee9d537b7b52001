#include "platform/foundation/Clock.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/TrustStore.h"
#include "platform/net/URLError.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace http_test {

QJsonObject describe(const QHttpServerRequest& request)
{
    QJsonObject headers;
    for (const auto& [name, value] : request.headers())
        headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
    static const QMap<QHttpServerRequest::Method, QString> methods = {
        {QHttpServerRequest::Method::Get, QStringLiteral("GET")},
        {QHttpServerRequest::Method::Post, QStringLiteral("POST")},
        {QHttpServerRequest::Method::Put, QStringLiteral("PUT")},
        {QHttpServerRequest::Method::Delete, QStringLiteral("DELETE")},
    };
    return QJsonObject{{QStringLiteral("method"), methods.value(request.method())},
                       {QStringLiteral("path"), request.url().path()},
                       {QStringLiteral("headers"), headers},
                       {QStringLiteral("body"), QString::fromUtf8(request.body())}};
}

// The HTTPS fixture's routes; lives on whichever thread makes it.
class WebServer {
public:
    explicit WebServer(const peer::TestCertificateAuthority& ca)
    {
        server_.route("/echo", [](const QHttpServerRequest& request) {
            const int status = request.query().queryItemValue(QStringLiteral("status")).toInt();
            QHttpServerResponse response(QJsonDocument(describe(request)).toJson(QJsonDocument::Compact),
                                         QHttpServerResponse::StatusCode(status ? status : 200));
            response.setHeader("X-Reply", "yes");
            return response;
        });
        server_.route("/redirect", [] {
            QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
            response.setHeader("Location", "/echo");
            return response;
        });
        server_.route("/redirect-insecure", [] {
            QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
            response.setHeader("Location", "http://localhost:1/echo");
            return response;
        });
        server_.route("/cookie/set", [] {
            QHttpServerResponse response(QByteArray("set"));
            response.addHeader("Set-Cookie", "session=abc; Path=/");
            response.addHeader("Set-Cookie", "keep=1; Max-Age=3600; Path=/");
            response.addHeader("Set-Cookie", "foreign=1; Domain=example.org; Path=/");
            return response;
        });
        server_.route("/big", [] { return QHttpServerResponse(QByteArray(1 << 20, 'b')); });
        server_.sslSetup(ca.serverConfiguration());
        port_ = server_.listen(QHostAddress::LocalHost, 0);
        EXPECT_NE(port_, 0);
    }

    QUrl url(const QString& pathAndQuery) const
    {
        return QUrl(QStringLiteral("https://localhost:%1%2").arg(port_).arg(pathAndQuery));
    }

private:
    QHttpServer server_;
    quint16 port_ = 0;
};

// Accepts connections and never answers.
class SilentServer {
public:
    SilentServer()
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort())); }

private:
    QTcpServer server_;
};

struct Recorder : net::HttpConnectionDelegate {
    QStringList events;
    std::optional<net::HttpResponse> response;
    QByteArray data;
    std::optional<fnd::Error> error;
    std::int64_t lastReceived = 0, lastExpected = 0, uploaded = 0, uploadTotal = 0;
    std::function<void(net::HttpConnection&)> onResponse;

    bool done() const { return events.contains(QStringLiteral("finish")) || events.contains(QStringLiteral("fail")); }

    void connectionDidReceiveResponse(net::HttpConnection& c, const net::HttpResponse& r) override
    {
        events << QStringLiteral("response");
        response = r;
        if (onResponse)
            onResponse(c);
    }
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override
    {
        if (events.isEmpty() || events.last() != QStringLiteral("data"))
            events << QStringLiteral("data");
        data += chunk;
    }
    void connectionDidReceiveBytesOfExpected(net::HttpConnection&, std::int64_t received, std::int64_t expected) override
    {
        lastReceived = received;
        lastExpected = expected;
    }
    void connectionDidSendBodyDataTotalBytesWrittenTotalBytesExpectedToWrite(
        net::HttpConnection&, std::int64_t written, std::int64_t total, std::int64_t expected) override
    {
        uploaded += written;
        EXPECT_EQ(uploaded, total);
        uploadTotal = expected;
    }
    void connectionDidFinishLoading(net::HttpConnection&) override { events << QStringLiteral("finish"); }
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error& e) override
    {
        events << QStringLiteral("fail");
        error = e;
    }
};

class HttpConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net::trust::setExtraCAFiles({ca().caFile()});
        net::CookieStore::setSharedHTTPCookieStorage(std::make_shared<net::CookieStore>());
    }
    void TearDown() override
    {
        net::trust::setExtraCAFiles({});
        net::CookieStore::setSharedHTTPCookieStorage(nullptr);
    }
    static const peer::TestCertificateAuthority& ca() { return peer::TestCertificateAuthority::shared(); }

    std::shared_ptr<Recorder> load(const net::HttpRequest& request)
    {
        auto rec = std::make_shared<Recorder>();
        connection_ = net::HttpConnection::connectionWithRequestDelegate(request, rec);
        EXPECT_TRUE(qxtest::runUntil([&] { return rec->done(); }));
        return rec;
    }

    static QJsonObject seenByServer(const Recorder& rec) { return QJsonDocument::fromJson(rec.data).object(); }

    std::shared_ptr<net::HttpConnection> connection_;
};

TEST_F(HttpConnectionTest, SendsRequestAndReportsAnswer)
{
    struct Case {
        const char* name;
        QString method;
        QString path;
        std::optional<QByteArray> body;
        int status;
        QString contentLength; // as the server saw it
    };
    const std::vector<Case> cases = {
        {"GET", QStringLiteral("GET"), QStringLiteral("/echo"), std::nullopt, 200, QString()},
        {"POST with body", QStringLiteral("POST"), QStringLiteral("/echo"), QByteArray("a=1&b=%26"), 200,
         QStringLiteral("9")},
        {"POST without body", QStringLiteral("POST"), QStringLiteral("/echo"), std::nullopt, 200,
         QStringLiteral("0")},
        {"PUT empty body", QStringLiteral("PUT"), QStringLiteral("/echo"), QByteArray(""), 200, QStringLiteral("0")},
        {"DELETE", QStringLiteral("DELETE"), QStringLiteral("/echo"), std::nullopt, 200, QString()},
        {"error status is an answer", QStringLiteral("GET"), QStringLiteral("/echo?status=404"), std::nullopt, 404,
         QString()},
        {"server error is an answer", QStringLiteral("GET"), QStringLiteral("/echo?status=500"), std::nullopt, 500,
         QString()},
        {"bad request is an answer", QStringLiteral("GET"), QStringLiteral("/echo?status=400"), std::nullopt, 400,
         QString()},
        {"redirect followed", QStringLiteral("GET"), QStringLiteral("/redirect"), std::nullopt, 200, QString()},
    };
    WebServer server(ca());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::HttpRequest request(server.url(c.path));
        request.setHTTPMethod(c.method);
        request.setHTTPBody(c.body);
        request.setValueForHTTPHeaderField(QStringLiteral("test-agent/1.0"), QStringLiteral("User-Agent"));
        request.setValueForHTTPHeaderField(QStringLiteral("*/*"), QStringLiteral("Accept"));
        auto rec = load(request);
        EXPECT_EQ(rec->events, (QStringList{QStringLiteral("response"), QStringLiteral("data"), QStringLiteral("finish")}));
        ASSERT_TRUE(rec->response.has_value());
        EXPECT_EQ(rec->response->statusCode(), c.status);
        EXPECT_EQ(rec->response->valueForHTTPHeaderField(QStringLiteral("x-reply")), QStringLiteral("yes"));
        EXPECT_EQ(rec->response->URL().path(), QStringLiteral("/echo"));
        const QJsonObject seen = seenByServer(*rec);
        EXPECT_EQ(seen[QStringLiteral("method")].toString(), c.method);
        EXPECT_EQ(seen[QStringLiteral("body")].toString().toUtf8(), c.body.value_or(QByteArray()));
        const QJsonObject headers = seen[QStringLiteral("headers")].toObject();
        EXPECT_EQ(headers[QStringLiteral("user-agent")].toString(), QStringLiteral("test-agent/1.0"));
        EXPECT_EQ(headers[QStringLiteral("accept")].toString(), QStringLiteral("*/*"));
        EXPECT_EQ(headers[QStringLiteral("content-length")].toString(), c.contentLength);
        EXPECT_EQ(rec->lastReceived, rec->data.size());
    }
}

TEST_F(HttpConnectionTest, CredentialedRedirectsStayOnTheOriginAndNeverDowngrade)
{
    WebServer server(ca());
    net::HttpRequest sameOrigin(server.url(QStringLiteral("/redirect")));
    sameOrigin.setValueForHTTPHeaderField(QStringLiteral("IMToken secret"), QStringLiteral("Authorization"));
    auto followed = load(sameOrigin);
    ASSERT_TRUE(followed->response.has_value());
    EXPECT_EQ(followed->response->statusCode(), 200);
    EXPECT_EQ(seenByServer(*followed)[QStringLiteral("headers")].toObject()[QStringLiteral("authorization")].toString(),
              QStringLiteral("IMToken secret"));

    net::HttpRequest downgrade(server.url(QStringLiteral("/redirect-insecure")));
    downgrade.setValueForHTTPHeaderField(QStringLiteral("IMToken secret"), QStringLiteral("Authorization"));
    auto refused = load(downgrade);
    EXPECT_EQ(refused->events, QStringList{QStringLiteral("fail")});
}

TEST_F(HttpConnectionTest, ReportsProgressBothWays)
{
    WebServer server(ca());
    net::HttpRequest upload(server.url(QStringLiteral("/echo")));
    upload.setHTTPMethod(QStringLiteral("POST"));
    upload.setHTTPBody(QByteArray(300000, 'u'));
    auto up = load(upload);
    EXPECT_EQ(up->uploaded, 300000);
    EXPECT_EQ(up->uploadTotal, 300000);

    auto down = load(net::HttpRequest(server.url(QStringLiteral("/big"))));
    EXPECT_EQ(down->data, QByteArray(1 << 20, 'b'));
    EXPECT_EQ(down->lastReceived, 1 << 20);
    EXPECT_EQ(down->lastExpected, 1 << 20);
}

TEST_F(HttpConnectionTest, CookiesAreKeptAndSentBack)
{
    WebServer server(ca());
    auto store = net::CookieStore::sharedHTTPCookieStorage();
    load(net::HttpRequest(server.url(QStringLiteral("/cookie/set"))));
    // The cookie for another domain is refused.
    EXPECT_EQ(store->cookiesForURL(server.url(QStringLiteral("/"))).size(), 2);
    EXPECT_EQ(store->cookies().size(), 2);

    struct Case {
        const char* name;
        bool handlesCookies;
        std::function<void()> before;
        QString cookieHeader;
    };
    const std::vector<Case> cases = {
        {"sent back", true, [] {}, QStringLiteral("session=abc; keep=1")},
        {"request opts out", false, [] {}, QString()},
        {"deleted for the URL", true, [&] { store->deleteCookiesForURL(server.url(QStringLiteral("/"))); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        net::HttpRequest request(server.url(QStringLiteral("/echo")));
        request.setHTTPShouldHandleCookies(c.handlesCookies);
        auto rec = load(request);
        QStringList sent = seenByServer(*rec)[QStringLiteral("headers")].toObject()[QStringLiteral("cookie")]
                               .toString()
                               .split(QStringLiteral("; "), Qt::SkipEmptyParts);
        QStringList expected = c.cookieHeader.split(QStringLiteral("; "), Qt::SkipEmptyParts);
        sent.sort();
        expected.sort();
        EXPECT_EQ(sent, expected);
    }
}

TEST_F(HttpConnectionTest, TimesOutOnTheClockWithoutProgress)
{
    fnd::ScopedManualClock clock;
    SilentServer silent;
    net::HttpRequest request(silent.url(), 5.0);
    auto rec = std::make_shared<Recorder>();
    auto connection = net::HttpConnection::connectionWithRequestDelegate(request, rec);
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(50)); // the request is out
    clock->advance(fnd::seconds(4.9));
    qxtest::drainEvents();
    EXPECT_TRUE(rec->events.isEmpty());
    EXPECT_TRUE(connection->isRunning());
    clock->advance(fnd::seconds(0.2));
    ASSERT_TRUE(qxtest::runUntil([&] { return rec->done(); }));
    EXPECT_EQ(rec->events, QStringList{QStringLiteral("fail")});
    ASSERT_TRUE(rec->error.has_value());
    EXPECT_EQ(rec->error->domain, net::URLErrorDomain);
    EXPECT_EQ(rec->error->code, net::URLErrorTimedOut);
    EXPECT_FALSE(connection->isRunning());
}

TEST_F(HttpConnectionTest, NothingIsReportedAfterCancel)
{
    WebServer server(ca());
    SilentServer silent;
    struct Case {
        const char* name;
        bool cancelInResponse; // else at once
        QUrl url;
    };
    const std::vector<Case> cases = {
        {"cancelled before an answer", false, silent.url()},
        {"cancelled on the response", true, server.url(QStringLiteral("/big"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = std::make_shared<Recorder>();
        if (c.cancelInResponse)
            rec->onResponse = [](net::HttpConnection& conn) { conn.cancel(); };
        auto connection = net::HttpConnection::connectionWithRequestDelegate(net::HttpRequest(c.url), rec);
        if (!c.cancelInResponse)
            connection->cancel();
        qxtest::runUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(rec->events, c.cancelInResponse ? QStringList{QStringLiteral("response")} : QStringList{});
        EXPECT_TRUE(rec->data.isEmpty());
        EXPECT_FALSE(connection->isRunning());
    }
}

TEST_F(HttpConnectionTest, UntrustedServerFails)
{
    WebServer server(peer::TestCertificateAuthority::untrusted());
    auto rec = load(net::HttpRequest(server.url(QStringLiteral("/echo"))));
    EXPECT_EQ(rec->events, QStringList{QStringLiteral("fail")});
    ASSERT_TRUE(rec->error.has_value());
    EXPECT_EQ(rec->error->code, net::URLErrorServerCertificateUntrusted);
}

// Runs a WebServer on its own thread, so the main thread may block on a load from it.
class ThreadedWebServer {
public:
    explicit ThreadedWebServer(const peer::TestCertificateAuthority& ca)
    {
        thread_.start();
        context_.moveToThread(&thread_);
        QMetaObject::invokeMethod(&context_, [&] { server_ = std::make_unique<WebServer>(ca); },
                                  Qt::BlockingQueuedConnection);
    }
    ~ThreadedWebServer()
    {
        QMetaObject::invokeMethod(&context_, [&] { server_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    QUrl url(const QString& path) const { return server_->url(path); }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<WebServer> server_;
};

TEST_F(HttpConnectionTest, SynchronousLoadOnMainThreadDoesNotDeadlock)
{
    ThreadedWebServer server(ca());
    struct Case {
        const char* name;
        QString path;
        int status;
    };
    for (const Case& c : std::vector<Case>{{"answer", QStringLiteral("/echo"), 200},
                                          {"error status", QStringLiteral("/echo?status=404"), 404},
                                          {"cookies kept", QStringLiteral("/cookie/set"), 200}}) {
        SCOPED_TRACE(c.name);
        const net::HttpLoadResult result = net::HttpConnection::sendSynchronousRequest(net::HttpRequest(server.url(c.path), 3.0));
        EXPECT_FALSE(result.error.has_value());
        EXPECT_EQ(result.statusCode(), c.status);
        EXPECT_FALSE(result.data.isEmpty());
    }
    EXPECT_EQ(net::CookieStore::sharedHTTPCookieStorage()->cookies().size(), 2);
}

TEST_F(HttpConnectionTest, SynchronousLoadIsBounded)
{
    SilentServer silent; // the kernel accepts even while the main thread waits
    const auto started = std::chrono::steady_clock::now();
    const net::HttpLoadResult result = net::HttpConnection::sendSynchronousRequest(net::HttpRequest(silent.url(), 0.3));
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, net::URLErrorTimedOut);
    EXPECT_FALSE(result.response.has_value());
    EXPECT_LT(waited, std::chrono::seconds(2));
}

TEST_F(HttpConnectionTest, SynchronousLoadFromWorkerThread)
{
    WebServer server(ca()); // on the main thread, which keeps running its loop
    net::HttpLoadResult result;
    std::atomic<bool> finished{false};
    std::thread caller([&] {
        result = net::HttpConnection::sendSynchronousRequest(net::HttpRequest(server.url(QStringLiteral("/echo")), 3.0));
        finished = true;
    });
    const bool done = qxtest::runUntil([&] { return finished.load(); });
    caller.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(result.statusCode(), 200);
}

} // namespace http_test
