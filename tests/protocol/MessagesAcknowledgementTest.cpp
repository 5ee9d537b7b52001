// Which received packets the connection acknowledges, with which ack type, and when: right
// after the delegate has heard of the packet, exactly once. Seen from the loopback server.
#include "protocol/wire/WireCodec.h"
#include "tests/protocol/MessagesTestSupport.h"
#include "tests/protocol/WireBytes.h"

namespace messages_test {

using namespace wirebytes;

class MessagesAcknowledgement : public LoggedInNetwork {
protected:
    // Sends the packet, then a contact-list version as a marker, and returns the client's
    // acknowledgements ("type:seq") written in the meantime.
    QStringList acknowledgementsOf(std::uint32_t type, const QByteArray& body)
    {
        const std::size_t before = session().receivedOfType(134).size();
        delegate->events.clear();
        session().send(type, body);
        session().send(92, u32(1));
        EXPECT_TRUE(qxtest::runUntil([&] { return delegate->has("contactListChangeVersion 1"); }));
        settle();
        QStringList acks;
        const auto all = session().receivedOfType(134);
        for (std::size_t i = before; i < all.size(); ++i) {
            const auto ack = wire::parse<CliAck>(all[i].body);
            EXPECT_TRUE(ack && !ack->has_understood());
            if (ack)
                acks << QStringLiteral("%1:%2").arg(ack->acktype()).arg(ack->seq());
        }
        return acks;
    }
};

TEST_F(MessagesAcknowledgement, AckTypesOfTheReceivedPackets)
{
    auto lookup = std::make_shared<TestContactLookup>();
    lookup->contacts = {54321};
    network->setContactLookup(lookup);
    struct Case {
        const char* name;
        std::uint32_t type;
        QByteArray body;
        QStringList acks;
        int events; // events of the packet itself (the marker's not counted)
    };
    const QByteArray srvText = bytes(1, QXNetwork::QX_dataWithUnifiedIdFromQXNumber(42)) + vint(2, 8) + vint(3, 77) + fixed32(4, 1);
    const QByteArray toContact = bytes(1, QXNetwork::QX_dataWithUnifiedIdFromQXNumber(54321)) + vint(2, 8) + vint(3, 9) + fixed32(4, 1);
    const QByteArray toStranger = bytes(1, QXNetwork::QX_dataWithUnifiedIdFromQXNumber(777)) + vint(2, 8) + vint(3, 10) + fixed32(4, 1);
    const QByteArray longSeqText = bytes(1, QXNetwork::QX_dataWithUnifiedIdFromQXNumber(42)) + vint(2, 8) + vint(3, 100000) + fixed32(4, 1);
    const Case cases[] = {
        // A longer acknowledgement first: the next, shorter one carries nothing of it.
        {"text with a sequence number of three bytes", 126, longSeqText, {"1:100000"}, 1},
        {"text", 126, srvText, {"1:77"}, 1},
        {"forwarded text to a contact", 130, toContact, {"1:9"}, 1},
        // Not shown, yet acknowledged: the server would otherwise deliver it again.
        {"forwarded text to a stranger, held back", 130, toStranger, {"1:10"}, 0},
        {"a text that does not decode", 126, vint(3, 78), {}, 0},
        {"the server's acknowledgement", 135, vint(1, 1) + vint(2, 5), {}, 1},
        {"read on another instance", 154, vint(1, 1) + fixed64(2, 5), {}, 1},
        {"typing", 89, QByteArray::fromHex("03002c010000"), {}, 1},
        {"statuses", 54, QByteArray(28, '\0'), {}, 1},
        {"contact-list statuses", 55, QByteArray(28, '\0'), {}, 2},
        {"extended statuses", 68, u32(2) + u32(0), {}, 1},
        {"other instances", 91, u32(0), {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(acknowledgementsOf(c.type, c.body), c.acks);
        EXPECT_EQ(delegate->events.size(), c.events + 1) << delegate->events.join(", ").toStdString();
    }
}

TEST_F(MessagesAcknowledgement, RichTextEventsComeBeforeTheOneAcknowledgement)
{
    // Each event writes a ping, so the wire shows where the acknowledgement falls.
    delegate->afterEvent = [](QXNetwork& network) { network.QX_sendPing(); };
    const auto block = [](std::uint32_t size) {
        return QByteArray("\x02\x0d\x00\x00\x00\x80\x00\x00", 8) + u32(size) + u32(0xFFFFFFFF);
    };
    session().send(126, bytes(1, QXNetwork::QX_dataWithUnifiedIdFromQXNumber(42)) + vint(2, 0) + vint(3, 77)
                            + fixed32(4, 0) + bytes(5, "abc") + bytes(7, block(2000) + block(3000)));
    ASSERT_EQ(waitForFrames(134, 1).size(), 1u);
    settle();
    EXPECT_EQ(framesAfterLogin(), QStringList({"8:", "8:", "8:", "134:08 01 10 4d"}));
    ASSERT_EQ(delegate->events.size(), 3);
    EXPECT_TRUE(delegate->events[0].startsWith("text 'qx-embedimg://size=2000&crc32=-1&qx=42' id=0")) << delegate->events[0].toStdString();
    EXPECT_TRUE(delegate->events[1].startsWith("text 'qx-embedimg://size=3000&crc32=-1&qx=42' id=0"));
    EXPECT_TRUE(delegate->events[2].startsWith("text 'abc' id=0 cid=0 html=<null> att=[] from=42 time=1970-01-01T00:00:00Z seq=77"));
}

// A text that arrives while the delegate still handles another (its handler ran the event
// loop) is decoded and acknowledged on its own; the first one's acknowledgement still carries
// its own sequence number.
TEST_F(MessagesAcknowledgement, ATextReceivedWhileAnotherIsHandledKeepsBothAcknowledgements)
{
    for (const std::uint32_t type : {126u, 130u}) {
        SCOPED_TRACE(type);
        const auto body = [](std::uint32_t seq) {
            return bytes(1, QXNetwork::QX_dataWithUnifiedIdFromQXNumber(42)) + vint(2, 0) + vint(3, seq) + fixed32(4, 0)
                + bytes(5, "tekst " + QByteArray::number(seq));
        };
        bool nested = false;
        delegate->afterEvent = [&](QXNetwork& n) {
            if (!std::exchange(nested, true))
                n.QX_dispatchPacketWithData(type, body(2));
        };
        const std::size_t before = session().receivedOfType(134).size();
        session().send(type, body(1));
        const auto acks = waitForFrames(134, before + 2);
        ASSERT_EQ(acks.size(), before + 2);
        EXPECT_EQ(acks[before].body, QByteArray::fromHex("08011002"));
        EXPECT_EQ(acks[before + 1].body, QByteArray::fromHex("08011001"));
        delegate->afterEvent = nullptr;
    }
}

TEST_F(MessagesAcknowledgement, AcknowledgedWithoutADelegate)
{
    network->setDelegate({});
    session().send(126, bytes(1, QXNetwork::QX_dataWithUnifiedIdFromQXNumber(42)) + vint(2, 0) + vint(3, 5) + fixed32(4, 0));
    session().send(130, bytes(1, QXNetwork::QX_dataWithUnifiedIdFromQXNumber(43)) + vint(2, 0) + vint(3, 6) + fixed32(4, 0));
    const auto acks = waitForFrames(134, 2);
    ASSERT_EQ(acks.size(), 2u);
    EXPECT_EQ(acks[0].body, QByteArray::fromHex("08011005"));
    EXPECT_EQ(acks[1].body, QByteArray::fromHex("08011006"));
}

} // namespace messages_test
