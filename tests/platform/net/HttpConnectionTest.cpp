/*
 * Exercises net::HttpConnection over real sockets through its three ways of loading: reporting to
 * a delegate, blocking the caller, and blocking while an observer hears the progress. A case
 * points a request at a local server, waits for the load to end, and compares the events, errors
 * and data heard with what the server saw. The in-process servers need a running event loop, so a
 * blocking load from them is made on a worker thread, or the server is given a thread of its own.
 * The fixtures set the extra CA files and the shared cookie store before each test and reset both
 * afterwards.
 */
#include "platform/foundation/Clock.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/SynchronousLoadCancel.h"
#include "platform/net/SynchronousLoadObserver.h"
#include "platform/net/TrustStore.h"
#include "platform/net/URLError.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/Gzip.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtGlobal>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QSet>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

namespace http_test {

// Turns the request into the JSON that the /echo route sends back, which seenByServer() parses
// again on the test side. The body goes through UTF-8, so this suits text bodies; bytes that are
// not valid UTF-8 would not come back unchanged.
QJsonObject describe(const QHttpServerRequest& request)
{
    QJsonObject headers;
    // Names are lowercased so that the tests can look up "content-length" however the client
    // spelled it. insert() replaces an existing key, so of a header sent twice only the last value
    // is kept.
    for (const auto& [name, value] : request.headers())
        headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
    // A method that is not listed here comes out as an empty string, since value() returns a
    // default for an unknown key. A test that echoes another method has to add it first.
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
    // Routes and TLS are set up before listening, so the first connection already finds everything
    // in place. The handlers run on the thread that constructs the object, which therefore has to
    // keep its event loop turning while a load is under way.
    explicit WebServer(const peer::TestCertificateAuthority& ca)
    {
        server_.route("/echo", [](const QHttpServerRequest& request) {
            // A missing or unreadable status gives 0 from toInt(), which the next statement turns
            // into 200. So "/echo" answers 200 and "/echo?status=404" answers 404, both with the
            // same JSON body and the X-Reply header.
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
            // addHeader() is needed for the repeated name, because setHeader() would leave only
            // the last cookie. The third cookie names a domain that localhost does not belong to,
            // so the tests expect two of the three in the store.
            response.addHeader("Set-Cookie", "session=abc; Path=/");
            response.addHeader("Set-Cookie", "keep=1; Max-Age=3600; Path=/");
            response.addHeader("Set-Cookie", "foreign=1; Domain=example.org; Path=/");
            return response;
        });
        // 1 << 20 is 1048576 bytes, enough for the body to arrive in several pieces, which the
        // tests that stop or cancel part way through depend on.
        server_.route("/big", [] { return QHttpServerResponse(QByteArray(1 << 20, 'b')); });
        server_.sslSetup(ca.serverConfiguration());
        // Port 0 lets the system pick a free port, so several servers can run side by side. The
        // number is kept for url(), and 0 here means that listening failed.
        port_ = server_.listen(QHostAddress::LocalHost, 0);
        EXPECT_NE(port_, 0);
    }

    // The argument must begin with a slash, as it is put straight after the port. It is filled in
    // last, so a percent escape inside it is not mistaken for a place marker by a later arg().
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
    // Reads and counts whatever arrives but writes nothing, so a load from here can end only by
    // time-out or cancel. Tests wait for received() to rise above 0 to know that a request is
    // really on its way before they act on it.
    SilentServer()
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { received_ += s->readAll().size(); });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort())); }
    // Bytes of requests that reached it.
    qint64 received() const { return received_; }

private:
    QTcpServer server_;
    qint64 received_ = 0;
};

// Delegate that writes down what one load tells, in the order it is told. Tests compare the whole
// events list, so an extra, missing or misplaced callback fails them, not just a wrong final
// state. Use a fresh one for each load, since nothing here is ever cleared.
struct Recorder : net::HttpConnectionDelegate {
    QStringList events;
    std::optional<net::HttpResponse> response;
    QByteArray data;
    std::optional<fnd::Error> error;
    std::int64_t lastReceived = 0, lastExpected = 0, uploaded = 0, uploadTotal = 0;
    // Runs inside the response callback, after the event and the response have been recorded. That
    // lets a test cancel the connection from within its own callback and still find "response" in
    // the list.
    std::function<void(net::HttpConnection&)> onResponse;

    // Either ending counts. A cancelled load reports neither, so waiting for done() after a cancel
    // would only run into the wait's limit; the cancel tests look at the events directly instead.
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
        // Chunks in a row are noted as one entry, because how the network cuts a body is not
        // predictable. A body arriving in three chunks still gives response, data, finish, while
        // data after any other event would add a second entry and show up.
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
        // The first number is the size of the latest step and the second the running total, so the
        // steps summed here must match it at every call. Steps of 100000 and 200000, for example,
        // have to come with totals of 100000 and 300000.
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

// What an observed synchronous load told, and where; it stops where told to.
struct LoadWatcher : net::SynchronousLoadObserver {
    // The return value of each observer method decides whether the load goes on, and false stops
    // it. The head is stored before answering, so a stopped load still shows what it was told.
    bool loadDidReceiveResponse(const net::HttpResponse& head) override
    {
        heads.append(head);
        threads.insert(QThread::currentThread());
        return !stopOnHead;
    }
    bool loadDidReceiveData(const QByteArray& chunk, std::int64_t received, std::int64_t expected) override
    {
        data += chunk;
        ++pieces;
        lastReceived = received;
        lastExpected = expected;
        threads.insert(QThread::currentThread());
        // The piece has already been counted, so stopAtPiece = 1 refuses on the very first one: 1
        // < 1 is false. The default of 1 << 30 is far beyond what these bodies can reach, which
        // means no stop.
        return pieces < stopAtPiece;
    }
    bool loadDidSendBodyData(std::int64_t written, std::int64_t total) override
    {
        // Assigned and not added up, unlike in Recorder: the observer is given only the running
        // total. sends counts the calls, so that a test can tell that none followed a stop.
        uploaded = written;
        uploadTotal = total;
        ++sends;
        threads.insert(QThread::currentThread());
        return sends < stopAtSend;
    }

    bool stopOnHead = false;
    int stopAtPiece = 1 << 30;
    int stopAtSend = 1 << 30;
    QList<net::HttpResponse> heads;
    QByteArray data;
    int pieces = 0;
    int sends = 0;
    std::int64_t lastReceived = 0;
    std::int64_t lastExpected = 0;
    std::int64_t uploaded = 0;
    std::int64_t uploadTotal = 0;
    // Collects the thread of every callback. loadObserved() compares the set with the one thread
    // that made the call, so a single callback from elsewhere makes the sets differ.
    QSet<QThread*> threads;
};

// Common ground for the tests: trust in the test CA, an empty cookie store, and one helper for
// each way of loading. The servers are made by the tests themselves, on the thread that then runs
// the loop inside these helpers.
class HttpConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net::trust::setExtraCAFiles({ca().caFile()});
        // A new store for each test keeps cookies set in one from being sent in another. It has to
        // be in place before the first load, and tests reach it again through
        // sharedHTTPCookieStorage().
        net::CookieStore::setSharedHTTPCookieStorage(std::make_shared<net::CookieStore>());
    }
    void TearDown() override
    {
        // Both settings are shared beyond this fixture, so they are put back to having no extra CA
        // and no store of the tests. Without this, later tests in the same program would go on
        // trusting the test CA.
        net::trust::setExtraCAFiles({});
        net::CookieStore::setSharedHTTPCookieStorage(nullptr);
    }
    static const peer::TestCertificateAuthority& ca() { return peer::TestCertificateAuthority::shared(); }

    // Starts a delegate load and runs the event loop until it has finished or failed. A wait that
    // runs out marks the test as failed but still returns the recorder, so callers check what they
    // need before reading an optional. It does not suit a load that gets cancelled, which never
    // becomes done().
    std::shared_ptr<Recorder> load(const net::HttpRequest& request)
    {
        auto rec = std::make_shared<Recorder>();
        // Held in the member so that the connection outlives this call; the next load() replaces
        // it.
        connection_ = net::HttpConnection::connectionWithRequestDelegate(request, rec);
        EXPECT_TRUE(qxtest::runUntil([&] { return rec->done(); }));
        return rec;
    }

    // The blocking load, made from a worker while the servers run on this thread.
    // Both loads end on their answer; their time-out only keeps a broken test from hanging, and
    // stays well above what a handshake takes on a slow, loaded (sanitizer) build.
    static constexpr double kLoadTimeout = 30.0;
    // Twice the load's own time-out, so a load that hangs gives up by itself at 30 seconds, well
    // before this wait does, and the test sees its error instead of an unfinished call.
    static constexpr std::chrono::seconds kLoadWait{60};

    // The call blocks its thread, and the server's answers need this thread's event loop, so the
    // call goes to a worker while runUntil() keeps the loop turning here. Made directly on this
    // thread, it would wait for an answer that nobody is free to send.
    static net::HttpLoadResult loadSynchronously(net::HttpRequest request)
    {
        request.setTimeoutInterval(kLoadTimeout);
        net::HttpLoadResult result;
        std::atomic<bool> finished{false};
        std::thread caller([&] {
            result = net::HttpConnection::sendSynchronousRequest(request);
            finished = true;
        });
        const bool done = qxtest::runUntil([&] { return finished.load(); }, kLoadWait);
        // Joined whether or not the wait succeeded: the worker writes into locals of this
        // function, and destroying a std::thread that is still joinable ends the program. After
        // the join, result can be read without any further locking.
        caller.join();
        EXPECT_TRUE(done);
        return result;
    }

    // The observed load, from a worker while the servers run on this thread. `watcher` heard it
    // all on that worker.
    static net::HttpLoadResult loadObserved(net::HttpRequest request, LoadWatcher& watcher)
    {
        request.setTimeoutInterval(kLoadTimeout);
        net::HttpLoadResult result;
        std::atomic<bool> finished{false};
        // Written by the worker and read only after the join. The thread is gone by then, so the
        // pointer serves for comparison alone and must not be followed.
        QThread* calling = nullptr;
        std::thread caller([&] {
            calling = QThread::currentThread();
            result = net::HttpConnection::sendObservedSynchronousRequest(request, watcher);
            finished = true;
        });
        const bool done = qxtest::runUntil([&] { return finished.load(); }, kLoadWait);
        caller.join();
        EXPECT_TRUE(done);
        EXPECT_TRUE(result.data.isEmpty()) << "the body goes to the observer only";
        // An empty set is accepted because a load can fail before it has anything to tell, as one
        // does when its certificate is refused or its only answer cannot be read.
        EXPECT_TRUE(watcher.threads.isEmpty() || watcher.threads == QSet<QThread*>{calling});
        return result;
    }

    // Only meaningful after a load that ended on /echo. Any other body does not parse as a JSON
    // object and gives an empty one, whose fields read as empty strings, so the comparison fails
    // instead of the program crashing.
    static QJsonObject seenByServer(const Recorder& rec) { return QJsonDocument::fromJson(rec.data).object(); }

    std::shared_ptr<net::HttpConnection> connection_;
};

// Runs each kind of request through /echo and checks both ends: what the server received and what
// the delegate heard. Error statuses are included because a 404 or 500 is an answer that finishes
// normally, not a failed load.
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
    // A body of std::nullopt means none was set, while QByteArray("") is a body of no bytes. The
    // writing methods must announce a length of 0 in either case, and a GET must send no
    // Content-Length at all, which reads back as an empty string. "a=1&b=%26" is 9 bytes, counted
    // as written and not unescaped.
    const std::vector<Case> cases = {
        {"GET", QStringLiteral("GET"), QStringLiteral("/echo"), std::nullopt, 200, QString()},
        {"POST with body", QStringLiteral("POST"), QStringLiteral("/echo"), QByteArray("a=1&b=%26"), 200,
         QStringLiteral("9")},
        {"POST without body", QStringLiteral("POST"), QStringLiteral("/echo"), std::nullopt, 200,
         QStringLiteral("0")},
        {"PUT empty body", QStringLiteral("PUT"), QStringLiteral("/echo"), QByteArray(""), 200, QStringLiteral("0")},
        // Sent with an empty body, which the transport cannot send a second time by itself.
        {"DELETE", QStringLiteral("DELETE"), QStringLiteral("/echo"), std::nullopt, 200, QStringLiteral("0")},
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
        // The response carries the address the load ended on, so the redirect case also gives
        // /echo. path() leaves the query out, which is why the status cases match too.
        EXPECT_EQ(rec->response->URL().path(), QStringLiteral("/echo"));
        const QJsonObject seen = seenByServer(*rec);
        EXPECT_EQ(seen[QStringLiteral("method")].toString(), c.method);
        EXPECT_EQ(seen[QStringLiteral("body")].toString().toUtf8(), c.body.value_or(QByteArray()));
        const QJsonObject headers = seen[QStringLiteral("headers")].toObject();
        EXPECT_EQ(headers[QStringLiteral("user-agent")].toString(), QStringLiteral("test-agent/1.0"));
        EXPECT_EQ(headers[QStringLiteral("accept")].toString(), QStringLiteral("*/*"));
        EXPECT_EQ(headers[QStringLiteral("content-length")].toString(), c.contentLength);
        // The last progress report has to account for every byte handed over, so the received
        // count is a running total and not the size of the latest chunk.
        EXPECT_EQ(rec->lastReceived, rec->data.size());
    }
}

// The first half follows a redirect within the same origin and expects the token to go along. The
// second is sent from HTTPS to plain HTTP and must end in a failure alone: not even the redirect's
// own head is reported as a response.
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
    // The sum of the steps, kept by the recorder, and the announced total both have to come to
    // 300000, however many steps the upload is reported in.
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
    // Checked by URL and over the whole store. The first alone would also pass if the foreign
    // cookie had been stored and merely filtered out for this URL.
    EXPECT_EQ(store->cookies().size(), 2);

    struct Case {
        const char* name;
        bool handlesCookies;
        std::function<void()> before;
        QString cookieHeader;
    };
    // The cases share one store and run in order. The deletion must stay last, since it empties
    // the store for the URL and any case after it would have nothing left to send. The middle case
    // shows that opting out withholds cookies which are still there.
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
        // Both sides are split and sorted so that the order in which the cookies are sent does not
        // matter. SkipEmptyParts turns a missing header into an empty list; without it the split
        // would give one empty string.
        QStringList expected = c.cookieHeader.split(QStringLiteral("; "), Qt::SkipEmptyParts);
        sent.sort();
        expected.sort();
        EXPECT_EQ(sent, expected);
    }
}

TEST_F(HttpConnectionTest, TimesOutOnTheClockWithoutProgress)
{
    // Replaces the clock before the connection is made, so the time-out is measured on time that
    // moves only through advance(). The test can then cover five seconds without waiting for them.
    fnd::ScopedManualClock clock;
    SilentServer silent;
    net::HttpRequest request(silent.url(), 5.0);
    auto rec = std::make_shared<Recorder>();
    auto connection = net::HttpConnection::connectionWithRequestDelegate(request, rec);
    ASSERT_TRUE(qxtest::runUntil([&] { return silent.received() > 0; })); // the request is out
    // The limit is 5.0 seconds. At 4.9 nothing may have happened yet, and the drain gives a
    // time-out that came too early the chance to show itself. Another 0.2 makes 5.1, and the load
    // must fail.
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

// Covers a cancel from outside, before any answer, and one from inside the response callback while
// a large body is still arriving. The connections are made directly and not through load(), which
// would wait for an ending that a cancelled load does not report.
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
        if (c.cancelInResponse)
            ASSERT_TRUE(qxtest::runUntil([&] { return !rec->events.isEmpty(); }));
        else
            connection->cancel();
        // A whole answer to a later load gives whatever the cancelled one might still report
        // time to show up.
        auto later = load(net::HttpRequest(server.url(QStringLiteral("/big"))));
        EXPECT_EQ(later->data.size(), 1 << 20);
        qxtest::drainEvents();
        // What was told before the cancel stays, and nothing may be added: the second case keeps
        // its single "response", while the first has no events at all.
        EXPECT_EQ(rec->events, c.cancelInResponse ? QStringList{QStringLiteral("response")} : QStringList{});
        EXPECT_TRUE(rec->data.isEmpty());
        EXPECT_FALSE(connection->isRunning());
    }
}

// Qt's warnings while a scope runs, for checks that a load leaves no complaint behind.
class QtWarnings {
public:
    // Takes over Qt's message handler for the life of the object and remembers the earlier one,
    // which the destructor puts back. Messages caught meanwhile are kept and not passed on.
    // Copying is ruled out because a copy would restore the old handler at a time of its own.
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::keep); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    static QStringList& lines()
    {
        // Static because a message handler is a plain function with no object to reach. The list
        // therefore outlives each QtWarnings, and a user has to clear it before starting a new
        // round.
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler previous_ = nullptr;
};

// An answer the caller refuses (an upload the server turned away, a missing page) is dropped
// from the response on: the reply is neither ended twice nor left to complain, and the caller
// hears of it once, or not at all after its own cancel.
TEST_F(HttpConnectionTest, ARefusedAnswerCancelledOnItsResponseEndsOnce)
{
    WebServer server(ca());
    struct Case {
        const char* name;
        QString method;
        int status;
        std::optional<QByteArray> body;
        bool cancelOnResponse;
        QStringList heard;
    };
    const QStringList heardCancelled{QStringLiteral("response")};
    const QStringList heardWhole{QStringLiteral("response"), QStringLiteral("data"), QStringLiteral("finish")};
    // Four cases cancel from within the response callback and may hear only "response". The last
    // reads the same kind of refused answer to its end and must hear all of it, which shows that
    // the status by itself does not cut a load short.
    const std::vector<Case> cases = {
        {"upload refused as unauthorised", QStringLiteral("POST"), 401, QByteArray(64 * 1024, 'p'), true, heardCancelled},
        {"upload refused as forbidden", QStringLiteral("POST"), 403, QByteArray("photo=x"), true, heardCancelled},
        {"page not found", QStringLiteral("GET"), 404, std::nullopt, true, heardCancelled},
        {"server error", QStringLiteral("GET"), 500, std::nullopt, true, heardCancelled},
        {"unauthorised, read to its end", QStringLiteral("POST"), 401, QByteArray("photo=x"), false, heardWhole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtWarnings::lines().clear();
        QtWarnings warnings;
        net::HttpRequest request(server.url(QStringLiteral("/echo?status=%1").arg(c.status)));
        request.setHTTPMethod(c.method);
        request.setHTTPBody(c.body);
        auto rec = std::make_shared<Recorder>();
        if (c.cancelOnResponse)
            rec->onResponse = [](net::HttpConnection& conn) { conn.cancel(); };
        auto connection = net::HttpConnection::connectionWithRequestDelegate(request, rec);
        // Waits for the first event and not for done(), since the cancelled cases never get there.
        // The later load and the drain below then leave time for the last case to finish as well.
        ASSERT_TRUE(qxtest::runUntil([&] { return !rec->events.isEmpty(); }));
        // A whole later load gives whatever the refused reply still has queued time to arrive.
        auto later = load(net::HttpRequest(server.url(QStringLiteral("/big"))));
        EXPECT_EQ(later->data.size(), 1 << 20);
        qxtest::drainEvents();
        EXPECT_EQ(rec->events, c.heard);
        ASSERT_TRUE(rec->response.has_value());
        EXPECT_EQ(rec->response->statusCode(), c.status);
        EXPECT_FALSE(connection->isRunning());
        // Filtered by this phrase so that unrelated messages from Qt do not fail the test; only
        // the complaint about a reply being ended twice counts.
        EXPECT_EQ(QtWarnings::lines().filter(QStringLiteral("must only be called once")), QStringList());
    }
}

TEST_F(HttpConnectionTest, UntrustedServerFails)
{
    // With extra CAs set the system's and those are trusted; with none the system's roots are
    // looked up as needed, which knows neither test CA.
    for (const bool extraCAs : {true, false}) {
        SCOPED_TRACE(extraCAs ? "extra CAs set" : "system roots only");
        net::trust::setExtraCAFiles(extraCAs ? QStringList{ca().caFile()} : QStringList{});
        for (const peer::TestCertificateAuthority* authority :
             {&peer::TestCertificateAuthority::untrusted(), extraCAs ? nullptr : &ca()}) {
            // The null entry skips the one pairing that would succeed: with the extra CA set, a
            // server from ca() is trusted. Three pairings remain: the untrusted authority under
            // both settings, and ca() once it is no longer listed.
            if (!authority)
                continue;
            WebServer server(*authority);
            auto rec = load(net::HttpRequest(server.url(QStringLiteral("/echo"))));
            EXPECT_EQ(rec->events, QStringList{QStringLiteral("fail")});
            ASSERT_TRUE(rec->error.has_value());
            EXPECT_EQ(rec->error->code, net::URLErrorServerCertificateUntrusted);
        }
    }
}

// Runs a WebServer on its own thread, so the main thread may block on a load from it.
class ThreadedWebServer {
public:
    // The thread has to be running before the blocking call, which would otherwise wait for an
    // event loop that never starts. Moving context_ there makes the lambda run on that thread, so
    // the server and its sockets belong to it. The call returns only once the server is listening,
    // so url() can be used at once.
    explicit ThreadedWebServer(const peer::TestCertificateAuthority& ca)
    {
        thread_.start();
        context_.moveToThread(&thread_);
        QMetaObject::invokeMethod(&context_, [&] { server_ = std::make_unique<WebServer>(ca); },
                                  Qt::BlockingQueuedConnection);
    }
    ~ThreadedWebServer()
    {
        // The server is destroyed on the thread that owns its sockets, while that thread's loop is
        // still running. Only then is the loop ended and the thread waited for, because destroying
        // a QThread that still runs aborts the program.
        QMetaObject::invokeMethod(&context_, [&] { server_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    // Called from the main thread without a lock. That works because it reads only the port, which
    // was set before the constructor returned and does not change afterwards.
    QUrl url(const QString& path) const { return server_->url(path); }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<WebServer> server_;
};

// Here the blocking load is made on the main thread itself, so it must get its answer without any
// help from the main event loop. The server runs on a thread of its own for the same reason.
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
        const net::HttpLoadResult result = net::HttpConnection::sendSynchronousRequest(net::HttpRequest(server.url(c.path), 30.0));
        EXPECT_FALSE(result.error.has_value());
        EXPECT_EQ(result.statusCode(), c.status);
        EXPECT_FALSE(result.data.isEmpty());
    }
    // The first two cases set no cookies, so both come from /cookie/set. That shows a blocking
    // load writes to the same shared store as a delegate load and refuses the foreign cookie too.
    EXPECT_EQ(net::CookieStore::sharedHTTPCookieStorage()->cookies().size(), 2);
}

// Uses the real clock, unlike the delegate's time-out test. The limit is 0.3 seconds, and the two
// seconds allowed leave room for a slow machine while still catching a load that ignores its own
// limit.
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

// The owner of a blocking load stops it from another thread: the waiting caller is free at
// once, not after the time-out, and a stopped owner starts no further load.
TEST_F(HttpConnectionTest, SynchronousLoadEndsWhenCancelled)
{
    SilentServer silent;
    const auto cancel = std::make_shared<net::SynchronousLoadCancel>();
    std::optional<net::HttpLoadResult> result;
    std::atomic<bool> finished{false};
    std::thread caller([&] {
        // With a time-out of 600 seconds, only the cancel can end this call within the test's
        // wait, so a quick return proves that the token woke the blocked caller.
        result = net::HttpConnection::sendSynchronousRequest(net::HttpRequest(silent.url(), 600.0), cancel);
        finished = true;
    });
    ASSERT_TRUE(qxtest::runUntil([&] { return silent.received() > 0; })) << "the request went out";
    cancel->cancel();
    // The outcome is stored and the thread joined before anything is asserted. A failing ASSERT
    // returns from the test, and doing so with the thread still joinable would end the program.
    const bool ended = qxtest::runUntil([&] { return finished.load(); });
    caller.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(result && result->error);
    EXPECT_EQ(result->error->code, net::URLErrorCancelled);

    const qint64 before = silent.received();
    // The token is used again and stays cancelled, so this call has to return at once with the
    // same error, even on the main thread and with a long time-out. The unchanged byte count shows
    // that the refusal came before sending.
    const net::HttpLoadResult later = net::HttpConnection::sendSynchronousRequest(net::HttpRequest(silent.url(), 600.0), cancel);
    ASSERT_TRUE(later.error);
    EXPECT_EQ(later.error->code, net::URLErrorCancelled);
    qxtest::drainEvents();
    EXPECT_EQ(silent.received(), before) << "nothing sent under a cancelled token";
}

TEST_F(HttpConnectionTest, SynchronousLoadFromWorkerThread)
{
    WebServer server(ca()); // on the main thread, which keeps running its loop
    const net::HttpLoadResult result = loadSynchronously(net::HttpRequest(server.url(QStringLiteral("/echo"))));
    EXPECT_EQ(result.statusCode(), 200);
}

// First two whole loads, one reporting an upload and one a download, then loads that the observer
// stops at different moments. loadObserved() also checks for each that the callbacks came on the
// calling thread and that the result holds no body.
TEST_F(HttpConnectionTest, ObservedLoadReportsProgressOnItsCallerAndStopsWhenTold)
{
    WebServer server(ca());
    net::HttpRequest upload(server.url(QStringLiteral("/echo")));
    upload.setHTTPMethod(QStringLiteral("POST"));
    upload.setHTTPBody(QByteArray(300000, 'u'));
    LoadWatcher up;
    const net::HttpLoadResult sent = loadObserved(upload, up);
    EXPECT_FALSE(sent.error.has_value());
    EXPECT_EQ(up.uploaded, 300000);
    EXPECT_EQ(up.uploadTotal, 300000);
    ASSERT_EQ(up.heads.size(), 1);
    EXPECT_EQ(sent.statusCode(), 200);

    LoadWatcher down;
    const net::HttpLoadResult whole = loadObserved(net::HttpRequest(server.url(QStringLiteral("/big"))), down);
    EXPECT_FALSE(whole.error.has_value());
    EXPECT_EQ(down.data, QByteArray(1 << 20, 'b'));
    EXPECT_EQ(down.lastReceived, 1 << 20);
    EXPECT_EQ(down.lastExpected, 1 << 20);
    // Makes sure that the body really comes in more than one piece. If it came in one, stopping on
    // the first piece below would prove nothing about what is told afterwards.
    ASSERT_GT(down.pieces, 1);

    struct Case {
        const char* name;
        std::function<void(LoadWatcher&)> stop;
        net::HttpRequest request;
        bool headTold;
    };
    // headTold is whether the result still carries a response. Refusing the head keeps it, as the
    // observer has already been given it, while a stop during the upload comes before there is any
    // answer to keep.
    const Case cases[] = {
        {"on the head", [](LoadWatcher& w) { w.stopOnHead = true; }, net::HttpRequest(server.url(QStringLiteral("/big"))), true},
        {"on the first piece", [](LoadWatcher& w) { w.stopAtPiece = 1; }, net::HttpRequest(server.url(QStringLiteral("/big"))), true},
        {"on the first upload progress", [](LoadWatcher& w) { w.stopAtSend = 1; }, upload, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWatcher watcher;
        c.stop(watcher);
        const net::HttpLoadResult stopped = loadObserved(c.request, watcher);
        ASSERT_TRUE(stopped.error.has_value());
        EXPECT_EQ(stopped.error->code, net::URLErrorCancelled);
        EXPECT_EQ(stopped.response.has_value(), c.headTold);
        // Stopping on the head leaves 0 pieces, stopping on the first piece leaves 1, and stopping
        // during the upload leaves 0 again, so 1 is the most that any case may reach.
        EXPECT_LE(watcher.pieces, 1) << "nothing is told after the stop";
        EXPECT_LE(watcher.sends, 1);
    }
}

// The observed load differs from the plain blocking one, which the main thread may use. Here the
// call returns an error straight away, with no response and without having told the observer
// anything.
TEST_F(HttpConnectionTest, ObservedLoadIsRefusedOnTheMainThread)
{
    WebServer server(ca());
    LoadWatcher watcher;
    const net::HttpLoadResult refused =
        net::HttpConnection::sendObservedSynchronousRequest(net::HttpRequest(server.url(QStringLiteral("/echo"))), watcher);
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.error->code, net::URLErrorUnknown);
    EXPECT_FALSE(refused.response.has_value());
    EXPECT_TRUE(watcher.heads.isEmpty());
}

// Answers a well-behaved server never gives, from the HTTPS web fixture.
class HttpHostileAnswerTest : public HttpConnectionTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that the test CA and the empty cookie store are in place
        // before the web fixture is used.
        HttpConnectionTest::SetUp();
        web_ = peer::WebServiceFixture::https();
        web_->route(QString(), QStringLiteral("/end"), [](const peer::WebRequest& request) {
            // The answer repeats the method and body as they arrived, which shows what a redirect
            // did to the request. A request without a body leaves the trailing space, hence "end
            // GET " in the expectations.
            return peer::WebReply::text(200, "end " + request.method.toLatin1() + ' ' + request.body);
        });
    }

    // /rN → /r(N-1) → … → /r1 → `last`, each answered with `status`.
    void routeChain(int hops, int status, const QString& last = QStringLiteral("/end"))
    {
        // Three hops give /r3 to /r2 to /r1 and then to `last`, so a test starts at /rN. Later
        // calls set the same paths again with another status, and the tests count on the newest
        // route being the one that answers.
        for (int n = 1; n <= hops; ++n) {
            const QString target = n == 1 ? last : QStringLiteral("/r%1").arg(n - 1);
            web_->route(QString(), QStringLiteral("/r%1").arg(n),
                        peer::WebReply::text(status, "moved").withHeader("Location", target.toLatin1()));
        }
    }

    // Works on its own copy, so the caller's request stays without credentials unless the result
    // is assigned back. Token and cookie are both set as plain header fields, which lets a test
    // follow each of them across redirects.
    static net::HttpRequest withToken(net::HttpRequest request)
    {
        request.setValueForHTTPHeaderField(QStringLiteral("IMToken secret"), QStringLiteral("Authorization"));
        request.setValueForHTTPHeaderField(QStringLiteral("sid=1"), QStringLiteral("Cookie"));
        return request;
    }

    std::unique_ptr<peer::WebServiceFixture> web_;
};

TEST_F(HttpHostileAnswerTest, RedirectChainsEndOnTheirAnswer)
{
    struct Case {
        const char* name;
        int hops;
        int status;
        bool credentialed;
        QString method;
        std::optional<QByteArray> body;
        QByteArray answer; // the body of the last hop's answer
    };
    // The last two cases differ only in the status. 303 turns the POST into a GET and drops its
    // body, giving "end GET ", while 307 repeats the request as it was, giving "end POST a=1" even
    // after two hops.
    const std::vector<Case> cases = {
        {"one hop with a token", 1, 302, true, QStringLiteral("GET"), std::nullopt, "end GET "},
        {"two hops with a token", 2, 302, true, QStringLiteral("GET"), std::nullopt, "end GET "},
        {"three hops with a token", 3, 301, true, QStringLiteral("GET"), std::nullopt, "end GET "},
        {"three hops without credentials", 3, 302, false, QStringLiteral("GET"), std::nullopt, "end GET "},
        {"a post sent on as a get after two hops", 2, 303, true, QStringLiteral("POST"), QByteArray("a=1"), "end GET "},
        {"a post kept across two temporary hops", 2, 307, true, QStringLiteral("POST"), QByteArray("a=1"),
         "end POST a=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        routeChain(c.hops, c.status);
        web_->clearRequests();
        net::HttpRequest request(web_->url(QStringLiteral("/r%1").arg(c.hops)));
        request.setHTTPMethod(c.method);
        request.setHTTPBody(c.body);
        if (c.credentialed)
            request = withToken(request);

        auto rec = load(request);
        EXPECT_EQ(rec->events, (QStringList{QStringLiteral("response"), QStringLiteral("data"), QStringLiteral("finish")}));
        ASSERT_TRUE(rec->response.has_value());
        EXPECT_EQ(rec->response->statusCode(), 200);
        EXPECT_EQ(rec->response->URL().path(), QStringLiteral("/end"));
        EXPECT_EQ(rec->data, c.answer);
        const QList<peer::WebRequest> ends = web_->requestsForPath(QStringLiteral("/end"));
        ASSERT_EQ(ends.size(), 1);
        // Each hop is one request and the final page one more, so three hops make four. This is
        // checked before the blocking and observed loads below, which add their own requests to
        // the same list.
        EXPECT_EQ(web_->requests().size(), c.hops + 1);
        // Every hop stays on the origin, so the token and the cookie go along.
        EXPECT_EQ(ends[0].header("Authorization"), c.credentialed ? QByteArray("IMToken secret") : QByteArray());

        const net::HttpLoadResult sync = loadSynchronously(request);
        EXPECT_FALSE(sync.error.has_value());
        EXPECT_EQ(sync.statusCode(), 200);
        EXPECT_EQ(sync.data, c.answer);

        // Observed, only the head the load ends on is told.
        LoadWatcher watcher;
        const net::HttpLoadResult observed = loadObserved(request, watcher);
        EXPECT_FALSE(observed.error.has_value());
        EXPECT_EQ(observed.statusCode(), 200);
        // The redirect answers on the way have heads too, but the observer must not hear of them:
        // a chain of three hops still gives a single head, the one from /end.
        ASSERT_EQ(watcher.heads.size(), 1);
        EXPECT_EQ(watcher.heads[0].URL().path(), QStringLiteral("/end"));
        EXPECT_EQ(watcher.data, c.answer);
    }
}

// A redirect's own body is not the answer and is never handed on, but it is read to its end:
// an observed load holds only a bounded buffer, and a body larger than that left unread kept
// the redirect from finishing until the load timed out.
TEST_F(HttpHostileAnswerTest, ARedirectsBodyOfAnySizeIsReadAndDropped)
{
    // No body at all, then 261120 and 263168 bytes, which lie just under and just over 256 KiB,
    // and finally 4 MiB. A limit on what is held unread would show as a load that works for the
    // small sizes and times out for the large ones.
    for (const qsizetype size : {qsizetype(0), qsizetype(255 * 1024), qsizetype(257 * 1024), qsizetype(4 << 20)}) {
        SCOPED_TRACE(size);
        web_->route(QString(), QStringLiteral("/moved"),
                    peer::WebReply::text(302, QByteArray(size, 'r')).withHeader("Location", "/end"));
        const net::HttpRequest request(web_->url(QStringLiteral("/moved")));

        LoadWatcher watcher;
        const net::HttpLoadResult observed = loadObserved(request, watcher);
        EXPECT_FALSE(observed.error.has_value()) << (observed.error ? observed.error->description.toStdString() : "");
        ASSERT_EQ(watcher.heads.size(), 1);
        EXPECT_EQ(watcher.heads[0].URL().path(), QStringLiteral("/end"));
        // Exactly the final page and nothing before it; a single 'r' from the redirect's body at
        // the front would fail this.
        EXPECT_EQ(watcher.data, "end GET ");

        const net::HttpLoadResult sync = loadSynchronously(request);
        EXPECT_FALSE(sync.error.has_value());
        EXPECT_EQ(sync.data, "end GET ");
        auto rec = load(request);
        EXPECT_EQ(rec->data, "end GET ");
    }
}

TEST_F(HttpHostileAnswerTest, RedirectLoopFailsAfterTwentyHops)
{
    // The target is the route itself, so every answer asks for one more hop and only the client's
    // own limit can end the load.
    web_->route(QString(), QStringLiteral("/loop"), peer::WebReply::text(302, "again").withHeader("Location", "/loop"));
    for (bool credentialed : {true, false}) {
        SCOPED_TRACE(credentialed ? "with a token" : "without credentials");
        web_->clearRequests();
        net::HttpRequest request(web_->url(QStringLiteral("/loop")));
        if (credentialed)
            request = withToken(request);
        auto rec = load(request);
        EXPECT_EQ(rec->events, QStringList{QStringLiteral("fail")});
        ASSERT_TRUE(rec->error.has_value());
        EXPECT_EQ(rec->error->code, net::URLErrorHTTPTooManyRedirects);
        // Whatever is still queued runs first: once the load has failed, no hop may follow.
        qxtest::drainEvents();
        // Counted right after the delegate load, while the list holds only its requests. 21 means
        // that the twentieth hop was still made and its answer, yet another redirect, was not
        // followed.
        EXPECT_EQ(web_->requests().size(), 21); // the first request and twenty hops

        const net::HttpLoadResult sync = loadSynchronously(request);
        ASSERT_TRUE(sync.error.has_value());
        EXPECT_EQ(sync.error->code, net::URLErrorHTTPTooManyRedirects);
        EXPECT_FALSE(sync.response.has_value());
    }
}

TEST_F(HttpHostileAnswerTest, AConnectionClosedWithoutAnAnswerFailsOnlyItsOwnRequest)
{
    // The close of a TLS connection reaches the manager more than once; a request handed to the
    // connection between those notices must not take a late one as its own. Two drops in a row
    // (an upload, then a read) left the next request on such a connection.
    web_->route(QString(), QStringLiteral("/drop"), peer::WebReply::raw({}));
    // Repeated many times because the mix-up depends on when the close notices arrive, and a
    // single round could pass by luck.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        for (const char* method : {"PUT", "GET"}) {
            net::HttpRequest drop(web_->url(QStringLiteral("/drop")));
            drop.setHTTPMethod(QString::fromLatin1(method));
            // The loop variable is a const char*, so a plain comparison with "PUT" would compare
            // addresses; the string_view makes it compare the text.
            if (method == std::string_view("PUT"))
                drop.setHTTPBody(QByteArray("xyz"));
            auto dropped = load(drop);
            ASSERT_TRUE(dropped->error.has_value());
            EXPECT_EQ(dropped->error->code, net::URLErrorNetworkConnectionLost);
        }

        // A PUT is not sent again after a lost connection, so a late notice taken for its own
        // would appear here as an error and not be hidden by a second attempt. Its body is the
        // round number, so the answer also proves to be the one for this request.
        net::HttpRequest next(web_->url(QStringLiteral("/end")));
        next.setHTTPMethod(QStringLiteral("PUT"));
        next.setHTTPBody(QByteArray::number(round));
        auto answered = load(next);
        ASSERT_FALSE(answered->error.has_value()) << answered->error->debugDescription().toStdString();
        EXPECT_EQ(answered->data, "end PUT " + QByteArray::number(round));
    }
}

// A request with effects on the server (a write, or a read its caller marks) reaches the server
// once, whichever load sends it and whether or not a connection to that server is kept from an
// earlier load or an earlier hop: when the connection closes before the answer, the caller hears
// that the connection was lost and nothing goes out again.
TEST_F(HttpHostileAnswerTest, ARequestWithEffectsReachesTheServerOnce)
{
    web_->route(QString(), QStringLiteral("/drop"), peer::WebReply::raw({}));
    // A temporary redirect repeats the request as it was, while the hop's connection is kept alive.
    web_->route(QString(), QStringLiteral("/hop"), peer::WebReply::text(307, "moved").withHeader("Location", "/drop"));

    enum class Load { Delegate, Blocking, Observed };
    // Brings the three ways of loading to one result type, so that a single set of checks serves
    // them all. For the delegate load only the response and the error are carried over, as the
    // body is of no interest here.
    const auto send = [&](Load kind, const net::HttpRequest& request) {
        if (kind == Load::Delegate) {
            auto rec = load(request);
            net::HttpLoadResult result;
            result.response = rec->response;
            result.error = rec->error;
            return result;
        }
        if (kind == Load::Blocking)
            return loadSynchronously(request);
        LoadWatcher watcher;
        return loadObserved(request, watcher);
    };
    const auto marked = [](net::HttpRequest request) {
        request.setHasServerEffects(true);
        return request;
    };
    struct Method {
        const char* name;
        QString method;
        std::optional<QByteArray> body;
        bool markedRead;
    };
    const std::vector<Method> methods = {
        {"POST", QStringLiteral("POST"), QByteArray("comment=1"), false},
        {"PUT", QStringLiteral("PUT"), QByteArray("setting=on"), false},
        {"DELETE", QStringLiteral("DELETE"), std::nullopt, false},
        {"a GET that counts", QStringLiteral("GET"), std::nullopt, true},
    };
    for (const Load kind : {Load::Delegate, Load::Blocking, Load::Observed}) {
        // Without a kept connection the request goes straight to /drop. With one, a read of /end
        // comes first and the request then goes to /hop, whose 307 repeats it to /drop, so it is
        // dropped after both an earlier load and an earlier hop.
        for (const bool kept : {false, true}) {
            for (const Method& m : methods) {
                SCOPED_TRACE(std::string(kind == Load::Delegate ? "delegate" : kind == Load::Blocking ? "blocking" : "observed") +
                             (kept ? ", kept connection, " : ", new connection, ") + m.name);
                if (kept) { // a read answered on a connection kept alive
                    ASSERT_FALSE(send(kind, net::HttpRequest(web_->url(QStringLiteral("/end")))).error.has_value());
                }
                web_->clearRequests();
                net::HttpRequest request(web_->url(kept ? QStringLiteral("/hop") : QStringLiteral("/drop")));
                request.setHTTPMethod(m.method);
                request.setHTTPBody(m.body);
                if (m.markedRead)
                    request = marked(request);

                const net::HttpLoadResult result = send(kind, request);
                qxtest::drainEvents();
                // Only /drop is counted, since the kept cases also make a request to /hop. Two
                // here would mean that a write had been carried out twice.
                EXPECT_EQ(web_->requestsForPath(QStringLiteral("/drop")).size(), 1);
                ASSERT_TRUE(result.error.has_value());
                EXPECT_EQ(result.error->code, net::URLErrorNetworkConnectionLost);
                // For the kept cases this also means that the 307 already received on the way is
                // not passed off as the answer.
                EXPECT_FALSE(result.response.has_value());
            }
        }
    }
}

// A read without effects whose connection closed before any byte of the answer goes out once more
// on a new connection (what a kept-alive connection the server closed looks like when a request is
// handed to it before the close is noticed); dropped again, it fails.
TEST_F(HttpHostileAnswerTest, AReadClosedUnansweredIsSentOnceMore)
{
    // Shared with the route below: the test sets how many requests in a row are to be dropped, and
    // the route counts down and then starts answering.
    int dropsLeft = 0;
    web_->route(QString(), QStringLiteral("/flaky"), [&dropsLeft](const peer::WebRequest& request) {
        if (dropsLeft > 0) {
            --dropsLeft;
            return peer::WebReply::raw({});
        }
        return peer::WebReply::text(200, "answered " + request.method.toLatin1());
    });
    // How many times the transport itself tries one send of a dropped read: the blocking load
    // never sends again on its own.
    constexpr int kEndless = 1000;
    // The number only has to exceed what the transport tries by itself, so that the whole send is
    // dropped. The requests seen are then the attempts behind one send, which keeps the cases
    // below right whatever that count is.
    dropsLeft = kEndless;
    ASSERT_TRUE(loadSynchronously(net::HttpRequest(web_->url(QStringLiteral("/flaky")))).error.has_value());
    const int perSend = int(web_->requests().size());
    ASSERT_GE(perSend, 1);

    struct Case {
        const char* method;
        int drops;
        bool answered;
        int requests;
    };
    // If one send makes 1 attempt, one drop leaves the second send to be answered, 2 requests in
    // all, while two drops use up both sends and the load fails after 2. If it makes 3 attempts,
    // the same cases give 4 requests answered and 6 failed.
    const std::vector<Case> cases = {
        {"GET", perSend, true, perSend + 1},
        {"HEAD", perSend, true, perSend + 1},
        {"GET", 2 * perSend, false, 2 * perSend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " dropped " + std::to_string(c.drops));
        dropsLeft = c.drops;
        web_->clearRequests();
        net::HttpRequest request(web_->url(QStringLiteral("/flaky")));
        request.setHTTPMethod(QString::fromLatin1(c.method));
        auto rec = load(request);
        qxtest::drainEvents();
        if (c.answered) {
            ASSERT_FALSE(rec->error.has_value()) << rec->error->debugDescription().toStdString();
            ASSERT_TRUE(rec->response.has_value());
            EXPECT_EQ(rec->response->statusCode(), 200);
        } else {
            ASSERT_TRUE(rec->error.has_value());
            EXPECT_EQ(rec->error->code, net::URLErrorNetworkConnectionLost);
        }
        EXPECT_EQ(web_->requests().size(), c.requests);
    }
}

// A connection closed unanswered is one request's fault: loads in flight on other connections,
// to the same server and to another, still get their answers, which came after the close.
TEST_F(HttpHostileAnswerTest, AConnectionClosedUnansweredLeavesTheLoadsInFlightElsewhere)
{
    // A second server next to the fixture's own, so that one load shares its server with the
    // dropped request and the other has nothing to do with it.
    auto other = peer::WebServiceFixture::https();
    web_->route(QString(), QStringLiteral("/drop"), peer::WebReply::raw({}));
    auto held = peer::WebReply::text(200, "held");
    // The answer is held back before its head until releaseStalled(), which keeps both loads
    // waiting for as long as the test needs.
    held.stallBeforeHead = true;
    web_->route(QString(), QStringLiteral("/held"), held);
    other->route(QString(), QStringLiteral("/held"), held);

    struct InFlight {
        std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
        std::shared_ptr<net::HttpConnection> connection;
    };
    std::vector<InFlight> loads(2);
    loads[0].connection = net::HttpConnection::connectionWithRequestDelegate(
        net::HttpRequest(web_->url(QStringLiteral("/held"))), loads[0].recorder);
    loads[1].connection = net::HttpConnection::connectionWithRequestDelegate(
        net::HttpRequest(other->url(QStringLiteral("/held"))), loads[1].recorder);
    // Both requests must have reached their servers before the drop is made. Otherwise the close
    // could come first, and the test would say nothing about loads already in flight.
    ASSERT_TRUE(qxtest::runUntil([&] { return web_->stalledAnswers() == 1 && other->stalledAnswers() == 1; }));

    net::HttpRequest drop(web_->url(QStringLiteral("/drop")));
    drop.setHTTPMethod(QStringLiteral("PUT"));
    drop.setHTTPBody(QByteArray("xyz"));
    ASSERT_TRUE(load(drop)->error.has_value());

    web_->releaseStalled();
    other->releaseStalled();
    for (const InFlight& inFlight : loads) {
        ASSERT_TRUE(qxtest::runUntil([&] { return inFlight.recorder->done(); }));
        ASSERT_FALSE(inFlight.recorder->error.has_value()) << inFlight.recorder->error->debugDescription().toStdString();
        EXPECT_EQ(inFlight.recorder->data, "held");
    }
}

TEST_F(HttpHostileAnswerTest, CredentialsNeverLeaveTheirOrigin)
{
    // The fixture answers as "localhost" too: another origin on the same server.
    const QByteArray elsewhere = web_->baseURLWithHost(QStringLiteral("localhost")).toString().toLatin1();
    // The same server and port under another host name is a different origin, so this hop leaves
    // the first one. The chain is /home and /away there, then /r1 and /end on localhost.
    web_->route(QString(), QStringLiteral("/away"), peer::WebReply::text(302, "moved").withHeader("Location", elsewhere + "/r1"));
    // The Location of /r1 is only a path, so this hop stays within localhost. It checks that
    // credentials dropped on leaving do not come back with a later hop.
    routeChain(1, 302); // and on that origin one more hop
    web_->route(QString(), QStringLiteral("/home"), peer::WebReply::text(302, "moved").withHeader("Location", "/away"));

    auto rec = load(withToken(net::HttpRequest(web_->url(QStringLiteral("/home")))));
    EXPECT_EQ(rec->events, (QStringList{QStringLiteral("response"), QStringLiteral("data"), QStringLiteral("finish")}));
    ASSERT_TRUE(rec->response.has_value());
    EXPECT_EQ(rec->response->statusCode(), 200);
    EXPECT_EQ(rec->response->URL().host(), QStringLiteral("localhost"));
    EXPECT_EQ(rec->data, "end GET ");
    const QList<peer::WebRequest> seen = web_->requests();
    ASSERT_EQ(seen.size(), 4);
    for (int i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(seen[i].path().toStdString());
        // Requests 0 and 1 are /home and /away, which must carry both token and cookie; 2 and 3
        // are /r1 and /end, which must carry neither.
        const bool onFirstOrigin = i < 2;
        EXPECT_EQ(seen[i].hasHeader("Authorization"), onFirstOrigin);
        EXPECT_EQ(seen[i].header("Cookie").contains("sid=1"), onFirstOrigin);
    }
}

TEST_F(HttpHostileAnswerTest, CompressedBodiesAreDecoded)
{
    const QByteArray text = QByteArray("zażółć gęślą jaźń ").repeated(2000);
    web_->route(QString(), QStringLiteral("/gzip"), [text](const peer::WebRequest& request) {
        // The route compresses only when the request offers gzip, as a real server would. The
        // request itself sets no such header, so the check further down shows that the connection
        // adds it.
        peer::WebReply reply = peer::WebReply::text(200, request.header("Accept-Encoding").contains("gzip") ? peer::gzipOf(text) : text);
        if (request.header("Accept-Encoding").contains("gzip"))
            reply.withHeader("Content-Encoding", "gzip");
        return reply.inPieces(1000, std::chrono::milliseconds(0));
    });
    net::HttpRequest request(web_->url(QStringLiteral("/gzip")));
    auto rec = load(request);
    EXPECT_EQ(rec->events, (QStringList{QStringLiteral("response"), QStringLiteral("data"), QStringLiteral("finish")}));
    EXPECT_EQ(rec->data, text);
    // Progress counts decoded bytes and not those on the wire, so it agrees with the size of the
    // data handed over.
    EXPECT_EQ(rec->lastReceived, text.size());
    EXPECT_EQ(web_->requests().last().header("Accept-Encoding"), QByteArray("gzip, deflate"));
    const net::HttpLoadResult sync = loadSynchronously(request);
    EXPECT_FALSE(sync.error.has_value());
    EXPECT_EQ(sync.data, text);
    // Observed, the pieces come decoded, with no length to compare them against.
    LoadWatcher watcher;
    const net::HttpLoadResult observed = loadObserved(request, watcher);
    EXPECT_FALSE(observed.error.has_value());
    EXPECT_EQ(watcher.data, text);
    EXPECT_EQ(watcher.lastReceived, text.size());
    EXPECT_EQ(watcher.lastExpected, -1);
}

TEST_F(HttpHostileAnswerTest, BrokenBodiesAreFailuresNotAnswers)
{
    // Far more than it is sent as: a decoder that gives up must not hand back the raw bytes.
    static const QByteArray bomb = peer::gzipOf(QByteArray(64 << 20, '\0'));
    // Keeps the first ten bytes, the length of a plain gzip header, and fills up with a repeated
    // byte. The body is thus recognised as gzip and breaks only once the compressed data itself is
    // read.
    const QByteArray corrupt = peer::gzipOf("a sound body").left(10) + QByteArray(40, '\x5a');
    struct Case {
        const char* name;
        QByteArray wire;
        net::URLErrorCode error;
    };
    // The expected code depends on what went wrong: a body that cannot be decoded, a head that
    // makes no sense, or a connection that ended too soon. The twenty-digit length is too large
    // for a 64-bit integer, "short" is 5 bytes where 100 were promised, and a 103 must be followed
    // by a final answer that never comes.
    const std::vector<Case> cases = {
        {"corrupt gzip",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + QByteArray::number(corrupt.size()) +
             "\r\n\r\n" + corrupt,
         net::URLErrorCannotDecodeContentData},
        {"gzip bomb",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + QByteArray::number(bomb.size()) +
             "\r\n\r\n" + bomb,
         net::URLErrorCannotDecodeContentData},
        {"length that cannot be read", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nshort",
         net::URLErrorBadServerResponse},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: five\r\n\r\nshort", net::URLErrorBadServerResponse},
        {"body short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort",
         net::URLErrorNetworkConnectionLost},
        {"only an informational head", "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n", net::URLErrorBadServerResponse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web_->route(QString(), QStringLiteral("/hostile"), peer::WebReply::raw(c.wire));
        for (bool credentialed : {false, true}) {
            SCOPED_TRACE(credentialed ? "with a token" : "without credentials");
            net::HttpRequest request(web_->url(QStringLiteral("/hostile")));
            if (credentialed)
                request = withToken(request);
            auto rec = load(request);
            // Only the last event is fixed. The head, and even some sound data, may have been
            // reported before the body turned out to be broken, but the load must still end in a
            // failure.
            ASSERT_FALSE(rec->events.isEmpty());
            EXPECT_EQ(rec->events.last(), QStringLiteral("fail"));
            ASSERT_TRUE(rec->error.has_value());
            EXPECT_EQ(rec->error->code, c.error) << rec->error->userInfo.value(QStringLiteral("detail")).toString().toStdString();
            // These two bytes open every gzip stream, so data starting with them would be the
            // compressed body passed on as if it were the answer.
            EXPECT_FALSE(rec->data.startsWith("\x1f\x8b")); // never the undecoded bytes

            const net::HttpLoadResult sync = loadSynchronously(request);
            ASSERT_TRUE(sync.error.has_value());
            EXPECT_EQ(sync.error->code, c.error);
            // A blocking load returns everything at once, so on failure it gives no partial body
            // that its caller might take for a whole one.
            EXPECT_TRUE(sync.data.isEmpty());

            LoadWatcher watcher;
            const net::HttpLoadResult observed = loadObserved(request, watcher);
            ASSERT_TRUE(observed.error.has_value());
            EXPECT_EQ(observed.error->code, c.error);
            EXPECT_FALSE(watcher.data.startsWith("\x1f\x8b"));
        }
    }
}

// Uploads streamed from a file and URLs as the caller escaped them, against the web fixture.
class HttpBodyStreamTest : public HttpHostileAnswerTest {
protected:
    void SetUp() override
    {
        HttpHostileAnswerTest::SetUp();
        // Answers with the path and query as they arrived, the number of body bytes read and the
        // announced length. An upload of 5 bytes to /in/x would give "/in/x 5 5"; without a
        // Content-Length the text ends in a space.
        web_->routeMatching(QString(), QStringLiteral("/in/.*"), [](const peer::WebRequest& request) {
            return peer::WebReply::text(200, request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + ' '
                                                 + QByteArray::number(request.body.size()) + ' '
                                                 + request.header("Content-Length"));
        });
    }
    QTemporaryDir folder;
};

TEST_F(HttpBodyStreamTest, FileBodyGoesOutWithProgressAndRedirectsKeepIt)
{
    const QString name = folder.filePath(QStringLiteral("upload.bin"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray content(2 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i % 251);
    file.write(content);
    // Closing writes out what QFile still holds in its buffer, so the whole 2097152 bytes are on
    // disk before the upload opens the file by name.
    file.close();

    net::HttpRequest request(web_->url(QStringLiteral("/in/a%2Cb%20c")));
    request.setHTTPMethod(QStringLiteral("PUT"));
    // Set only to be replaced: giving the stream file clears this body, and had it been sent after
    // all, the server would report 7 bytes.
    request.setHTTPBody(QByteArray("dropped"));
    request.setHTTPBodyStreamFile(name);
    EXPECT_FALSE(request.HTTPBody()) << "a stream replaces the body";
    const auto rec = load(request);
    ASSERT_EQ(rec->events.last(), QStringLiteral("finish"));
    EXPECT_EQ(rec->data, "/in/a%2Cb%20c 2097152 2097152");
    EXPECT_EQ(web_->requests().last().body, content);
    EXPECT_EQ(rec->uploaded, content.size());
    EXPECT_EQ(rec->uploadTotal, content.size());

    // 307 repeats the request with its body: the file is read again from the start.
    web_->route(QString(), QStringLiteral("/again"), peer::WebReply::text(307, {}).withHeader("Location", "/in/x"));
    request.setURL(web_->url(QStringLiteral("/again")));
    const auto redirected = load(request);
    EXPECT_EQ(redirected->data, "/in/x 2097152 2097152");

    // The same through the blocking load.
    request.setURL(web_->url(QStringLiteral("/in/sync")));
    EXPECT_EQ(loadSynchronously(request).data, "/in/sync 2097152 2097152");
}

TEST_F(HttpBodyStreamTest, MissingFileAndRewrittenPathsFailWithoutSending)
{
    struct Case {
        const char* name;
        QString pathAndQuery;
        QString file;
        int code;
    };
    // The first case fails because the file cannot be opened, the others because the path would
    // not reach the server as written. "/in/a/../../end", for example, would shrink to "/end",
    // quite another resource, so the request is refused and not quietly changed.
    const Case cases[] = {
        {"missing file", QStringLiteral("/in/x"), QStringLiteral("/nonexistent/upload.bin"), net::URLErrorCannotOpenFile},
        {"step up", QStringLiteral("/in/a/../../end"), {}, net::URLErrorBadURL},
        {"dot segment", QStringLiteral("/in/./x"), {}, net::URLErrorBadURL},
        {"short hidden name the transport drops", QStringLiteral("/in/.b/x"), {}, net::URLErrorBadURL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web_->clearRequests();
        net::HttpRequest request(web_->url(c.pathAndQuery));
        request.setHTTPMethod(QStringLiteral("PUT"));
        if (!c.file.isEmpty())
            request.setHTTPBodyStreamFile(c.file);
        const auto rec = load(request);
        EXPECT_EQ(rec->events, QStringList{QStringLiteral("fail")});
        ASSERT_TRUE(rec->error);
        EXPECT_EQ(rec->error->code, c.code);
        // value_or() lets the comparison run on a default Error if the load unexpectedly
        // succeeded; reading the empty optional directly would be undefined.
        EXPECT_EQ(loadSynchronously(request).error.value_or(fnd::Error()).code, c.code);
        // Checked after both the delegate and the blocking load, so neither may have sent anything
        // before refusing.
        EXPECT_TRUE(web_->requests().isEmpty());
    }
    // Escapes and doubled slashes go out as they stand.
    const auto kept = load(net::HttpRequest(web_->url(QStringLiteral("/in/%2E%2Ex/%25/..%2Fy?q=../z"))));
    EXPECT_EQ(kept->data, "/in/..x/%25/..%2Fy?q=../z 0 ") << "an escaped unreserved character is read as itself";
}

} // namespace http_test
