// How the loopback web services read requests: requests one after another on a connection
// answered in their order and whole, heads no sound client sends refused and the connection
// closed, and bodies handed to a route's sink as they come, so that a large upload is never held
// whole and holds up nobody else.
#include "tests/app/RawHttpClient.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace app_test {
namespace {

// Each case's bytes go out in one write, and the answers are then taken off the same connection in
// turn, so an answer missing or out of order shows up at its index.
TEST(WebFixtureRequestsTest, AConnectionIsAnsweredRequestByRequestAndClosedAfterOneItCannotRead)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<int> statuses;
        // May be shorter than `statuses`: the loop compares a body only while one is listed, so
        // refusals leave this empty and are checked by status alone.
        QList<QByteArray> bodies; // of the first answers (a refusal's is the server's own)
        bool closed;
    };
    // Declared ahead of the table because the last case computes its length from it: 1000 + 1 =
    // 1001 bytes declared and none sent, so the 413 has to come from the head alone.
    peer::WebServiceLimits limits;
    limits.mostBodyInMemory = 1000;
    // Several refused cases put a sound GET after the bad request, so a connection that wrongly
    // read on would have something to answer. The head that is too large has no blank line at its
    // end, so its 431 must come while the head is still incomplete.
    const Case cases[] = {
        {"requests one after another",
         "GET /a HTTP/1.1\r\nHost: h\r\n\r\nPUT /b HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\nbodyGET /nowhere HTTP/1.1\r\nHost: h\r\n\r\n",
         {200, 200, 404},
         {"a", "b:body", "not found"},
         false},
        {"a client waiting to send its body",
         "PUT /b HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\nok",
         {200},
         {"b:ok"},
         false},
        {"a body in chunks", "PUT /b HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", {200}, {"b:ok"}, false},
        {"lines ended by a bare line feed", "GET /a HTTP/1.1\nHost: h\n\nGET /a HTTP/1.1\r\nHost: h\r\n\r\n", {200, 200}, {"a", "a"}, false},
        {"a target in absolute form", "GET http://h/a HTTP/1.1\r\nHost: h\r\n\r\n", {200}, {"a"}, false},
        {"no host from a client of the version before", "GET /a HTTP/1.0\r\n\r\n", {200}, {"a"}, true},
        {"the client ends the connection",
         "GET /a HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\nGET /a HTTP/1.1\r\nHost: h\r\n\r\n",
         {200},
         {"a"},
         true},
        {"no host", "GET /a HTTP/1.1\r\n\r\nGET /a HTTP/1.1\r\nHost: h\r\n\r\n", {400}, {}, true},
        {"two hosts", "GET /a HTTP/1.1\r\nHost: h\r\nHost: i\r\n\r\nGET /a HTTP/1.1\r\nHost: h\r\n\r\n", {400}, {}, true},
        {"a bad head", "GET /a HTTP/1.1\r\nHost: h\r\n\r\nNONSENSE\r\n\r\nGET /a HTTP/1.1\r\nHost: h\r\n\r\n", {200}, {"a"}, true},
        {"a head too large", "GET /a HTTP/1.1\r\nHost: h\r\nA: " + QByteArray(100 * 1024, 'a'), {431}, {}, true},
        {"a body too large to hold",
         "PUT /b HTTP/1.1\r\nHost: h\r\nContent-Length: " + QByteArray::number(limits.mostBodyInMemory + 1) + "\r\n\r\n",
         {413},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case keeps `requests()` to that case's own and lets the
        // connection number be compared with 1.
        auto fixture = peer::WebServiceFixture::http(limits);
        fixture->route(QStringLiteral("GET"), QStringLiteral("/a"), peer::WebReply::text(200, "a"));
        fixture->route(QStringLiteral("PUT"), QStringLiteral("/b"),
                       [](const peer::WebRequest& request) { return peer::WebReply::text(200, "b:" + request.body); });
        RawHttpClient client(fixture->baseURL());
        ASSERT_TRUE(client.connect());
        client.send(c.bytes);
        for (qsizetype i = 0; i < c.statuses.size(); ++i) {
            const auto answer = client.answer();
            // A fatal assertion leaves the whole test, not just this case, so the cases after it
            // are not run; the trace above names the one that stopped it.
            ASSERT_TRUE(answer) << i;
            EXPECT_EQ(answer->status, c.statuses.at(i)) << i;
            if (i < c.bodies.size())
                EXPECT_EQ(answer->body, c.bodies.at(i)) << i;
        }
        if (c.closed) {
            EXPECT_TRUE(client.closedByService());
        }
        // Requests of one connection are numbered alike.
        for (const peer::WebRequest& request : fixture->requests())
            EXPECT_EQ(request.connection, 1);
    }
}

// A body given in pieces of at most `piece` bytes, as a file read from the disk is.
class PiecesSource : public peer::WebBodySource {
public:
    explicit PiecesSource(QByteArray bytes) : bytes_(std::move(bytes)) {}
    // The length of the whole body, not of what is left; reading does not change it.
    qint64 size() const override { return bytes_.size(); }
    QByteArray read(qint64 most) override
    {
        // `mid` stops at the end of the bytes, so the last piece may be short and a read past the
        // end gives an empty one. With `most` at 64 KiB or more, 3 MiB comes in 48 pieces. The
        // template argument is spelled out because `most` and the constant differ in type.
        const QByteArray piece = bytes_.mid(at_, std::min<qint64>(most, 64 * 1024));
        at_ += piece.size();
        return piece;
    }
    bool failed() const override { return false; }

private:
    QByteArray bytes_;
    qsizetype at_ = 0;
};

// Requests sent one after another without waiting, over TLS, as a client that pipelines them.
class WebFixturePipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The short answer that the tests ask for behind a slower or odder request, to see that it
        // comes second and undamaged.
        fixture->route(QStringLiteral("GET"), QStringLiteral("/other"), peer::WebReply::text(200, "other"));
        ASSERT_TRUE(client.connect());
    }

    // Must stay declared before `client`, whose initialiser reads the address from it; members are
    // built in this order and destroyed in reverse, so the client goes first.
    std::unique_ptr<peer::WebServiceFixture> fixture = peer::WebServiceFixture::https();
    RawHttpClient client{fixture->baseURL()};
};

TEST_F(WebFixturePipelineTest, AStreamedDownloadThenAGetAreAnsweredInOrderAndWhole)
{
    QByteArray content(3 << 20, '\0');
    // The pattern repeats every 23 bytes, which does not divide the 64 KiB piece: the second piece
    // starts at 'a' + 65536 % 23 = 'j', not 'a'. A piece lost or sent twice therefore changes the
    // content instead of blending in.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char('a' + i % 23);
    fixture->route(QStringLiteral("GET"), QStringLiteral("/big"), [content](const peer::WebRequest&) {
        peer::WebReply reply = peer::WebReply::text(200, {}, "application/octet-stream");
        // A new source for each request, since a source remembers how far it has been read and
        // could not serve a second download from the start.
        reply.source = std::make_shared<PiecesSource>(content);
        return reply;
    });
    client.send("GET /big HTTP/1.1\r\nHost: h\r\n\r\nGET /other HTTP/1.1\r\nHost: h\r\n\r\n");
    const auto download = client.answer();
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    // Compared as a plain truth value so that a failure does not print megabytes of content.
    EXPECT_TRUE(download->body == content) << "the download is not whole";
    const auto other = client.answer();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->body, "other");
}

TEST_F(WebFixturePipelineTest, AnUploadThenAGetAreAnsweredInOrder)
{
    // The upload's answer comes once its body is put away, on a later turn of the event loop.
    fixture->route(QStringLiteral("PUT"), QStringLiteral("/up"), [](const peer::WebRequest& request) {
        // Copied out of the request because the answer is made after this handler has returned,
        // when the reference can no longer be relied on.
        const QByteArray body = request.body;
        return peer::WebReply::deferred([body](const peer::WebReply::Answer& answer) {
            QTimer::singleShot(0, [answer, body] { answer(peer::WebReply::text(201, "stored " + body)); });
        });
    });
    client.send("PUT /up HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\nbodyGET /other HTTP/1.1\r\nHost: h\r\n\r\n");
    const auto upload = client.answer();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 201);
    EXPECT_EQ(upload->body, "stored body");
    const auto other = client.answer();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->body, "other");
}

TEST_F(WebFixturePipelineTest, AHeadAnswerCarriesNoBody)
{
    fixture->route(QStringLiteral("GET"), QStringLiteral("/page"), peer::WebReply::text(200, "the page"));
    client.send("HEAD /page HTTP/1.1\r\nHost: h\r\n\r\nGET /other HTTP/1.1\r\nHost: h\r\n\r\n");
    // Read without a body: a reader going by the Content-Length of 8 would take the first eight
    // bytes of the next answer for the page.
    const auto head = client.headAnswer();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // The length of "the page", which a GET would have carried; only a GET route is registered,
    // and it serves the HEAD too.
    EXPECT_EQ(head->header("Content-Length"), "8");
    // What follows the head is the next answer, not a body.
    const auto other = client.answer();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
    EXPECT_EQ(other->body, "other");
}

// Takes a body as it comes; full once it holds `room` bytes, until a test makes room.
class HeldSink : public peer::WebBodySink {
public:
    // Takes a piece whole even when it goes past `room`; the bound shows only in what `full()`
    // says afterwards.
    void write(const QByteArray& piece) override { bytes += piece; }
    bool full() const override { return room >= 0 && bytes.size() >= room; }
    void finish() override { finished = true; }

    QByteArray bytes;
    // Negative means no bound. With 1, the sink is empty and not full at first, and full after any
    // piece that has bytes in it.
    qsizetype room = -1;
    bool finished = false;
};

// The sink made when an upload starts gathers its bytes, and the route then answers with two
// numbers: what the finished sink holds and what the request itself carries in memory. "2000 in
// memory 0" thus means that the whole body went through the sink.
class WebFixtureStreamedBodyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture->streamBodies(QStringLiteral("PUT"), QStringLiteral("/up/.+"), [this](const peer::WebRequest&) {
            auto sink = std::make_shared<HeldSink>();
            // Copied when the sink is made, so a test has to set the fixture's `room` before it
            // sends the upload; later changes go to the sink itself.
            sink->room = room;
            sinks.push_back(sink);
            return sink;
        });
        fixture->routeMatching(QStringLiteral("PUT"), QStringLiteral("/up/.+"), [this](const peer::WebRequest& request) {
            const auto* sink = dynamic_cast<const HeldSink*>(request.bodySink.get());
            ++routed;
            // A first number of -1 tells that the route ran without a `HeldSink` or before its
            // `finish()`.
            return peer::WebReply::text(200, QByteArray::number(sink && sink->finished ? sink->bytes.size() : -1) + " in memory "
                                                 + QByteArray::number(request.body.size()));
        });
        fixture->route(QStringLiteral("GET"), QStringLiteral("/other"), peer::WebReply::text(200, "other"));
    }
    // The bytes the first sink took so far; -1 before it is made or once it is gone.
    qsizetype sunk() const
    {
        const auto sink = sinks.empty() ? nullptr : sinks.front().lock();
        return sink ? sink->bytes.size() : -1;
    }
    static QByteArray head(qint64 length)
    {
        return "PUT /up/file HTTP/1.1\r\nHost: h\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
    }

    std::unique_ptr<peer::WebServiceFixture> fixture = peer::WebServiceFixture::http();
    // Weak, so that the tests do not keep a sink alive and can see when the service lets go of it.
    std::vector<std::weak_ptr<HeldSink>> sinks;
    qsizetype room = -1;
    int routed = 0;
};

TEST_F(WebFixtureStreamedBodyTest, ABodyReachesItsSinkAsItComesAndOthersAreAnsweredMeanwhile)
{
    const QByteArray body(2000, 'u');
    RawHttpClient uploader(fixture->baseURL());
    ASSERT_TRUE(uploader.connect());
    uploader.send(head(body.size()) + body.left(1200));
    // Waiting for exactly 1200 of the 2000 bytes shows that they reach the sink while the request
    // is still incomplete.
    ASSERT_TRUE(qxtest::runUntil([&] { return sunk() == 1200; }));

    RawHttpClient other(fixture->baseURL());
    ASSERT_TRUE(other.connect());
    const auto otherAnswer = other.get("/other");
    ASSERT_TRUE(otherAnswer);
    EXPECT_EQ(otherAnswer->body, "other");
    EXPECT_FALSE(uploader.hasAnswer());
    EXPECT_EQ(routed, 0);

    uploader.send(body.mid(1200));
    const auto answer = uploader.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "2000 in memory 0");
    EXPECT_TRUE(sinks.front().expired()) << "held after its answer";
    ASSERT_EQ(fixture->requests().size(), 2);
    // The upload is the last one recorded although it began first, as its body was completed after
    // the other client had its answer.
    EXPECT_EQ(fixture->requests().back().bodyLength, body.size());
    // A recorded request that kept its sink would hold the whole upload for as long as the record
    // lasts.
    EXPECT_FALSE(fixture->requests().back().bodySink);
}

TEST_F(WebFixtureStreamedBodyTest, ABodyCutShortIsDroppedUnansweredWithItsSink)
{
    RawHttpClient uploader(fixture->baseURL());
    ASSERT_TRUE(uploader.connect());
    uploader.send(head(5000) + QByteArray(1000, 'u'));
    // Besides the count, this makes sure that a sink exists before `sinks.front()` is used below.
    ASSERT_TRUE(qxtest::runUntil([&] { return sunk() == 1000; }));
    uploader.abort();
    ASSERT_TRUE(qxtest::runUntil([&] { return sinks.front().expired(); }));
    EXPECT_EQ(routed, 0);
    EXPECT_TRUE(fixture->requests().isEmpty());
}

TEST_F(WebFixtureStreamedBodyTest, AFullSinkHoldsTheConnectionUntilItTakesMore)
{
    // Several reads' worth: the connection reads one piece at a time.
    const QByteArray body(3 << 20, 'u');
    // Any first piece fills the sink, however large the read that brought it.
    room = 1;
    RawHttpClient uploader(fixture->baseURL());
    ASSERT_TRUE(uploader.connect());
    uploader.send(head(body.size()) + body);
    // -1 ends the wait as well: the sink is then already gone, and the assertion on the lock
    // reports it.
    ASSERT_TRUE(qxtest::runUntil([&] { return !sinks.empty() && sunk() != 0; }));
    const auto sink = sinks.front().lock();
    ASSERT_TRUE(sink) << "the whole body went in";
    const qsizetype first = sink->bytes.size();
    // The service reads nothing more while the client sends what the connection takes.
    (void)qxtest::runUntil([&] { return uploader.unsent() == 0 || sink->bytes.size() != first; }, std::chrono::milliseconds(300));
    qxtest::drainEvents();
    EXPECT_EQ(sink->bytes.size(), first);

    // Room is made before `ready()` is called, so that the sink no longer says it is full if it is
    // asked again at once.
    sink->room = -1;
    sink->ready();
    const auto answer = uploader.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, QByteArray::number(body.size()) + " in memory 0");
}

} // namespace
} // namespace app_test
