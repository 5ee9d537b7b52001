/*
 * Drives the request engine end to end against test web servers and checks what comes back to the
 * requester. A test builds a request with makeRequest(), hands it to getData() and runs the event
 * loop until the Requester has recorded the expected deliveries; in between, EchoHandler turns the
 * parameters into an HTTP request and the response into a result or an error. The handlers write
 * to one process-wide log, so SetUp() has to empty it before each fixture test. Because the engine
 * runs requests one after another, several tests hold the queue in a known state with an answer
 * that stalls. The last two tests need neither engine nor server.
 */
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandler.h"
#include "Framework/QXFramework/QXContext/QXContext.h"
#include "platform/net/CookieStore.h"
#include "platform/net/TrustStore.h"
#include "platform/net/URLError.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace apidataengine_test {

// Token and bases are plain members that tests change after the engine exists, so the tests only
// pass if the engine reads them anew for the requests that follow.
class FakeContext : public QXContext {
public:
    QString token;
    // Origins the token may go to. Being listed is not enough: a plain http base stays refused.
    QList<QUrl> serviceBases;

    QString profileAccessToken() const override { return token; }
    QString profileQxId() const override { return QStringLiteral("12345"); }
    QString profileQxPassword() const override { return QStringLiteral("secret"); }
    std::shared_ptr<QXErrorHandler> errorHandler() override { return nullptr; }
    QUrl webLoginBase() const override { return {}; }
    QList<QUrl> webServiceBaseURLs() const override { return serviceBases; }
};

// What the handler instances saw, in the order they answered.
struct HandlerAnswer {
    QString handlerName;
    QString requestType;
    // No value means the handler got no body in memory, as for a download into a file; that
    // differs from an empty body.
    std::optional<QByteArray> data;
    // Stays 0 when the handler was called without a response.
    int status = 0;
    // The request's error on entry, before the handler reports one of its own; for a request
    // cancelled while running it already holds code 3072.
    std::optional<fnd::Error> errorBefore;
    QByteArray fileAtAnswer; // the download file's content when the handler ran
    bool fileOpenElsewhere = false;
};

// The two counts can differ: a request refused by validateDataRequest() has had a handler instance
// but adds no answer.
struct HandlerLog {
    int instances = 0;
    std::vector<HandlerAnswer> answers;
};

// The engine creates the handlers itself, so a test has no pointer to them and reads what they saw
// from here.
HandlerLog& handlerLog()
{
    static HandlerLog log;
    return log;
}

// Parameters steer the handler: "url", "body" (a POST), "invalid" (refused), "nourl".
class EchoHandler : public QXAPIHandler {
public:
    explicit EchoHandler(std::shared_ptr<QXContext> context) : QXAPIHandler(std::move(context))
    {
        // Counted at construction, which lets a test show that a request cancelled while waiting
        // never got a handler at all.
        ++handlerLog().instances;
    }

    static void registerRequestsInAPIDataEngine(QXAPIDataEngine& engine)
    {
        // Only these two types belong to this class. "test/registry" is left to OtherHandler, and
        // "test/unknown" has to stay without a handler for the first test.
        engine.registerAPIHandlerForRequestTypes(QXAPIHandlerClass::of<EchoHandler>(),
                                                 {QStringLiteral("test/get"), QStringLiteral("test/json")});
    }

    // True means that the parameters are bad: a request with "invalid" is then delivered with code
    // 1 and nothing is sent.
    bool validateDataRequest(QXAPIDataRequest& request) override
    {
        return request.params().contains(QStringLiteral("invalid"));
    }

    std::optional<net::HttpRequest> prepareURLRequestForDataRequest(QXAPIDataRequest& request) override
    {
        // No value says that no HTTP request can be built, which the engine reports as
        // QXAPIDataEngineErrorNoURLRequest.
        if (request.params().contains(QStringLiteral("nourl")))
            return std::nullopt;
        net::HttpRequest http(request.params().value(QStringLiteral("url")).toUrl());
        // The key's presence decides, not its content, so an empty body would still be sent as a
        // POST.
        if (request.params().contains(QStringLiteral("body"))) {
            http.setHTTPMethod(QStringLiteral("POST"));
            http.setHTTPBody(request.params().value(QStringLiteral("body")).toByteArray());
        }
        return http;
    }

    // Logs the call first and then settles the outcome in a fixed order: an error already on the
    // request, an HTTP status of 400 or more, the JSON types, plain text. The failure paths return
    // an empty any, so the request ends without a result.
    std::any handleResponseForDataRequestWithHttpResponseWithErr(const std::optional<QByteArray>& data,
                                                                 QXAPIDataRequest& request,
                                                                 const std::optional<net::HttpResponse>& response,
                                                                 std::optional<fnd::Error>& error) override
    {
        // Built before `error` is written, so the log shows the state the engine handed in. name()
        // is virtual, which is how answers of OtherHandler are told apart although they run
        // through this same code.
        HandlerAnswer answer{name(), request.requestType(), data, response ? response->statusCode() : 0,
                             request.error(), {}, false};
        if (!request.pathOfFileToDownloadTo().isEmpty()) {
            // Opened a second time by its path, the file shows only what has been flushed. A
            // complete content here therefore proves that the engine had finished writing before
            // it called the handler.
            QFile file(request.pathOfFileToDownloadTo());
            if (file.open(QIODevice::ReadOnly))
                answer.fileAtAnswer = file.readAll();
        }
        handlerLog().answers.push_back(answer);
        // A cancellation or a lost connection is already recorded; leaving `error` alone keeps
        // that cause instead of covering it with a parse or status error.
        if (request.error())
            return {};
        // The status becomes the error's code: an answer of 500 ends as TestService/500, while a
        // 200 goes on to the body.
        if (response && response->statusCode() >= 400) {
            error = fnd::Error(QStringLiteral("TestService"), response->statusCode(), QStringLiteral("HTTP failure"));
            return {};
        }
        if (request.isKindOfRequestType(QStringLiteral("test/json"))) {
            // A missing body is parsed as an empty one, which is no object, so it ends in the same
            // -1 error as broken JSON.
            const auto document = QJsonDocument::fromJson(data.value_or(QByteArray()));
            if (!document.isObject()) {
                error = fnd::Error(QStringLiteral("TestService"), -1, QStringLiteral("Bad body"));
                return {};
            }
            return document.object().toVariantMap();
        }
        // Both branches yield a QString, so the any holds that one type whether or not there was a
        // body; std::any does not convert between types.
        return data ? QString::fromUtf8(*data) : QString();
    }

    virtual QString name() const { return QStringLiteral("echo"); }
};

// Behaves exactly like EchoHandler except for its logged name and its registered type, so the log
// reveals which class the engine picked.
class OtherHandler : public EchoHandler {
public:
    using EchoHandler::EchoHandler;
    // Hides the base's static function of the same name; a call through this class would otherwise
    // register EchoHandler for its own two types.
    static void registerRequestsInAPIDataEngine(QXAPIDataEngine& engine)
    {
        engine.registerAPIHandlerForRequestTypes(QXAPIHandlerClass::of<OtherHandler>(),
                                                 {QStringLiteral("test/registry")});
    }
    QString name() const override { return QStringLiteral("other"); }
};

class Requester : public QXAPIDataRequestDelegate {
public:
    // Keeps the requests in delivery order and alive, so tests can compare the whole sequence with
    // the one they handed over.
    std::vector<std::shared_ptr<QXAPIDataRequest>> delivered;
    std::function<void(const std::shared_ptr<QXAPIDataRequest>&)> onDelivery;

    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override
    {
        // Recorded before the callback runs, so a callback that hands over another request or
        // looks at the list finds this delivery already in it.
        delivered.push_back(request);
        if (onDelivery)
            onDelivery(request);
    }
    int timesDelivered(const std::shared_ptr<QXAPIDataRequest>& request) const
    {
        // Compares pointers, not contents: two requests for the same address are counted
        // separately.
        return int(std::count(delivered.begin(), delivered.end(), request));
    }
};

// Each pair is the bytes so far and the total; on the receiving side a total of 0 stands for a
// length the server did not announce.
class ProgressLog : public QXAPIDataProgressReceiver {
public:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> received;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> sent;
    std::function<void()> onReceive;

    void dataRequestDidReceiveDataOfTotal(QXAPIDataRequest&, std::uint64_t got, std::uint64_t total) override
    {
        received.emplace_back(got, total);
        if (onReceive)
            onReceive();
    }
    void dataRequestDidSendDataOfTotal(QXAPIDataRequest&, std::uint64_t done, std::uint64_t total) override
    {
        sent.emplace_back(done, total);
    }
};

// The letters a to z repeated by position, so that patternBody(28) ends in "ab". Its first n bytes
// equal patternBody(n), which lets a test compare a partly received body: 100 bytes of the 1000
// must equal patternBody(100).
QByteArray patternBody(int size)
{
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

// Gives each test its own server, context, engine and requester, so ids start again at 1 and the
// server's request list starts empty.
class APIDataEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the first https transfer, or the test servers' certificates would be
        // refused. The untrusted authority used further down is deliberately not in this list.
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        // A fresh store keeps cookies of one test out of the next one's requests.
        net::CookieStore::setSharedHTTPCookieStorage(std::make_shared<net::CookieStore>());
        // The log outlives the fixture, so counts from the test before would otherwise add up
        // here.
        handlerLog() = {};
        service = peer::WebServiceFixture::https();
        service->route(QStringLiteral("GET"), QStringLiteral("/fast"), peer::WebReply::text(200, "fast"));
        context = std::make_shared<FakeContext>();
        context->token = QStringLiteral("tok-123");
        // Only scheme, host and port of a base matter for the token; the path "/api" does not
        // narrow it.
        context->serviceBases = {service->url(QStringLiteral("/api"))};
        engine = std::make_shared<QXAPIDataEngine>(context);
        // OtherHandler is not registered here, since one test checks that the engine finds it by
        // itself.
        EchoHandler::registerRequestsInAPIDataEngine(*engine);
        requester = std::make_shared<Requester>();
    }

    // Only builds the request; it gets its id and its place in the queue from getData(). Further
    // parameters may be added until then, and adding "url" again replaces the address given here.
    std::shared_ptr<QXAPIDataRequest> makeRequest(const QUrl& url, bool needsToken = false,
                                                  const QString& type = QStringLiteral("test/get"))
    {
        auto request = std::make_shared<QXAPIDataRequest>(requester, type, needsToken);
        request->addParamForKey(url, QStringLiteral("url"));
        return request;
    }

    // "/stall" answers 1000 bytes, holding back all after the first `bytes` until released.
    void routeStallingAfter(int bytes)
    {
        // `bytes` is captured by value because the route is called long after this function has
        // returned.
        service->route(QStringLiteral("GET"), QStringLiteral("/stall"), [bytes](const peer::WebRequest&) {
            auto reply = peer::WebReply::text(200, patternBody(1000));
            reply.stallAfter = bytes;
            return reply;
        });
    }

    // Generous: a first request's handshake on a loaded sanitizer build alone took over 10 s.
    bool waitForDeliveries(std::size_t count)
    {
        // Counts all deliveries since the requester's list was last cleared, not just new ones.
        // With >= a surplus delivery does not hang the wait, so tests that must rule one out drain
        // the events afterwards and compare exact counts.
        return qxtest::runUntil([&] { return requester->delivered.size() >= count; }, std::chrono::seconds(60));
    }

    // Members are destroyed in reverse order, so the fixture lets go of requester and engine
    // before the server shuts down.
    std::unique_ptr<peer::WebServiceFixture> service;
    std::shared_ptr<FakeContext> context;
    std::shared_ptr<QXAPIDataEngine> engine;
    std::shared_ptr<Requester> requester;
};

TEST_F(APIDataEngineTest, IdsCountFromOneAndUnregisteredTypesAreNotQueued)
{
    auto unknown = makeRequest(service->url(QStringLiteral("/fast")), false, QStringLiteral("test/unknown"));
    auto first = makeRequest(service->url(QStringLiteral("/fast")));
    auto second = makeRequest(service->url(QStringLiteral("/fast")));

    // A type without a handler yields id 0 and uses up no number: the next request still gets 1.
    EXPECT_EQ(engine->getData(unknown), 0u);
    EXPECT_EQ(unknown->requestId(), 0u);
    EXPECT_EQ(engine->getData(first), 1u);
    EXPECT_EQ(engine->getData(second), 2u);
    EXPECT_TRUE(engine->isInitialized());

    ASSERT_TRUE(waitForDeliveries(2));
    // Gives a stray delivery of `unknown`, or a second one of the others, the chance to arrive
    // before the exact count is checked.
    qxtest::drainEvents();
    ASSERT_EQ(requester->delivered.size(), 2u);
    EXPECT_EQ(requester->timesDelivered(unknown), 0);
    EXPECT_EQ(*first->resultAs<QString>(), QStringLiteral("fast"));
    EXPECT_FALSE(first->error());
    EXPECT_EQ(service->requests().size(), 2);
}

TEST_F(APIDataEngineTest, HandlerClassesComeFromTheRegistryAndLaterRegistrationsWin)
{
    // Makes the class known without touching this engine; the engine has to find the handler for
    // "test/registry" when the first such request comes in.
    QXAPIHandler::registerHandlerClass(QXAPIHandlerClass::of<OtherHandler>());
    auto viaRegistry = makeRequest(service->url(QStringLiteral("/fast")), false, QStringLiteral("test/registry"));
    EXPECT_EQ(engine->getData(viaRegistry), 1u);

    // Registering another class for a type that already has one sends its requests there.
    engine->registerAPIHandlerForRequestTypes(QXAPIHandlerClass::of<OtherHandler>(), {QStringLiteral("test/get")});
    // An empty list of types must change nothing. Were it taken as a registration for "test/get",
    // the second answer would come from "echo" instead of "other".
    engine->registerAPIHandlerForRequestTypes(QXAPIHandlerClass::of<EchoHandler>(), {});
    auto replaced = makeRequest(service->url(QStringLiteral("/fast")));
    EXPECT_EQ(engine->getData(replaced), 2u);

    ASSERT_TRUE(waitForDeliveries(2));
    ASSERT_EQ(handlerLog().answers.size(), 2u);
    EXPECT_EQ(handlerLog().answers[0].handlerName, QStringLiteral("other"));
    EXPECT_EQ(handlerLog().answers[1].handlerName, QStringLiteral("other"));
}

TEST_F(APIDataEngineTest, RequestsRunOneAtATimeInTheOrderHandedOver)
{
    // Ten pieces of 300 bytes with pauses of 3 ms: if the engine ran requests side by side, the
    // fast ones would overtake this one.
    service->route(QStringLiteral("GET"), QStringLiteral("/slow"),
                   peer::WebReply::text(200, patternBody(3000)).inPieces(300, std::chrono::milliseconds(3)));
    std::vector<qsizetype> requestsSeenAtDelivery;
    // Notes how many requests the server has seen at each delivery. One at a time gives 1, 2, 3;
    // with overlapping transfers the first number could already be 2 or 3.
    requester->onDelivery = [&](const auto&) { requestsSeenAtDelivery.push_back(service->requests().size()); };

    auto slow = makeRequest(service->url(QStringLiteral("/slow")));
    auto fast1 = makeRequest(service->url(QStringLiteral("/fast")));
    auto fast2 = makeRequest(service->url(QStringLiteral("/fast")));
    engine->getData(slow);
    engine->getData(fast1);
    engine->getData(fast2);

    ASSERT_TRUE(waitForDeliveries(3));
    EXPECT_EQ(requester->delivered, (std::vector{slow, fast1, fast2}));
    // Each request reached the server only after the one before had been delivered.
    EXPECT_EQ(requestsSeenAtDelivery, (std::vector<qsizetype>{1, 2, 3}));
    EXPECT_EQ(slow->resultAs<QString>()->size(), 3000);

    // A requester may hand over its next request from inside handleResult.
    auto followUp = makeRequest(service->url(QStringLiteral("/fast")));
    requester->onDelivery = [&](const auto& request) {
        // Without this check the delivery of followUp would hand over followUp again. It gets id 5
        // because three requests came before and the unnamed one below takes 4.
        if (request != followUp) {
            EXPECT_EQ(engine->getData(followUp), 5u);
        }
    };
    engine->getData(makeRequest(service->url(QStringLiteral("/fast"))));
    ASSERT_TRUE(waitForDeliveries(5));
    EXPECT_EQ(requester->delivered.back(), followUp);
}

TEST_F(APIDataEngineTest, RefusedRequestsAreDeliveredOnceWithoutTransferAndTheNextStarts)
{
    auto other = peer::WebServiceFixture::https();
    // Each row names one reason to refuse a request before any transfer, with the error the
    // requester has to see. The parameters are added to those of makeRequest(), so the row with
    // its own "url" swaps the address for one on the other server.
    const struct {
        const char* what;
        QVariantMap params;
        bool needsToken;
        QString token;
        QString domain;
        int code;
    } cases[] = {
        {"parameters missing", {{QStringLiteral("invalid"), true}}, false, QStringLiteral("tok"),
         kQXAPIDataEngineErrorDomain, 1},
        {"no access token", {}, true, QString(), kQXAPIDataEngineErrorDomain, -10053},
        {"no request built", {{QStringLiteral("nourl"), true}}, false, QStringLiteral("tok"),
         kQXAPIDataEngineErrorDomain, QXAPIDataEngineErrorNoURLRequest},
        {"token for another origin", {{QStringLiteral("url"), other->url(QStringLiteral("/fast"))}}, true,
         QStringLiteral("tok"), kQXAPIDataEngineErrorDomain, QXAPIDataEngineErrorTokenNotAllowed},
    };
    // The same engine serves all rows, so whatever is counted has to be cleared first. A row that
    // blocked the queue would also make the rows after it fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        requester->delivered.clear();
        handlerLog() = {};
        service->clearRequests();
        // The empty token matters only to the request that needs one; `next` asks for none and has
        // to succeed in that row too.
        context->token = c.token;

        auto refused = makeRequest(service->url(QStringLiteral("/fast")), c.needsToken);
        for (auto it = c.params.cbegin(); it != c.params.cend(); ++it)
            refused->addParamForKey(it.value(), it.key());
        // A result left from earlier use must not survive a refusal, or the requester would see an
        // error and a result together.
        refused->setResult(QStringLiteral("stale"));
        auto next = makeRequest(service->url(QStringLiteral("/fast")));
        engine->getData(refused);
        engine->getData(next);

        ASSERT_TRUE(waitForDeliveries(2));
        // Catches a second delivery of the refused request, which may come only after both
        // expected ones are in.
        qxtest::drainEvents();
        EXPECT_EQ(requester->timesDelivered(refused), 1);
        ASSERT_TRUE(refused->error());
        EXPECT_EQ(refused->error()->domain, c.domain);
        EXPECT_EQ(refused->error()->code, c.code);
        EXPECT_FALSE(refused->result().has_value());
        // Only the next request reached a server and a handler's answer.
        EXPECT_EQ(service->requests().size(), 1);
        EXPECT_TRUE(other->requests().isEmpty());
        // The single answer belongs to `next`: a refused request never gets as far as the
        // handler's response method.
        ASSERT_EQ(handlerLog().answers.size(), 1u);
        EXPECT_EQ(*next->resultAs<QString>(), QStringLiteral("fast"));
    }
    // Ties the constant to the number written out in the table, so that changing either one is
    // noticed.
    EXPECT_EQ(QXAPIDataEngineErrorNeedsAccessToken, -10053);
}

TEST_F(APIDataEngineTest, TokenTravelsOnlyToTheConfiguredHttpsOrigins)
{
    service->route(QStringLiteral("GET"), QStringLiteral("/api/me"),
                   peer::WebServiceFixture::requiringToken(
                       QStringLiteral("tok-123"), [](const peer::WebRequest&) {
                           return peer::WebReply::json(QJsonDocument(QJsonObject{{"status", 0}}));
                       }));
    auto withToken = makeRequest(service->url(QStringLiteral("/api/me")), true, QStringLiteral("test/json"));
    auto withoutToken = makeRequest(service->url(QStringLiteral("/fast")), false);
    engine->getData(withToken);
    engine->getData(withoutToken);
    ASSERT_TRUE(waitForDeliveries(2));
    EXPECT_FALSE(withToken->error());
    EXPECT_EQ(withToken->resultAs<QVariantMap>()->value(QStringLiteral("status")), 0);
    // value(0) yields a default request when the list is empty, so a request that never arrived
    // fails the comparison instead of reading past the end.
    EXPECT_EQ(service->requestsForPath(QStringLiteral("/api/me")).value(0).header("Authorization"),
              QByteArray("IMToken tok-123"));
    EXPECT_FALSE(service->requestsForPath(QStringLiteral("/fast")).value(0).hasHeader("Authorization"));

    // The same host over plain http is another origin, even when configured.
    auto plain = peer::WebServiceFixture::http();
    // Listed as a base on purpose: host and port now match, which leaves the scheme as the only
    // reason to refuse the token.
    context->serviceBases.append(plain->baseURL());
    auto overHttp = makeRequest(plain->url(QStringLiteral("/fast")), true);
    engine->getData(overHttp);
    ASSERT_TRUE(waitForDeliveries(3));
    ASSERT_TRUE(overHttp->error());
    EXPECT_EQ(overHttp->error()->code, QXAPIDataEngineErrorTokenNotAllowed);
    // The refusal depends on the token alone, so the same address has to work for a request that
    // does not ask for one.
    EXPECT_TRUE(plain->requests().isEmpty());
    // Without the token the plain service is reachable.
    plain->route(QStringLiteral("GET"), QStringLiteral("/fast"), peer::WebReply::text(200, "plain"));
    auto plainWithoutToken = makeRequest(plain->url(QStringLiteral("/fast")), false);
    engine->getData(plainWithoutToken);
    ASSERT_TRUE(waitForDeliveries(4));
    EXPECT_EQ(*plainWithoutToken->resultAs<QString>(), QStringLiteral("plain"));
    EXPECT_FALSE(plain->requests().value(0).hasHeader("Authorization"));
}

// Waits for the HTTP layer to drop the "Authorization" field when a redirect leaves the
// request's origin: today the redirected request still carries the token.
TEST_F(APIDataEngineTest, RedirectToAnotherOriginDropsTheToken)
{
    auto elsewhere = peer::WebServiceFixture::https();
    elsewhere->route(QStringLiteral("GET"), QStringLiteral("/landing"), peer::WebReply::text(200, "landed"));
    service->route(QStringLiteral("GET"), QStringLiteral("/api/moved"),
                   peer::WebReply::text(302, "").withHeader("Location",
                                                            elsewhere->url(QStringLiteral("/landing")).toEncoded()));
    auto redirected = makeRequest(service->url(QStringLiteral("/api/moved")), true);
    engine->getData(redirected);
    ASSERT_TRUE(waitForDeliveries(1));
    EXPECT_EQ(service->requestsForPath(QStringLiteral("/api/moved")).value(0).header("Authorization"),
              QByteArray("IMToken tok-123"));
    for (const auto& seen : elsewhere->requests())
        EXPECT_FALSE(seen.hasHeader("Authorization"));
}

TEST_F(APIDataEngineTest, DownloadGoesToTheFileWithProgress)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("download.bin"));
    {
        // The old file has 20000 bytes and the new body 10000. If the engine wrote over the file
        // without emptying it, 10000 old bytes would remain at the end.
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(20000, 'x'));
    }
    const QByteArray body = patternBody(10000);
    service->route(QStringLiteral("GET"), QStringLiteral("/file"),
                   peer::WebReply::text(200, body).inPieces(1000, std::chrono::milliseconds(2)));
    auto progress = std::make_shared<ProgressLog>();
    auto download = makeRequest(service->url(QStringLiteral("/file")));
    download->setPathOfFileToDownloadTo(path);
    download->setProgressReceiver(progress);
    engine->getData(download);

    ASSERT_TRUE(waitForDeliveries(1));
    ASSERT_EQ(handlerLog().answers.size(), 1u);
    // The body went to the file, so the handler gets none in memory and has to read it from the
    // path.
    EXPECT_FALSE(handlerLog().answers[0].data.has_value());
    // Complete (and flushed) before the handler runs; the older, longer file is gone.
    EXPECT_EQ(handlerLog().answers[0].fileAtAnswer, body);
    ASSERT_FALSE(progress->received.empty());
    // The pieces may arrive merged, so the number of reports is left open. What must hold is that
    // each report is larger than the one before and that the last reaches 10000.
    std::uint64_t previous = 0;
    for (const auto& [got, total] : progress->received) {
        EXPECT_GT(got, previous);
        EXPECT_EQ(total, 10000u);
        previous = got;
    }
    EXPECT_EQ(progress->received.back().first, 10000u);

    // Without a "Content-Length" the total reported is 0.
    service->route(QStringLiteral("GET"), QStringLiteral("/chunked"), [&](const peer::WebRequest&) {
        // Chunked framing sends no length in advance; the body arrives as 4000, 4000 and 2000
        // bytes.
        auto reply = peer::WebReply::text(200, body).inPieces(4000, std::chrono::milliseconds(1));
        reply.framing = peer::WebReply::Framing::Chunked;
        return reply;
    });
    // The receiver is used again, and the reports of the first download carry a total of 10000
    // that would fail the check for 0.
    progress->received.clear();
    auto chunked = makeRequest(service->url(QStringLiteral("/chunked")));
    chunked->setPathOfFileToDownloadTo(folder.filePath(QStringLiteral("chunked.bin")));
    chunked->setProgressReceiver(progress);
    engine->getData(chunked);
    ASSERT_TRUE(waitForDeliveries(2));
    ASSERT_FALSE(progress->received.empty());
    for (const auto& step : progress->received)
        EXPECT_EQ(step.second, 0u);
    EXPECT_EQ(progress->received.back().first, 10000u);
    // An unknown total must not cost any content, so the file is compared in full here as well.
    QFile written(chunked->pathOfFileToDownloadTo());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), body);
}

TEST_F(APIDataEngineTest, DownloadNamesStayInsideTheirFolderAndLinksAreNotFollowed)
{
    QTemporaryDir folder;
    QTemporaryDir outside;
    // Both targets lead through this folder, and a path such as "cache/.." only resolves if it
    // exists. A missing folder would make the climbing download fail for the wrong reason.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("cache")));
    const QString victim = outside.filePath(QStringLiteral("victim.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const QString planted = folder.filePath(QStringLiteral("cache/link.bin"));
    // The link sits exactly where the download is to go; opening that path for writing would
    // overwrite the file it points to.
    ASSERT_TRUE(QFile::link(victim, planted));
    service->route(QStringLiteral("GET"), QStringLiteral("/file"), peer::WebReply::text(200, "payload"));

    auto throughLink = makeRequest(service->url(QStringLiteral("/file")));
    throughLink->setPathOfFileToDownloadTo(planted);
    auto climbing = makeRequest(service->url(QStringLiteral("/file")));
    // filePath() does not tidy the path, so the engine receives the dots as written. From "cache"
    // they lead two levels up, one above `folder`.
    climbing->setPathOfFileToDownloadTo(folder.filePath(QStringLiteral("cache/../../escape.bin")));
    engine->getData(throughLink);
    engine->getData(climbing);
    ASSERT_TRUE(waitForDeliveries(2));

    EXPECT_FALSE(throughLink->error());
    QFile victimFile(victim);
    ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(victimFile.readAll(), QByteArray("keep me"));
    // The link itself must have been replaced by an ordinary file. Checking only the content would
    // not show this, since reading follows links.
    EXPECT_FALSE(QFileInfo(planted).isSymLink());
    QFile replaced(planted);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), QByteArray("payload"));

    ASSERT_TRUE(climbing->error());
    // Refused with an error of its own, and still delivered once like any other request.
    EXPECT_EQ(climbing->error()->code, QXAPIDataEngineErrorDownloadFile);
    EXPECT_EQ(requester->timesDelivered(climbing), 1);
    // The same place the climbing path resolves to, seen from the folder: nothing may have been
    // written there.
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).absoluteFilePath(QStringLiteral("../escape.bin"))));
}

TEST_F(APIDataEngineTest, CancellingAWaitingRequestDeliversItAtItsTurnWithoutAHandler)
{
    routeStallingAfter(10);
    auto running = makeRequest(service->url(QStringLiteral("/stall")));
    auto waiting = makeRequest(service->url(QStringLiteral("/fast")));
    auto after = makeRequest(service->url(QStringLiteral("/fast")));
    engine->getData(running);
    engine->getData(waiting);
    engine->getData(after);
    // Once the server holds back an answer, the first request is surely in transfer and the other
    // two are still queued, so the cancellation hits a waiting one.
    ASSERT_TRUE(qxtest::runUntil([&] { return service->stalledAnswers() == 1; }));

    engine->cancelRequestWithId(waiting->requestId());
    // Cancelling a waiting request only marks it. It keeps its place, so the requester still hears
    // of the requests in the order handed over.
    EXPECT_TRUE(requester->delivered.empty());
    service->releaseStalled();

    ASSERT_TRUE(waitForDeliveries(3));
    EXPECT_EQ(requester->delivered, (std::vector{running, waiting, after}));
    ASSERT_TRUE(waiting->error());
    EXPECT_EQ(waiting->error()->domain, QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(waiting->error()->code, 3072);
    EXPECT_FALSE(waiting->result().has_value());
    EXPECT_EQ(handlerLog().instances, 2); // the running one and the one after
    // Two requests name "/fast", but only `after` may reach the server.
    EXPECT_EQ(service->requestsForPath(QStringLiteral("/fast")).size(), 1);
}

TEST_F(APIDataEngineTest, CancellingARunningRequestDeliversItNowWithTheBodySoFar)
{
    routeStallingAfter(100);
    auto progress = std::make_shared<ProgressLog>();
    auto running = makeRequest(service->url(QStringLiteral("/stall")));
    running->setProgressReceiver(progress);
    auto next = makeRequest(service->url(QStringLiteral("/fast")));
    engine->getData(running);
    engine->getData(next);
    // Waits for the engine to have received the 100 bytes, not just for the server to have sent
    // them; cancelling earlier would give a shorter body and an unstable comparison below.
    ASSERT_TRUE(qxtest::runUntil([&] { return !progress->received.empty() && progress->received.back().first == 100; }));

    engine->cancelRequestsForType(QStringLiteral("test/get"));
    // Checked without running the event loop: the delivery has to happen inside the cancelling
    // call.
    ASSERT_EQ(requester->delivered.size(), 1u);
    EXPECT_EQ(requester->delivered[0], running);
    ASSERT_TRUE(running->error());
    EXPECT_EQ(running->error()->code, 3072);
    // Unlike a cancelled waiting request, a running one still goes through its handler, which sees
    // the part of the body received so far and the cancellation already set.
    ASSERT_EQ(handlerLog().answers.size(), 1u);
    EXPECT_EQ(handlerLog().answers[0].data.value_or(QByteArray()), patternBody(100));
    EXPECT_EQ(handlerLog().answers[0].errorBefore.value_or(fnd::Error()).code, 3072);

    // Cancelling again, or the rest of the body arriving, changes nothing.
    engine->cancelRequestWithId(running->requestId());
    service->releaseStalled();
    ASSERT_TRUE(waitForDeliveries(2));
    // A late end of the transfer could bring a second delivery; draining gives it time to show.
    qxtest::drainEvents();
    EXPECT_EQ(requester->timesDelivered(running), 1);
    // The type's waiting request was cancelled too.
    EXPECT_EQ(next->error().value_or(fnd::Error()).code, 3072);
}

// The session's end: the running request is delivered at once, the waiting ones at their turn
// without a handler, each once with the cancellation; what is asked afterwards runs as usual.
TEST_F(APIDataEngineTest, CancellingAllEndsTheRunningAndTheWaitingButNotWhatComesAfter)
{
    routeStallingAfter(10);
    auto running = makeRequest(service->url(QStringLiteral("/stall")));
    auto waiting = makeRequest(service->url(QStringLiteral("/fast")));
    engine->getData(running);
    engine->getData(waiting);
    ASSERT_TRUE(qxtest::runUntil([&] { return service->stalledAnswers() == 1; }));

    engine->cancelAllRequests();
    // Handed over while the cancelled `waiting` may still be queued. The cancellation must
    // therefore be tied to the requests present at the call and not be a lasting state of the
    // engine.
    auto after = makeRequest(service->url(QStringLiteral("/fast")));
    engine->getData(after);
    service->releaseStalled();
    ASSERT_TRUE(waitForDeliveries(3));
    qxtest::drainEvents();
    EXPECT_EQ(requester->delivered, (std::vector{running, waiting, after}));
    for (const auto& cancelled : {running, waiting}) {
        EXPECT_TRUE(QXAPIDataOperation::isCancelledError(cancelled->error()));
        EXPECT_EQ(requester->timesDelivered(cancelled), 1);
    }
    EXPECT_FALSE(after->error());
    EXPECT_EQ(*after->resultAs<QString>(), QStringLiteral("fast"));
    // This one is `after`; the cancelled `waiting` asked for the same path but made no transfer.
    EXPECT_EQ(service->requestsForPath(QStringLiteral("/fast")).size(), 1);
}

TEST_F(APIDataEngineTest, DetachedRequesterHearsNothingButTheRequestStillRuns)
{
    auto request = makeRequest(service->url(QStringLiteral("/fast")));
    auto other = std::make_shared<Requester>();
    // Built by hand because makeRequest() always names the fixture's requester, and this request
    // needs another one that stays attached.
    auto kept = std::make_shared<QXAPIDataRequest>(other, QStringLiteral("test/get"));
    kept->addParamForKey(service->url(QStringLiteral("/fast")), QStringLiteral("url"));
    engine->getData(request);
    engine->getData(kept);
    // Detaches the requester and does not stop its requests: both handlers still answer, and the
    // detached request still gets its result.
    engine->cancelRequestsForDelegate(requester.get());

    // `kept` was handed over last and requests run in order, so its delivery means that the
    // detached one has finished as well.
    ASSERT_TRUE(qxtest::runUntil([&] { return other->delivered.size() == 1; }));
    EXPECT_TRUE(requester->delivered.empty());
    EXPECT_EQ(handlerLog().answers.size(), 2u);
    EXPECT_EQ(*request->resultAs<QString>(), QStringLiteral("fast"));

    // A requester that is simply gone is not called either.
    auto orphan = makeRequest(service->url(QStringLiteral("/fast")));
    engine->getData(orphan);
    std::weak_ptr<Requester> weak = requester;
    // Drops the last strong reference. The expired pointer below shows that neither request nor
    // engine keeps a requester alive.
    requester.reset();
    // Watches the handler log, since no delivery is expected and waitForDeliveries() would go
    // through the requester that was just released.
    ASSERT_TRUE(qxtest::runUntil([&] { return handlerLog().answers.size() == 3; }));
    EXPECT_TRUE(weak.expired());
}

TEST_F(APIDataEngineTest, FailuresAndBadBodiesBecomeErrorsDeliveredOnce)
{
    // Its certificate comes from an authority missing from the list given in SetUp(), so the
    // connection must fail before a request is sent.
    auto untrusted = peer::WebServiceFixture::https(peer::TestCertificateAuthority::untrusted());
    untrusted->route(QStringLiteral("GET"), QStringLiteral("/fast"), peer::WebReply::text(200, "secret"));
    service->route(QStringLiteral("GET"), QStringLiteral("/error500"), peer::WebReply::text(500, "boom"));
    service->route(QStringLiteral("GET"), QStringLiteral("/missing-unframed"), [](const peer::WebRequest&) {
        auto reply = peer::WebReply::text(404, "nothing here");
        // Closing the connection marks the end of this body, with no length given; the 404 must
        // still reach the handler as a status and not become a connection error.
        reply.framing = peer::WebReply::Framing::Close;
        return reply;
    });
    service->route(QStringLiteral("GET"), QStringLiteral("/badjson"), [](const peer::WebRequest&) {
        // The object is never closed, so the transfer succeeds and the parsing fails. That has to
        // end as the handler's -1, not as a network error.
        auto reply = peer::WebReply::text(200, "{\"status\": 0,", "application/json").inPieces(5, std::chrono::milliseconds(1));
        reply.framing = peer::WebReply::Framing::Chunked;
        return reply;
    });
    service->route(QStringLiteral("GET"), QStringLiteral("/cut"), [](const peer::WebRequest&) {
        auto reply = peer::WebReply::text(200, patternBody(500));
        // Sends 50 of the 500 bytes and then waits, which leaves a half-received body for
        // dropConnections() to cut off.
        reply.stallAfter = 50;
        return reply;
    });

    // The order of the rows matters: the stalling one must be last because it blocks the queue,
    // and the check on the log at the end counts on the untrusted server being at index 3.
    const struct {
        const char* what;
        QUrl url;
        QString type;
        QString domain;
        int code; // 0: any code of the domain
    } cases[] = {
        {"server error", service->url(QStringLiteral("/error500")), QStringLiteral("test/get"),
         QStringLiteral("TestService"), 500},
        {"not found without a length", service->url(QStringLiteral("/missing-unframed")), QStringLiteral("test/get"),
         QStringLiteral("TestService"), 404},
        {"bad JSON body", service->url(QStringLiteral("/badjson")), QStringLiteral("test/json"),
         QStringLiteral("TestService"), -1},
        {"untrusted certificate", untrusted->url(QStringLiteral("/fast")), QStringLiteral("test/get"),
         net::URLErrorDomain, 0},
        {"connection lost mid-body", service->url(QStringLiteral("/cut")), QStringLiteral("test/get"),
         net::URLErrorDomain, 0},
    };
    std::vector<std::shared_ptr<QXAPIDataRequest>> requests;
    for (const auto& c : cases) {
        requests.push_back(makeRequest(c.url, false, c.type));
        engine->getData(requests.back());
    }
    // Four deliveries and one stalled answer mean that the first four rows are done and the last
    // is mid-body, the moment the connection has to be dropped.
    ASSERT_TRUE(qxtest::runUntil([&] { return requester->delivered.size() == 4 && service->stalledAnswers() == 1; }));
    service->dropConnections();
    ASSERT_TRUE(waitForDeliveries(5));
    qxtest::drainEvents();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(requester->timesDelivered(requests[i]), 1);
        ASSERT_TRUE(requests[i]->error());
        EXPECT_EQ(requests[i]->error()->domain, cases[i].domain);
        // For the network failures only the domain is fixed, since the exact code may depend on
        // how the connection broke.
        if (cases[i].code != 0) {
            EXPECT_EQ(requests[i]->error()->code, cases[i].code);
        }
    }
    EXPECT_EQ(requester->delivered.size(), std::size(cases));
    // No byte of the untrusted server's body reached the handler.
    EXPECT_TRUE(untrusted->requests().isEmpty());
    // The handler is also called for a failed connection, but without a body. Index 3 is the
    // untrusted row, as answers are logged in the order of the table.
    EXPECT_FALSE(handlerLog().answers[3].data.has_value());
}

TEST_F(APIDataEngineTest, UploadProgressReachesTheReceiver)
{
    service->route(QStringLiteral("POST"), QStringLiteral("/upload"), [](const peer::WebRequest& request) {
        // Answers with the number of bytes received, so the result shows whether the whole body
        // arrived.
        return peer::WebReply::text(200, QByteArray::number(request.body.size()));
    });
    auto progress = std::make_shared<ProgressLog>();
    auto upload = makeRequest(service->url(QStringLiteral("/upload")));
    // The "body" parameter is what makes EchoHandler send a POST.
    upload->addParamForKey(patternBody(300000), QStringLiteral("body"));
    upload->setProgressReceiver(progress);
    engine->getData(upload);
    ASSERT_TRUE(waitForDeliveries(1));
    EXPECT_EQ(*upload->resultAs<QString>(), QStringLiteral("300000"));
    ASSERT_FALSE(progress->sent.empty());
    // Only the last report is fixed, at 300000 of 300000; how many come before it depends on how
    // the body is split for sending.
    EXPECT_EQ(progress->sent.back(), (std::pair<std::uint64_t, std::uint64_t>(300000, 300000)));
}

TEST_F(APIDataEngineTest, DebugDescriptionRedactsTheToken)
{
    service->route(QStringLiteral("GET"), QStringLiteral("/api/stall"), [](const peer::WebRequest&) {
        auto reply = peer::WebReply::text(200, patternBody(100));
        // Holding back 90 of the 100 bytes keeps the operation running while its description is
        // taken.
        reply.stallAfter = 10;
        return reply;
    });
    auto request = makeRequest(service->url(QStringLiteral("/api/stall")), true);
    request->addParamForKey(QStringLiteral("hunter2"), QStringLiteral("password"));
    // Built directly, with an empty engine pointer, because the test needs the operation itself
    // while it runs. It must therefore start, cancel and finish without an engine.
    auto operation = std::make_shared<QXAPIDataOperation>(context, request, QXAPIHandlerClass::of<EchoHandler>(),
                                                          std::weak_ptr<QXAPIDataEngine>());
    operation->start();
    // start() has to reach this state before it returns; no events are processed in between.
    ASSERT_EQ(operation->state(), QXAPIDataOperation::State::Executing);
    const QString description = operation->debugDescription();
    // The field's name stays visible so that one can tell a token was sent, while its value and
    // the password parameter must not appear.
    EXPECT_TRUE(description.contains(QStringLiteral("Authorization: <redacted"))) << description.toStdString();
    EXPECT_FALSE(description.contains(QStringLiteral("tok-123")));
    EXPECT_FALSE(description.contains(QStringLiteral("hunter2")));
    // Finishes the operation within the call, with the same cancellation code as a request
    // cancelled through the engine.
    operation->cancel();
    EXPECT_EQ(operation->state(), QXAPIDataOperation::State::Finished);
    EXPECT_EQ(request->error().value_or(fnd::Error()).code, 3072);
}

TEST(APIDataRequest, ParametersTypesAndDebugDescription)
{
    QXAPIDataRequest request;
    EXPECT_TRUE(request.params().isEmpty());
    // A null value and, in the next line, an empty key are both ignored, so four calls leave two
    // parameters.
    request.addParamForKey(QVariant(), QStringLiteral("none"));
    request.addParamForKey(QStringLiteral("v"), QString());
    request.addParamForKey(QStringLiteral("hunter2"), QStringLiteral("password"));
    request.addParamForKey(QStringLiteral("visible"), QStringLiteral("folder"));
    EXPECT_EQ(request.params().size(), 2);
    request.setRequestType(QStringLiteral("a/b"));
    EXPECT_TRUE(request.isKindOfRequestType(QStringLiteral("a/b")));
    EXPECT_TRUE(request.isKindOfRequestTypes({QStringLiteral("x"), QStringLiteral("a/b")}));
    EXPECT_FALSE(request.isKindOfRequestTypes({QStringLiteral("x")}));
    const QString description = request.debugDescription();
    // Hiding depends on the parameter: the value under "password" is left out, the one under
    // "folder" is shown.
    EXPECT_FALSE(description.contains(QStringLiteral("hunter2")));
    EXPECT_TRUE(description.contains(QStringLiteral("visible")));
}

TEST(APIDataOperation, TokenOriginsAreHttpsWithTheSameHostAndPort)
{
    // One base with the default port and one with its own port. The path "/v1" plays no part:
    // "/other" on the same host is allowed.
    const QList<QUrl> bases = {QUrl(QStringLiteral("https://api.example.test/v1")),
                               QUrl(QStringLiteral("https://files.example.test:8443"))};
    // The rows vary one part at a time: host in capitals with the default port 443 written out, a
    // matching special port, another scheme, a wrong or missing port. Two more hold the base's
    // host only as the start of a longer name or inside the query, so comparing text by prefix or
    // search would wrongly accept them. An empty address is refused.
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://api.example.test/v1/contacts", true},
        {"https://API.example.test:443/other", true},
        {"https://files.example.test:8443/x", true},
        {"http://api.example.test/v1", false},
        {"https://api.example.test:444/v1", false},
        {"https://files.example.test/x", false},
        {"https://api.example.test.evil.test/v1", false},
        {"https://evil.test/?https://api.example.test", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXAPIDataOperation::urlMayCarryAccessToken(QUrl(QString::fromLatin1(c.url)), bases), c.allowed)
            << c.url;
}

} // namespace apidataengine_test
