// How the loopback web services read requests: heads in any pieces, requests one after another
// on a connection, heads no sound client sends refused and the connection closed, and bodies
// handed to a route's sink as they come, so that a large upload is never held whole and holds
// up nobody else.
#include "tests/app/RawHttpClient.h"
#include "tests/peer/web/HttpRequestReader.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/peer/web/WholeRequests.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace app_test {
namespace {

using Fault = peer::HttpRequestReader::Fault;

// "METHOD target body" for each request read from `pieces` given one after another.
QStringList readRequests(const QList<QByteArray>& pieces, Fault* fault)
{
    peer::WholeRequests reader;
    QStringList requests;
    for (const QByteArray& piece : pieces)
        for (const auto& request : reader.add(piece))
            requests << QString::fromLatin1(request.head.method + ' ' + request.head.target + ' ' + request.body);
    *fault = reader.fault();
    return requests;
}

TEST(WebFixtureRequestsTest, TheReaderTakesHeadsInAnyPiecesAndRefusesWhatNoSoundClientSends)
{
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        QStringList requests;
        Fault fault;
    };
    const QByteArray longTarget = "GET /" + QByteArray(peer::HttpRequestReader::kMostHead, 'a');
    const Case cases[] = {
        {"head split over reads", {"GET /a?b=c HTT", "P/1.1\r\nHo", "st: x\r", "\n", "\r\n"}, {"GET /a?b=c "}, Fault::None},
        {"requests one after another in one read",
         {"PUT /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET /b HTTP/1.1\r\n\r\n"},
         {"PUT /a abc", "GET /b "},
         Fault::None},
        {"body split over reads", {"POST /a HTTP/1.1\r\ncontent-length: 5\r\n\r\nab", "c", "de"}, {"POST /a abcde"}, Fault::None},
        {"the same length twice", {"PUT /a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx"}, {"PUT /a x"}, Fault::None},
        {"an empty line before the request", {"\r\nGET / HTTP/1.0\r\n\r\n"}, {"GET / "}, Fault::None},
        {"a head still coming", {"GET / HTTP/1.1\r\nHost: x\r\n"}, {}, Fault::None},
        {"no version", {"GET /\r\n\r\n"}, {}, Fault::BadHead},
        {"another protocol", {"GET / HTTP/2.0\r\n\r\n"}, {}, Fault::BadHead},
        {"a space before the colon", {"GET / HTTP/1.1\r\nHost : x\r\n\r\n"}, {}, Fault::BadHead},
        {"a folded line", {"GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n"}, {}, Fault::BadHead},
        {"a control character in a value", {QByteArray("GET / HTTP/1.1\r\nA: b\0c\r\n\r\n", 29)}, {}, Fault::BadHead},
        {"lengths that differ", {"PUT /a HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"}, {}, Fault::BadHead},
        {"a negative length", {"PUT /a HTTP/1.1\r\nContent-Length: -1\r\n\r\n"}, {}, Fault::BadHead},
        {"a length past any file", {"PUT /a HTTP/1.1\r\nContent-Length: 9999999999999999999\r\n\r\n"}, {}, Fault::BadHead},
        {"a body in chunks", {"PUT /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"}, {}, Fault::Unsupported},
        {"a head without end", {longTarget.left(40000), longTarget.mid(40000)}, {}, Fault::HeadTooLarge},
        {"a good request, then a bad one", {"GET /a HTTP/1.1\r\n\r\nnonsense\r\n\r\n"}, {"GET /a "}, Fault::BadHead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fault fault = Fault::None;
        EXPECT_EQ(readRequests(c.pieces, &fault), c.requests);
        EXPECT_EQ(int(fault), int(c.fault));
    }
}

TEST(WebFixtureRequestsTest, AConnectionIsAnsweredRequestByRequestAndClosedAfterOneItCannotRead)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<int> statuses;
        QList<QByteArray> bodies;
        bool closed;
    };
    const Case cases[] = {
        {"requests one after another",
         "GET /a HTTP/1.1\r\nHost: h\r\n\r\nPUT /b HTTP/1.1\r\nContent-Length: 4\r\n\r\nbodyGET /nowhere HTTP/1.1\r\n\r\n",
         {200, 200, 404},
         {"a", "b:body", "not found"},
         false},
        {"a client waiting to send its body",
         "PUT /b HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\nok",
         {200},
         {"b:ok"},
         false},
        {"a bad head", "GET /a HTTP/1.1\r\n\r\nNONSENSE\r\n\r\nGET /a HTTP/1.1\r\n\r\n", {200, 400}, {"a", ""}, true},
        {"a head too large", "GET /" + QByteArray(100 * 1024, 'a'), {431}, {""}, true},
        {"a body in chunks", "PUT /b HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", {501}, {""}, true},
        {"a body too large to hold",
         "PUT /b HTTP/1.1\r\nContent-Length: " + QByteArray::number(peer::WebServiceFixture::kMostBodyInMemory + 1) + "\r\n\r\n",
         {413},
         {""},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fixture = peer::WebServiceFixture::http();
        fixture->route(QStringLiteral("GET"), QStringLiteral("/a"), peer::WebReply::text(200, "a"));
        fixture->route(QStringLiteral("PUT"), QStringLiteral("/b"),
                       [](const peer::WebRequest& request) { return peer::WebReply::text(200, "b:" + request.body); });
        RawHttpClient client(fixture->baseURL());
        ASSERT_TRUE(client.connect());
        client.send(c.bytes);
        for (qsizetype i = 0; i < c.statuses.size(); ++i) {
            const auto answer = client.answer();
            ASSERT_TRUE(answer) << i;
            EXPECT_EQ(answer->status, c.statuses.at(i)) << i;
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

// Takes a body as it comes; full once it holds `room` bytes, until a test makes room.
class HeldSink : public peer::WebBodySink {
public:
    void write(const QByteArray& piece) override { bytes += piece; }
    bool full() const override { return room >= 0 && bytes.size() >= room; }
    void finish() override { finished = true; }

    QByteArray bytes;
    qsizetype room = -1;
    bool finished = false;
};

class WebFixtureStreamedBodyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture->streamBodies(QStringLiteral("PUT"), QStringLiteral("/up/.+"), [this](const peer::WebRequest&) {
            auto sink = std::make_shared<HeldSink>();
            sink->room = room;
            sinks.push_back(sink);
            return sink;
        });
        fixture->routeMatching(QStringLiteral("PUT"), QStringLiteral("/up/.+"), [this](const peer::WebRequest& request) {
            const auto* sink = dynamic_cast<const HeldSink*>(request.bodySink.get());
            ++routed;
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
    ASSERT_TRUE(qxtest::runUntil([&] { return sunk() == 1200; }));

    RawHttpClient other(fixture->baseURL());
    ASSERT_TRUE(other.connect());
    other.send("GET /other HTTP/1.1\r\nHost: h\r\n\r\n");
    const auto otherAnswer = other.answer();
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
    EXPECT_EQ(fixture->requests().back().bodyLength, body.size());
    EXPECT_FALSE(fixture->requests().back().bodySink);
}

TEST_F(WebFixtureStreamedBodyTest, ABodyCutShortIsDroppedUnansweredWithItsSink)
{
    RawHttpClient uploader(fixture->baseURL());
    ASSERT_TRUE(uploader.connect());
    uploader.send(head(5000) + QByteArray(1000, 'u'));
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
    room = 1;
    RawHttpClient uploader(fixture->baseURL());
    ASSERT_TRUE(uploader.connect());
    uploader.send(head(body.size()) + body);
    ASSERT_TRUE(qxtest::runUntil([&] { return !sinks.empty() && sunk() != 0; }));
    const auto sink = sinks.front().lock();
    ASSERT_TRUE(sink) << "the whole body went in";
    const qsizetype first = sink->bytes.size();
    // The service reads nothing more while the client sends what the connection takes.
    (void)qxtest::runUntil([&] { return uploader.unsent() == 0 || sink->bytes.size() != first; }, std::chrono::milliseconds(300));
    qxtest::drainEvents();
    EXPECT_EQ(sink->bytes.size(), first);

    sink->room = -1;
    sink->ready();
    const auto answer = uploader.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, QByteArray::number(body.size()) + " in memory 0");
}

} // namespace
} // namespace app_test
