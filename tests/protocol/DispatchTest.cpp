/*
 * Feeds hand-made byte streams to a QXFrameReader with a QXNetwork as the receiver, without
 * opening a socket, and compares the complete list of delegate events. Many streams end with an
 * empty frame of type 55, whose contactListNotification works as a probe: if it is present,
 * reading went on after the packet under test, and if it is absent, reading stopped.
 */
#include "platform/foundation/Clock.h"
#include "protocol/QXFrame.h"
#include "protocol/QXFrameReader.h"
#include "protocol/QXNetwork.h"
#include "protocol/wire/WireCodec.h"
#include "tests/protocol/RecordingNetworkDelegate.h"
#include "tests/protocol/WireBytes.h"

#include <gtest/gtest.h>

namespace dispatch_test {

using protocol_test::RecordingNetworkDelegate;
using namespace wirebytes;

QByteArray frame(std::uint32_t type, const QByteArray& body = {})
{
    return QXFrame::dataWithTypeBody(type, body);
}

// Writes the eight header bytes by hand, type then length, both little-endian, so that a length
// can be announced without any body: header(55, 5) is 37 00 00 00 05 00 00 00.
QByteArray header(std::uint32_t type, std::uint32_t length)
{
    QByteArray h(8, '\0');
    qToLittleEndian(type, h.data());
    qToLittleEndian(length, h.data() + 4);
    return h;
}

struct DispatchCase {
    const char* name;
    QByteArray stream;
    QStringList events;
};

// The receive loop fed from memory: what each packet raises, and where reading stops.
TEST(QXNetworkDispatch, EventsOfEachPacket)
{
    const QByteArray contactList = frame(55);
    // A login through 53 reports the 777 set below, while 157 reports the number it carries, or 0
    // without one. A type 1 body of three bytes is dropped and one of four is answered. The
    // oversize length 0x80000000 is one above the largest signed 32-bit value.
    const DispatchCase cases[] = {
        {"55 empty", contactList, {"contactListNotification"}},
        {"54 empty does nothing", frame(54) + contactList, {"contactListNotification"}},
        {"53 empty does not log in", frame(53) + contactList, {"contactListNotification"}},
        {"53 with a body logs in with the own number", frame(53, "x"), {"didLogin 777"}},
        {"9 with a body is ignored", frame(9, "x") + contactList, {"contactListNotification"}},
        {"9 empty refuses and stops reading", frame(9) + contactList, {"didNotLogin"}},
        {"67 refuses and reading goes on", frame(67, "x") + contactList, {"didNotLogin", "contactListNotification"}},
        {"11 empty ends the session", frame(11) + contactList, {"didReceiveDisconnect"}},
        {"11 with a body ends the session", frame(11, "bye") + contactList, {"didDisconnect"}},
        {"oversize length fails the connection", header(55, 0x80000000u) + contactList,
         {"willDisconnect QXNetwork:1", "didDisconnect"}},
        {"short legacy welcome is dropped", frame(1, "abc") + contactList, {"contactListNotification"}},
        {"undecodable welcome is dropped", frame(156, "\xff") + contactList, {"contactListNotification"}},
        {"welcome is answered, not reported", frame(156, vint(1, 5)) + frame(1, "abcd"), {}},
        {"157 reports qxNr", frame(157, vint(1, 0) + vint(3, 42)), {"didLogin 42"}},
        {"157 without qxNr reports 0", frame(157, vint(1, 0)), {"didLogin 0"}},
        {"157 lacking a required field is dropped", frame(157, vint(3, 42)) + contactList,
         {"contactListNotification"}},
        {"unknown types are skipped", frame(200, "zz") + frame(0x10000, "zz") + frame(0) + contactList,
         {"contactListNotification"}},
    };
    // New objects for each case, as several of the packets end the session and would spoil the
    // next one.
    for (const DispatchCase& c : cases) {
        fnd::ScopedManualClock clock;
        auto delegate = std::make_shared<RecordingNetworkDelegate>();
        auto network = std::make_shared<QXNetwork>(delegate);
        network->setQxNumber(777);
        QXFrameReader reader;
        reader.feed(c.stream, *network);
        EXPECT_EQ(delegate->events, c.events) << c.name;
    }
}

TEST(QXNetworkDispatch, AnAliasTooLongForTheIdentifierIsRefusedBeforeSending)
{
    fnd::ScopedManualClock clock;
    auto delegate = std::make_shared<RecordingNetworkDelegate>();
    auto network = std::make_shared<QXNetwork>(delegate);
    // With the number at 0, the alias is what the login has to use.
    network->setQxNumber(0);
    // 250 letters and the 6 characters of "@qx.pl" make 256.
    network->setQxEmail(QString(250, u'a') + QStringLiteral("@qx.pl"));
    QXFrameReader reader;
    // The first frame starts the login; the 55 behind it must raise nothing, because the refusal
    // has already ended the session.
    reader.feed(frame(156, vint(1, 5)) + frame(55), *network);
    EXPECT_EQ(delegate->events, QStringList({"didNotLogin"}));
    EXPECT_EQ(clock->pendingCount(), 0u); // no ping timer for a connection that has ended
}

} // namespace dispatch_test
