/*
 * Covers the exchange with the load balancer from both ends: the URL that is asked for, and how
 * the answer becomes a server and port or an error event. A reply is split into fields, its host
 * must pass as an address or as a name within the accepted domain, and only then does the network
 * hold a server. The status tests call the reply handler directly and read the outcome from a
 * recording delegate. Two small formatting helpers are tested at the end.
 */
#include "platform/foundation/Clock.h"
#include "protocol/QXNetwork.h"
#include "tests/protocol/RecordingNetworkDelegate.h"

#include <gtest/gtest.h>

namespace balancer_reply_test {

using protocol_test::RecordingNetworkDelegate;

TEST(LoadBalancerRequest, URL)
{
    const QString ua = QStringLiteral("mqx1.2.3.4/iOS12/Apple/x86_64");
    // The ssl parameter is there only when asked for; without it the query begins with a bare
    // ampersand, as the second URL shows. Slashes in the user agent stay as they are.
    EXPECT_EQ(QXNetwork::QX_loadBalancerURLWithBaseNumberUserAgentSSL(QStringLiteral("https://lb.qx.pl"), 12345, ua, true)
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("https://lb.qx.pl/appsvc/appmsg_mqx.asp?ssl=1&fmnumber=12345&version=mqx1.2.3.4/iOS12/Apple/x86_64&lastmsg=0"));
    EXPECT_EQ(QXNetwork::QX_loadBalancerURLWithBaseNumberUserAgentSSL(QStringLiteral("https://lb.qx.pl"), 0, ua, false)
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("https://lb.qx.pl/appsvc/appmsg_mqx.asp?&fmnumber=0&version=mqx1.2.3.4/iOS12/Apple/x86_64&lastmsg=0"));
    // Characters that may not stand in a query value are escaped; the URL's own are not.
    EXPECT_EQ(QXNetwork::QX_loadBalancerURLWithBaseNumberUserAgentSSL(QStringLiteral("http://h:8080"), 1,
                                                                      QStringLiteral("a b&c=ż"), true)
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("http://h:8080/appsvc/appmsg_mqx.asp?ssl=1&fmnumber=1&version=a%20b%26c%3D%C5%BC&lastmsg=0"));
}

TEST(LoadBalancerReply, HostChecks)
{
    // Four non-empty parts are needed, the first from 1 to 255 and the others up to 255. A part is
    // worth its leading digits, so 1x counts 1, and +256 counts 0 and passes where a plain 256 is
    // refused.
    const std::pair<const char*, bool> addresses[] = {
        {"1.2.3.255", true},  {"0.2.3.4", false},  {"1.2.3", false},     {"1..3.4", false},
        {"1.2.3.256", false}, {"256.1.1.1", false}, {"1.2.3.4.5", false}, {"10.0.0.1x", true},
        // A part that does not begin with a digit counts 0, whatever sign it carries.
        {"+5.1.1.1", false},  {"-5.1.1.1", false},  {"5.+1.-1.x", true},  {"5.1.1.+256", true},
    };
    for (const auto& [host, valid] : addresses)
        EXPECT_EQ(QXNetwork::QX_isValidIPAddress(QString::fromLatin1(host)), valid) << host;

    const QString domain = QStringLiteral("qx.pl");
    // A name passes if it is the domain itself or ends in a dot and the domain. The comparison is
    // exact, so other letter case or a final dot is refused.
    const std::pair<const char*, bool> names[] = {
        {"qx.pl", true},          {"im1.qx.pl", true},     {"a.b.qx.pl", true},
        {"evilqx.pl", false},     {"qx.pl.evil.com", false}, {"im.qx.pl.", false},
        {"QX.PL", false},         {"", false},
    };
    for (const auto& [host, valid] : names)
        EXPECT_EQ(QXNetwork::QX_isQXUrl(QString::fromLatin1(host), domain), valid) << host;
    EXPECT_FALSE(QXNetwork::QX_isQXUrl(QStringLiteral("anything"), QString()));
    // A numeric address needs no domain to compare with, so it passes even where no name would.
    EXPECT_TRUE(QXNetwork::QX_isValidQXServer(QStringLiteral("10.1.1.1"), QString()));
}

TEST(LoadBalancerReply, Parse)
{
    struct Case {
        QByteArray body;
        bool ok;
        const char* server;
        quint16 port;
    };
    // Blanks and colons both separate fields, and there must be exactly five; the third is the
    // host and the fourth the port. The port is read from its leading digits and cut to 16 bits:
    // 80abc gives 80, a80 gives 0, and 70000 gives 70000 - 65536 = 4464. A bad port does not
    // refuse the reply, a bad host does.
    const Case cases[] = {
        {"1 0 im1.qx.pl 443 1", true, "im1.qx.pl", 443},
        {"1:0:10.0.0.7:8443:x", true, "10.0.0.7", 8443},
        {"1 0 10.0.0.7 80abc 1", true, "10.0.0.7", 80},
        {"1 0 10.0.0.7 a80 1", true, "10.0.0.7", 0},
        {"1 0 10.0.0.7 70000 1", true, "10.0.0.7", 70000 & 0xFFFF},
        {"1 0 10.0.0.7 -5 1", true, "10.0.0.7", 0},  // a sign is not a digit
        {"1 0 10.0.0.7 +80 1", true, "10.0.0.7", 0},
        {"1 0 +5.1.1.1 443 1", false, "", 0},
        {"1 0  10.0.0.7 443 1", false, "", 0},   // two blanks make six fields
        {"1 0 10.0.0.7 443", false, "", 0},      // four fields
        {"1 0 evilqx.pl 443 1", false, "", 0},   // not inside the domain
        {"1 0 0.1.2.3 443 1", false, "", 0},
        {"", false, "", 0},
        {"1 0 \xff\xfe 443 1", false, "", 0},    // not UTF-8
    };
    for (const Case& c : cases) {
        // A new network for each case, so that a server kept from an earlier reply can't pass for
        // this one's.
        auto network = std::make_shared<QXNetwork>(std::weak_ptr<QXNetworkDelegate>());
        network->setAcceptedServerDomain(QStringLiteral("qx.pl"));
        EXPECT_EQ(network->QX_parseLoadBalancerResponseData(c.body), c.ok) << c.body.constData();
        EXPECT_EQ(network->server(), QString::fromLatin1(c.server)) << c.body.constData();
        // For a refused reply the port in the table is only a filler; what counts is that the
        // server stays empty.
        if (c.ok) {
            EXPECT_EQ(network->port(), c.port) << c.body.constData();
        }
    }
}

// Answers that make no socket: each status, and good statuses with replies that don't parse.
TEST(LoadBalancerReply, StatusEvents)
{
    struct Case {
        int status;
        QByteArray body;
        QStringList events;
    };
    // Only 200 and 409 go on to read the body, after their own first event. The 409 body has five
    // fields but a host outside the domain, so it fails like the malformed one. The 500 body would
    // parse, yet the status alone decides. Note that 400 is reported with the text of 404.
    const Case cases[] = {
        {200, "not five fields", {"willConnect", "didNotConnect Server response error"}},
        {409, "1 0 nowhere.example 1 1",
         {"willConnectWithInfo QXNetworkLoadBalancer409", "didNotConnect Server response error"}},
        {400, "", {"didNotConnect 404 error"}},
        {404, "", {"didNotConnect 404 error"}},
        {401, "", {"didNotConnect 401 error"}},
        {402, "", {"didNotConnect 402 error"}},
        {406, "", {"didNotConnect 406 error"}},
        {403, "", {"didNotConnect Unknown error"}},
        {500, "1 0 10.0.0.1 443 1", {"didNotConnect Unknown error"}},
    };
    for (const Case& c : cases) {
        // The test must hold the delegate itself, because the network is given a weak pointer.
        auto delegate = std::make_shared<RecordingNetworkDelegate>();
        auto network = std::make_shared<QXNetwork>(delegate);
        network->setAcceptedServerDomain(QStringLiteral("qx.pl"));
        QXURLConnection connection({});
        network->qxConnectionWithTagDidReceiveResponseCodeAndData(connection, QXNetwork::kLoadBalancerTag, c.status, c.body);
        EXPECT_EQ(delegate->events, c.events) << c.status;
    }
}

TEST(NetworkHelpers, StringParamAndContactTypes)
{
    EXPECT_EQ(QXNetwork::QX_dataWithStringParam(QString()), QByteArray(4, '\0'));
    // The four-byte little-endian length counts UTF-8 bytes: two letters here, but four bytes.
    EXPECT_EQ(QXNetwork::QX_dataWithStringParam(QStringLiteral("ść")), QByteArray("\x04\0\0\0", 4) + "ść");
    EXPECT_EQ(QXNetwork::QX_contactTypeDebugDescription(0), QStringLiteral("0x0:no contact types"));
    EXPECT_EQ(QXNetwork::QX_contactTypeDebugDescription(0x43), QStringLiteral("0x43: USER_BUDDY USER_FRIEND USER_NO_ARCHIVE"));
    // Known bits are named and the rest is reported as one number: 0x184 is 0x04, which has a
    // name, plus 0x180, which has none. With no known bit at all, both phrases appear.
    EXPECT_EQ(QXNetwork::QX_contactTypeDebugDescription(0x184),
              QStringLiteral("0x184: USER_BLOCKED unknown contact type: 0x180"));
    EXPECT_EQ(QXNetwork::QX_contactTypeDebugDescription(0x100),
              QStringLiteral("0x100:no contact types unknown contact type: 0x100"));
}

} // namespace balancer_reply_test
