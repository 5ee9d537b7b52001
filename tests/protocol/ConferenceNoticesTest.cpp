// Conference texts, membership notices, texts from phones, server events, error reports, the
// access token and account settings, read from memory.
#include "platform/foundation/Clock.h"
#include "tests/protocol/ConferenceTestSupport.h"
#include "tests/protocol/WireBytes.h"

#include <gtest/gtest.h>

namespace conference_test {

using namespace wirebytes;

// Feeds hand-built protobuf bodies through the frame reader into a network object and compares the
// text lines a recording delegate collects with the expected ones. A table row gives a frame type,
// a body and the events in order; noticeEvents frames the body, puts a second frame behind it and
// returns what the first one raised. Rows share no state, since a call builds its own clock,
// delegate, network and reader. Rows with an empty list pin down bodies that must raise nothing
// while reading still goes on.
const QByteArray kUid100 = QByteArray("\x00\x03" "100", 5);
// A user id is a zero byte, a length byte and the digits, here 00 03 32 30 30. The literal is
// split because a hex escape would swallow the digits that follow it, and the length 5 is passed
// because the leading zero would otherwise end the string.
const QByteArray kUid200 = QByteArray("\x00\x03" "200", 5);

QStringList noticeEvents(std::uint32_t type, const QByteArray& body)
{
    fnd::ScopedManualClock clock;
    auto delegate = std::make_shared<DetailedNetworkDelegate>();
    auto network = std::make_shared<QXNetwork>(delegate);
    QXFrameReader reader;
    // The frame of type 55 has an empty body and raises contactListNotification. Its event
    // arriving last shows that the reader got past the body under test, even when that body was
    // refused.
    reader.feed(frame(type, body) + frame(55, {}), *network);
    EXPECT_EQ(delegate->events.value(delegate->events.size() - 1), QStringLiteral("contactListNotification"));
    delegate->events.removeLast();
    return delegate->events;
}

TEST(ConferenceNotices, EachMessageRaisesItsEvents)
{
    struct Case {
        const char* name;
        std::uint32_t type;
        QByteArray body;
        QStringList events;
    };
    const QByteArray attachments = bytes(12, fixed64(1, 77) + bytes(2, "a")) + bytes(12, fixed64(1, 78) + bytes(2, "b"));
    const QByteArray conferenceText = bytes(1, kUid200) + vint(2, 5) + vint(3, 42) + fixed32(4, 86400) + bytes(5, "cześć")
        + bytes(6, "<b>x</b>") + bytes(7, "rich") + fixed64(9, 11) + fixed64(10, 0x100000002ull) + fixed64(11, 12)
        + attachments;
    const QByteArray forwardedText =
        vint(2, 8) + vint(3, 43) + fixed32(4, 0) + bytes(5, "ja") + fixed64(10, 3);
    // Field 1 holds the member (200) and field 2 the initiator (100), the reverse of the order in
    // the event text. Field 4 is the time, so 60 reads as 00:01:00, and the privileges 0 come from
    // field 5, not from the 1 in field 3.
    const QByteArray membership = bytes(1, kUid200) + bytes(2, kUid100) + fixed32(3, 1) + fixed32(4, 60)
        + fixed32(5, 0) + vint(6, 4) + fixed64(9, 1) + fixed64(10, 3) + fixed64(11, 2);
    const QByteArray phoneSender = bytes(1, vint(1, 3) + bytes(4, "+48600100200"));
    // Field 2 of the nested sender is optional: with it the event names user 200, without it user
    // 0. The phone number in field 4 is required, and a row below without it raises nothing.
    const QByteArray phoneUser = bytes(1, vint(1, 3) + bytes(2, kUid200) + bytes(4, "+48600"));
    const QByteArray twoSettings = bytes(1, bytes(1, "state") + bytes(2, "2")) + bytes(1, bytes(1, "aol_enabled") + bytes(2, "1"));

    // Some values narrow to signed 32 bits: a phone text's time 0x80000000 becomes -2^31 seconds,
    // which is 1901-12-13T20:45:52Z, and event id 2^32 + 5 becomes 5. Settings are reported one by
    // one in wire order, repeats included, but not before the whole body has decoded, so one entry
    // without a value silences its complete neighbours too.
    const Case cases[] = {
        {"conference text: html given as null, rich text not examined", 136, conferenceText,
         {"conferenceText 4294967298 \"cześć\" mid 11 cid 12 html null [77:a,78:b] from 200 at 1970-01-02T00:00:00Z "
          "seq 42 q1 w1"}},
        {"conference text lacking its conference", 136, bytes(1, kUid200) + vint(2, 0) + vint(3, 1) + fixed32(4, 0), {}},
        {"forwarded conference text", 142, forwardedText,
         {"conferenceForwardedText 3 \"ja\" mid 0 cid 0 html null [] at 1970-01-01T00:00:00Z seq 43 q0 w0"}},
        {"membership: the initiator first, then the member", 158, membership,
         {"membership 3 by 100 of 200 privileges 0 at 1970-01-01T00:01:00Z"}},
        {"text from a phone without a QX user", 163,
         phoneSender + vint(2, 8) + vint(3, 44) + fixed32(4, 0x80000000u) + bytes(5, "hej"),
         {"sms \"hej\" mid 0 cid 0 [] from 0 phone +48600100200 at 1901-12-13T20:45:52Z seq 44"}},
        {"text from a phone with a QX user", 163,
         phoneUser + vint(2, 8) + vint(3, 45) + fixed32(4, 0) + bytes(5, "x") + fixed64(9, 5) + fixed64(11, 6)
             + bytes(12, fixed64(1, 1) + bytes(2, "c")),
         {"sms \"x\" mid 5 cid 6 [1:c] from 200 phone +48600 at 1970-01-01T00:00:00Z seq 45"}},
        {"text from a phone without its phone number", 163,
         bytes(1, vint(1, 3)) + vint(2, 8) + vint(3, 45) + fixed32(4, 0) + bytes(5, "x"), {}},
        {"forwarded text to a phone", 165,
         phoneUser + vint(2, 8) + vint(3, 46) + fixed32(4, 0) + bytes(5, "y") + bytes(13, "sig"),
         {"forwardedSms \"y\" mid 0 cid 0 [] to 200 phone +48600 at 1970-01-01T00:00:00Z seq 46"}},
        {"event type 1 is only acknowledged", 132, vint(1, 1) + vint(2, 1) + bytes(3, "{}") + bytes(4, "t"), {}},
        {"event type 2 without a type text", 132, vint(1, 2) + vint(2, 1) + bytes(3, "<app_event/>"),
         {"genericEvent [null] <app_event/>"}},
        {"a system message: generic first, then with the id's low 32 bits", 132,
         vint(1, 0) + vint(2, 1) + bytes(3, "{}") + bytes(4, "notifications/system-message")
             + vint(5, (1ull << 32) + 5),
         {"genericEvent [notifications/system-message] {}", "systemMessage 5 {}"}},
        {"an id of 2^32 - 1 reads as -1", 132,
         vint(1, 0) + vint(2, 1) + bytes(3, "{}") + bytes(4, "notifications/system-message") + vint(5, 0xFFFFFFFFull),
         {"genericEvent [notifications/system-message] {}", "systemMessage -1 {}"}},
        {"event lacking its data", 132, vint(1, 0) + vint(2, 1), {}},
        {"error report: users in wire order", 159,
         vint(1, 2) + vint(2, 47) + vint(3, 125) + vint(4, 9000) + bytes(5, QByteArray("\x00\x03" "123", 5))
             + bytes(5, QByteArray("\x00\x03" "456", 5)) + bytes(6, "extra"),
         {"serverError 2 message 9000 type 125 users [123,456] data \"extra\" seq 47"}},
        {"error report without users or data", 159, vint(1, 1) + vint(2, 48) + vint(3, 141) + vint(4, 1),
         {"serverError 1 message 1 type 141 users [] data \"\" seq 48"}},
        {"access token with a field it does not declare", 140, bytes(1, "tok") + vint(7, 1), {"accessToken \"tok\""}},
        {"empty access token", 140, bytes(1, ""), {"accessToken \"\""}},
        {"settings in the body's order, value before key", 155,
         twoSettings + bytes(1, bytes(1, "state") + bytes(2, "3")),
         {"accountSetting state=2", "accountSetting aol_enabled=1", "accountSetting state=3"}},
        {"settings: only a field it does not declare", 155, vint(9, 1), {}},
        {"settings: the second of three lacks its value, no call at all", 155,
         bytes(1, bytes(1, "a") + bytes(2, "1")) + bytes(1, bytes(1, "b")) + bytes(1, bytes(1, "c") + bytes(2, "3")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(noticeEvents(c.type, c.body), c.events);
    }
}

} // namespace conference_test
