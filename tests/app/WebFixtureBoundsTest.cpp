// What a loopback web service gives a client at most: a head that does not come whole and an
// idle connection are closed within their bound, connections past the limit wait for a free
// place, a body longer than a route may hold is refused before it comes, and answers a client
// does not read are not produced ahead of it.
#include "tests/app/RawHttpClient.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <chrono>
#include <memory>
#include <vector>

namespace app_test {
namespace {

using namespace std::chrono_literals;

// A GET of "/a" on `client`, answered "a".
void expectAnsweredA(RawHttpClient& client)
{
    const auto answer = client.get("/a");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "a");
}

TEST(WebFixtureBoundsTest, ASlowHeadAndAnIdleConnectionAreClosedWithinTheBound)
{
    peer::WebServiceLimits limits;
    limits.head = 300ms;
    auto fixture = peer::WebServiceFixture::https(peer::TestCertificateAuthority::shared(), limits);
    fixture->route(QStringLiteral("GET"), QStringLiteral("/a"), peer::WebReply::text(200, "a"));

    RawHttpClient slow(fixture->baseURL());
    ASSERT_TRUE(slow.connect());
    slow.send("GET /a HTTP/1.1\r\nHo");
    RawHttpClient idle(fixture->baseURL());
    ASSERT_TRUE(idle.connect());
    ASSERT_NO_FATAL_FAILURE(expectAnsweredA(idle));

    EXPECT_TRUE(slow.closedByService()) << "a head that never ends is held";
    EXPECT_TRUE(idle.closedByService()) << "an idle connection is held";
    // The service itself goes on.
    RawHttpClient next(fixture->baseURL());
    ASSERT_TRUE(next.connect());
    expectAnsweredA(next);
}

TEST(WebFixtureBoundsTest, ConnectionsBeyondTheLimitWaitUntilIdleOnesAreLetGo)
{
    peer::WebServiceLimits limits;
    limits.connections = 3;
    limits.head = 300ms;
    auto fixture = peer::WebServiceFixture::http(limits);
    fixture->route(QStringLiteral("GET"), QStringLiteral("/a"), peer::WebReply::text(200, "a"));
    std::vector<std::unique_ptr<RawHttpClient>> idle;
    for (int i = 0; i < limits.connections; ++i) {
        idle.push_back(std::make_unique<RawHttpClient>(fixture->baseURL()));
        ASSERT_TRUE(idle.back()->connect());
    }
    RawHttpClient beyond(fixture->baseURL());
    ASSERT_TRUE(beyond.connect());
    // The idle ones go within their bound; the one that waited is served then, and goes too.
    for (const auto& client : idle)
        EXPECT_TRUE(client->closedByService());
    EXPECT_TRUE(beyond.closedByService()) << "a connection past the limit is held for good";
    RawHttpClient next(fixture->baseURL());
    ASSERT_TRUE(next.connect());
    expectAnsweredA(next);
}

TEST(WebFixtureBoundsTest, ABodyLongerThanARouteHoldsIsRefusedBeforeItComes)
{
    auto fixture = peer::WebServiceFixture::http();
    int routed = 0;
    fixture->route(QStringLiteral("PUT"), QStringLiteral("/b"), [&](const peer::WebRequest&) {
        ++routed;
        return peer::WebReply::text(200, "taken");
    });
    RawHttpClient client(fixture->baseURL());
    ASSERT_TRUE(client.connect());
    // Only the head goes: the answer comes without the body.
    client.send("PUT /b HTTP/1.1\r\nHost: h\r\nContent-Length: " + QByteArray::number(peer::WebServiceLimits().mostBodyInMemory + 1)
                + "\r\n\r\n");
    const auto answer = client.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
    EXPECT_TRUE(client.closedByService());
    EXPECT_EQ(routed, 0);
}

TEST(WebFixtureBoundsTest, AnswersAClientDoesNotReadAreNotProducedAheadOfIt)
{
    auto fixture = peer::WebServiceFixture::http();
    const QByteArray megabyte(1 << 20, 'm');
    fixture->route(QStringLiteral("GET"), QStringLiteral("/big"), peer::WebReply::text(200, megabyte));
    fixture->route(QStringLiteral("GET"), QStringLiteral("/other"), peer::WebReply::text(200, "other"));
    RawHttpClient reader(fixture->baseURL());
    ASSERT_TRUE(reader.connect());
    reader.readNoMore();
    constexpr int kRequests = 64;
    QByteArray requests;
    for (int i = 0; i < kRequests; ++i)
        requests += "GET /big HTTP/1.1\r\nHost: h\r\n\r\n";
    reader.send(requests);
    ASSERT_TRUE(qxtest::runUntil([&] { return reader.unsent() == 0 && fixture->bodyBytesWritten() > 0; }));

    // Whatever the service did with the requests, it did while it answered another client.
    RawHttpClient other(fixture->baseURL());
    ASSERT_TRUE(other.connect());
    const auto answer = other.get("/other");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "other");
    // No more than the connection holds on its way (the systems' buffers at both ends), far
    // from every answer asked for.
    EXPECT_LT(fixture->bodyBytesWritten(), qint64(megabyte.size()) * kRequests / 3);
}

} // namespace
} // namespace app_test
