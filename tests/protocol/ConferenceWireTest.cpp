// What the connection writes for this family's requests and acknowledgements, as the loopback
// IM server receives it over verified TLS.
#include "platform/foundation/Clock.h"
#include "platform/net/TrustStore.h"
#include "protocol/wire/WireCodec.h"
#include "tests/peer/ConferenceRecords.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/protocol/ConferenceTestSupport.h"
#include "tests/protocol/WireBytes.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace conference_test {

using namespace std::chrono_literals;
using namespace wirebytes;

// Tells the server, in the middle of an event, which event the client is reporting: a frame
// of an unused type written from inside the delegate call lands before anything the
// connection writes after the call.
class MarkingDelegate : public DetailedNetworkDelegate {
public:
    // Tests pick the markers out of the received frames by this number, so it must differ from
    // each type the connection writes on its own.
    static constexpr std::uint32_t kMarker = 250;

    void networkDidReceiveGenericEventDataWithType(QXNetwork& n, const QByteArray& data, const QString& type) override
    {
        // The event is recorded first, so the events list is the same as with the plain base
        // delegate, and the marker goes out before the callback returns.
        DetailedNetworkDelegate::networkDidReceiveGenericEventDataWithType(n, data, type);
        n.QX_sendPacketWithData(kMarker, "generic");
    }
    void networkDidReceiveSystemMessageEventDataWithId(QXNetwork& n, const QByteArray& data, qint32 id) override
    {
        DetailedNetworkDelegate::networkDidReceiveSystemMessageEventDataWithId(n, data, id);
        n.QX_sendPacketWithData(kMarker, "system");
    }
};

// Logs a real connection in to the loopback server before each test. A test body starts with one
// established session, sends through network or through session(), and then looks at the frames
// the server received or at the events of the delegate.
class ConferenceWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test authority has to be trusted before connectToServer, or the verified TLS
        // handshake with the loopback server could not succeed.
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        server = std::make_unique<peer::IMServer>();
        // Number and password must match those given to the network below, since the set-up waits
        // for the login of 100.
        server->addAccount({100, QString(), QStringLiteral("secret")});
        // The server must exist by now, as its port is what the balancer hands out. The host is
        // the same "localhost" that is set as the accepted domain.
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        network = std::make_shared<QXNetwork>(delegate);
        network->setAcceptedServerDomain(QStringLiteral("localhost"));
        network->setQxNumber(100);
        network->setQxPassword(QStringLiteral("secret"));
        network->connectToServer(balancer.baseURL());
        // Runs the event loop until the login is reported. If it never is, the failed assertion
        // makes gtest skip the test body, so session() is not used without a session; TearDown
        // still runs, and network is already set for it.
        ASSERT_TRUE(qxtest::runUntil([&] { return delegate->has(QStringLiteral("didLogin 100")); }))
            << delegate->events.join(", ").toStdString();
    }

    void TearDown() override
    {
        // Disconnecting and releasing the network come before draining, so that events still
        // queued by the closing run while the server and balancer members exist. The extra
        // authorities are process-wide state and are cleared last, so that later tests start
        // without them.
        network->disconnect();
        network.reset();
        qxtest::drainEvents();
        net::trust::setExtraCAFiles({});
    }

    // The first session the server accepted; there is one only after SetUp has succeeded.
    peer::IMSession& session() { return *server->session(0); }
    // The bodies of the frames of `type` once `count` of them have arrived.
    std::vector<QByteArray> bodiesOfType(std::uint32_t type, std::size_t count)
    {
        // An ASSERT cannot be used in a function that returns a value, so after a timeout this
        // records a failure and still returns what has arrived. The result may hold fewer or more
        // than count bodies, and callers have to check its size.
        EXPECT_TRUE(qxtest::runUntil([&] { return session().receivedOfType(type).size() >= count; }))
            << "type " << type;
        std::vector<QByteArray> bodies;
        for (const auto& f : session().receivedOfType(type))
            bodies.push_back(f.body);
        return bodies;
    }
    // The acknowledgements received, as "type/seq".
    QStringList acks()
    {
        QStringList out;
        // Acknowledgements are the frames of type 134. One with acktype 3 and seq 41 becomes
        // "3/41"; a body that cannot be parsed stays in the list as a word, so a comparison fails
        // instead of missing it.
        for (const auto& f : session().receivedOfType(134)) {
            const auto ack = wire::parse<CliAck>(f.body);
            out << (ack ? QStringLiteral("%1/%2").arg(ack->acktype()).arg(ack->seq()) : QStringLiteral("undecodable"));
        }
        return out;
    }
    // The condition never holds, so the loop runs for the full 200 ms. This gives frames that
    // should not come a chance to arrive before a test says there are none.
    static void settle() { qxtest::runUntil([] { return false; }, 200ms); }

    // Declared first, so it is in place before the other members are built and is destroyed after
    // them.
    fnd::ScopedManualClock clock;
    peer::LoadBalancer balancer;
    std::unique_ptr<peer::IMServer> server;
    std::shared_ptr<MarkingDelegate> delegate = std::make_shared<MarkingDelegate>();
    std::shared_ptr<QXNetwork> network;
};

TEST_F(ConferenceWire, RequestsCarryTheirExactBytes)
{
    // The conference whose identifier has the high 32 bits 1 and the low 32 bits 2.
    const quint64 conf = 0x0000000100000002ull;
    // The 64-bit identifier in little-endian order: the low half 2 comes first as 02 00 00 00,
    // then the high half 1 as 01 00 00 00.
    const QByteArray c = QByteArray::fromHex("0200000001000000");
    struct Case {
        const char* name;
        std::function<void(QXNetwork&)> send;
        std::uint32_t type;
        QByteArray body;
    };
    // Two body styles occur. The fixed layouts are little-endian 32-bit numbers after the
    // identifier: a kick is 8 + 4 + 4 + 4 bytes and the 3 of "abc", 23 in all, and an invitation
    // of two users is 8 + 4 + 4 + 2 * 8 = 32. The texts use numbered fields built by vint, bytes
    // and fixed64. The sequence number often stands elsewhere in the body than in the call, as in
    // the kick, where it precedes the user.
    const Case cases[] = {
        {"create with no properties", [](QXNetwork& n) { n.sendConferenceCreateWithConferencePropertiesAndNumber({}, 7); },
         71, QByteArray::fromHex("07000000" "00000000")},
        {"create: sequence number, then the properties",
         [](QXNetwork& n) {
             // Two map entries make one property on the wire: count 1, key length 4, "name", value
             // length 3, "abc", and then the 1 taken from "name@privilege".
             n.sendConferenceCreateWithConferencePropertiesAndNumber({{"name", "abc"}, {"name@privilege", 1}}, 7);
         },
         71, QByteArray::fromHex("07000000" "01000000" "04000000") + "name" + QByteArray::fromHex("03000000") + "abc"
                 + QByteArray::fromHex("01000000")},
        {"full state", [&](QXNetwork& n) { n.sendConferenceFullStateRequestWithNumber(conf, 9); }, 72,
         c + QByteArray::fromHex("09000000")},
        {"reject: sequence number, then the type", [&](QXNetwork& n) { n.sendConferenceRejectWithTypeAndNumber(conf, 4, 9); },
         80, c + QByteArray::fromHex("09000000" "04000000")},
        {"accept: sequence number, then the version",
         [&](QXNetwork& n) { n.sendConferenceAcceptWithInfoVersionAndNumber(conf, 3, 1); }, 81,
         c + QByteArray::fromHex("01000000" "03000000")},
        {"leave", [&](QXNetwork& n) { n.sendConferenceLeaveWithNumber(conf, 9); }, 82,
         QByteArray::fromHex("02000000" "01000000" "09000000")},
        {"kick: 23 bytes", [&](QXNetwork& n) { n.sendConferenceKickUserWithReasonAndNumber(conf, 5, "abc", 2); }, 83,
         c + QByteArray::fromHex("02000000" "05000000" "03000000") + "abc"},
        {"close", [&](QXNetwork& n) { n.sendConferenceCloseWithSeqNumber(conf, 9); }, 88, c + QByteArray::fromHex("09000000")},
        {"invite two users: 32 bytes",
         [&](QXNetwork& n) { n.sendConferenceInviteUsersWithPrivilegesWithNumber(conf, {{"10", 30}, {"11", 30}}, 9); }, 144,
         c + QByteArray::fromHex("09000000" "02000000" "0a000000" "1e000000" "0b000000" "1e000000")},
        {"change privileges",
         [&](QXNetwork& n) { n.sendConferenceChangePrivilegesWithNumber(conf, {{"10", 0}}, 9); }, 145,
         c + QByteArray::fromHex("09000000" "01000000" "0a000000" "00000000")},
        {"conference text: no html", [](QXNetwork& n) { n.sendConferenceMessageAsPlainTextAndHtmlTextWithNumber(5, "abc", "<b>x</b>", 9); },
         141, vint(2, 8) + vint(3, 9) + bytes(5, "abc") + fixed64(10, 5)},
        {"text to a phone", [](QXNetwork& n) { n.sendSmsWithTextToPhoneNumberWithSeqNumber("abc", "+48600", 7); }, 166,
         bytes(1, vint(1, 3) + bytes(4, "+48600")) + vint(2, 8) + vint(3, 7) + bytes(5, "abc")},
    };
    // Nothing the server answers matters here: no conference exists on it.
    for (const std::uint32_t type : {71u, 72u, 80u, 81u, 82u, 83u, 88u, 141u, 144u, 145u, 166u})
        server->setHandler(type, nullptr);
    // Counts the requests per type, because type 71 is sent by two cases: the second waits for two
    // such frames and compares the last.
    std::map<std::uint32_t, std::size_t> sent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send(*network);
        const std::size_t n = ++sent[c.type];
        const auto bodies = bodiesOfType(c.type, n);
        // An exact count, so a request written twice is noticed as well as one that was lost.
        ASSERT_EQ(bodies.size(), n);
        // Compared as spaced hex, so a failure shows which byte differs.
        EXPECT_EQ(bodies.back().toHex(' '), c.body.toHex(' '));
    }
    // Sending requests must not make the client acknowledge anything.
    EXPECT_TRUE(session().receivedOfType(134).empty());
}

TEST_F(ConferenceWire, ReceivedPacketsAreAcknowledgedByType)
{
    using peer::records::Writer;
    // The length is given because the first byte is zero and would end the string. The literal is
    // split because \x03 directly followed by 200 would be read as one longer hex escape.
    const QByteArray uid = QByteArray("\x00\x03" "200", 5);
    // Field 7, the packet's sequence number, is left out here so that the sends below can add it
    // or not.
    const QByteArray membership = bytes(1, uid) + bytes(2, uid) + fixed32(3, 1) + fixed32(4, 0) + fixed32(5, 30)
        + vint(6, 1) + fixed64(9, 1) + fixed64(10, 3) + fixed64(11, 2);
    const QByteArray phone = bytes(1, vint(1, 3) + bytes(4, "+48600"));
    auto& notices = server->serverNotices();
    // Each packet has its own sequence number, so its acknowledgement can be recognised: 158 is
    // answered with type 3, 136 and 142 with type 2, 163 and 165 with type 8. Without field 7 the
    // answer carries 0, hence "3/0".
    session().send(158, membership + vint(7, 41));
    session().send(158, membership); // without its own sequence number
    session().send(136, bytes(1, uid) + vint(2, 8) + vint(3, 42) + fixed32(4, 0) + fixed64(10, 3));
    session().send(142, vint(2, 8) + vint(3, 43) + fixed32(4, 0) + fixed64(10, 3));
    session().send(163, phone + vint(2, 8) + vint(3, 44) + fixed32(4, 0) + bytes(5, "a"));
    session().send(165, phone + vint(2, 8) + vint(3, 45) + fixed32(4, 0) + bytes(5, "b"));
    // The server side picks these sequence numbers, so they are kept for the expected list. The
    // two events differ in the argument 1 or 0, yet both are acknowledged with type 6.
    const std::uint32_t quietEvent = notices.sendEvent(session(), 1, "{}", QStringLiteral("t"));
    const std::uint32_t event = notices.sendEvent(session(), 0, "{}", QStringLiteral("t"));
    const std::uint32_t error = notices.sendError(session(), 1, 125, 9, {200});
    // The token and the settings must be set before the login notices are sent. They are expected
    // as events at the end, but add no acknowledgement to the list.
    notices.setAccessToken(QStringLiteral("tok"));
    notices.setAccountSettings({{QStringLiteral("state"), QStringLiteral("2")}});
    notices.sendLoginNotices(session());
    // Neither the fixed-layout records nor an undecodable body are acknowledged.
    session().send(146, Writer().u64(3).u32(200).u32(1).u32(0).u32(0).bytes());
    session().send(147, Writer().u64(3).u32(9).u32(1).u32(0).u32(0).bytes());
    session().send(148, Writer().u64(3).u32(1).u32(2).u32(0).bytes());
    session().send(149, Writer().u64(3).u32(9).u32(0).bytes());
    session().send(158, bytes(1, uid));
    // This body has a sequence number but lacks the fields the accepted ones carry, so "8/46" must
    // not appear.
    session().send(163, vint(3, 46));
    // The last one, to know when everything before it has been read.
    const std::uint32_t last = notices.sendSmsFromPhone(session(), QStringLiteral("+48600"), QStringLiteral("z"));

    const QString lastAck = QStringLiteral("8/%1").arg(last);
    ASSERT_TRUE(qxtest::runUntil([&] { return acks().contains(lastAck); })) << acks().join(' ').toStdString();
    // The last acknowledgement proves that the earlier packets were read; the extra wait catches a
    // surplus one that follows it.
    settle();
    // Comparing the whole list also fixes the order: acknowledgements leave in the order in which
    // the packets came.
    EXPECT_EQ(acks(), QStringList({"3/41", "3/0", "2/42", "2/43", "8/44", "8/45", QStringLiteral("6/%1").arg(quietEvent),
                                   QStringLiteral("6/%1").arg(event), QStringLiteral("5/%1").arg(error), lastAck}));
    EXPECT_TRUE(delegate->has(QStringLiteral("accessToken \"tok\"")));
    EXPECT_TRUE(delegate->has(QStringLiteral("accountSetting state=2")));
    // Shows that the fixed-layout records were processed, not merely left without an
    // acknowledgement.
    EXPECT_TRUE(delegate->hasPrefix(QStringLiteral("fullInfo 3")));
}

TEST_F(ConferenceWire, ASystemMessageIsReportedTwiceThenAcknowledgedOnce)
{
    // The identifier sent is 7 * 2^32 + 12, and the event below expects 12, so just the low 32
    // bits reach the delegate.
    const std::uint32_t seq = server->serverNotices().sendEvent(
        session(), 0, R"({"message":{"pl":{"plain":"Uwaga"}}})", QStringLiteral("notifications/system-message"),
        (std::uint64_t(7) << 32) + 12);
    ASSERT_TRUE(qxtest::runUntil([&] { return !session().receivedOfType(134).empty(); }));
    settle();
    // Puts markers and acknowledgements in one list in the order of arrival. The expected order
    // shows that both callbacks had run before the acknowledgement was written. As acks() returns
    // all of them, a second one would also change this text.
    QStringList written;
    for (const auto& f : session().received())
        if (f.type == MarkingDelegate::kMarker)
            written << QString::fromLatin1(f.body);
        else if (f.type == 134)
            written << QStringLiteral("ack ") + acks().join(' ');
    EXPECT_EQ(written, QStringList({"generic", "system", QStringLiteral("ack 6/%1").arg(seq)}));
    EXPECT_TRUE(delegate->has(QStringLiteral("systemMessage 12 {\"message\":{\"pl\":{\"plain\":\"Uwaga\"}}}")));
}

} // namespace conference_test
