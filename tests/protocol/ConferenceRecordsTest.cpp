// Conference records the server sends, and the two vectors they carry, read from memory.
#include "platform/foundation/Clock.h"
#include "tests/peer/ConferenceRecords.h"
#include "tests/protocol/ConferenceTestSupport.h"

#include <gtest/gtest.h>

namespace conference_test {

using peer::records::Writer;

// Exercises the readers and writers of two counted vectors (users with privileges, named
// properties with privileges) directly, then sends whole records through the frame reader and
// compares the events they raise. The peer's Writer builds the input, so the bytes do not come
// from the code under test. Two kinds of failure are kept apart: a count over 1000 yields no list
// but the record still raises its event, while a record that runs past its body raises none.
constexpr std::uint64_t kConf = 0x0000000100000002ull;
// Decimal 4294967298. The two 32-bit halves differ and neither is zero, so an id cut to 32 bits or
// with its halves swapped would show in the event text.
const QString kConfText = QString::number(kConf);

// The properties vector of the single property name = "abc" with privileges 1.
Writer& nameProperty(Writer& w)
{
    // The order is count, name, value, privileges. The writer is returned so that a caller can
    // append the next list straight after the last privileges.
    return w.u32(1).text(QStringLiteral("name")).text(QStringLiteral("abc")).u32(1);
}

QStringList eventsOf(const QByteArray& stream)
{
    fnd::ScopedManualClock clock;
    auto delegate = std::make_shared<DetailedNetworkDelegate>();
    auto network = std::make_shared<QXNetwork>(delegate);
    QXFrameReader reader;
    reader.feed(stream, *network);
    return delegate->events;
}

TEST(ConferenceVectors, UsersAtTheCountLimitAndOnePast)
{
    for (const std::uint32_t count : {1000u, 1001u}) {
        Writer w;
        w.u32(count);
        // Ids start at 1 and do not repeat, because the result is keyed by user and a repeat would
        // make its size fall short of the count.
        for (std::uint32_t i = 0; i < count; ++i)
            w.u32(i + 1).u32(30);
        QXRecordCursor cursor(w.bytes());
        const auto users = QXNetwork::parseUserAndPrivilegesVector(cursor);
        if (count == 1000) {
            ASSERT_TRUE(users);
            EXPECT_EQ(users->size(), 1000);
            EXPECT_EQ(users->value(QStringLiteral("1000")).toInt(), 30);
            EXPECT_EQ(cursor.remaining(), 0);
        } else {
            EXPECT_FALSE(users);
            EXPECT_EQ(cursor.position(), 4); // left right after the count
            // The 1001 pairs are really present in the body, so it is the count that is refused,
            // not missing data. Without an overrun the record around the vector can still raise
            // its event, with a dash for the list.
            EXPECT_FALSE(cursor.overrun());
        }
    }
}

TEST(ConferenceVectors, PropertiesAtTheCountLimitAndOnePast)
{
    for (const std::uint32_t count : {1000u, 1001u}) {
        Writer w;
        w.u32(count);
        for (std::uint32_t i = 0; i < count; ++i)
            w.text(QStringLiteral("k%1").arg(i)).text(QStringLiteral("v")).u32(i);
        QXRecordCursor cursor(w.bytes());
        const auto properties = QXNetwork::parseKeyValuePrivilegeVector(cursor);
        // The limit counts properties, not map entries, so 1000 properties pass although they fill
        // 2000 entries.
        EXPECT_EQ(properties.has_value(), count == 1000);
        if (properties) {
            EXPECT_EQ(properties->size(), 2000); // each property gives its value and its privileges
            EXPECT_EQ(properties->value(QStringLiteral("k999@privilege")).toInt(), 999);
        } else {
            EXPECT_EQ(cursor.position(), 4);
        }
    }
}

TEST(ConferenceVectors, ReadingEdgeCases)
{
    {
        SCOPED_TRACE("a later entry for the same user replaces the earlier one; users are signed");
        // Three pairs give two entries: user 5 ends with privileges 2, and 0xFFFFFFFF reads as
        // user -1. The result is in key order, so -1 is listed before 5 although it was written
        // last.
        const QByteArray body = Writer().u32(3).u32(5).u32(1).u32(5).u32(2).u32(0xFFFFFFFF).u32(0x80000000).bytes();
        QXRecordCursor cursor(body);
        const auto users = QXNetwork::parseUserAndPrivilegesVector(cursor);
        ASSERT_TRUE(users);
        EXPECT_EQ(mapText(*users), QStringLiteral("-1=-2147483648,5=2"));
    }
    {
        SCOPED_TRACE("a count that runs past the body");
        const QByteArray body = Writer().u32(2).u32(5).u32(1).u32(6).bytes();
        QXRecordCursor cursor(body);
        EXPECT_FALSE(QXNetwork::parseUserAndPrivilegesVector(cursor));
        EXPECT_TRUE(cursor.overrun());
    }
    {
        SCOPED_TRACE("a property that is not UTF-8 is left out, the rest is read");
        Writer w;
        w.u32(3).text("a").text("1").u32(1);
        w.u32(1);
        // The key's length 1 and its byte 0xFF are put in by hand, as 0xFF cannot occur in UTF-8.
        // The reader still has to step over this property's value and privileges, or b would be
        // read from the wrong place.
        QByteArray bytes = w.bytes() + QByteArray("\xff", 1);
        bytes += Writer().text("x").u32(2).text("b").text("2").u32(3).bytes();
        QXRecordCursor cursor(bytes);
        const auto properties = QXNetwork::parseKeyValuePrivilegeVector(cursor);
        ASSERT_TRUE(properties);
        EXPECT_EQ(mapText(*properties), QStringLiteral("a=1,a@privilege=1,b=2,b@privilege=3"));
        EXPECT_EQ(cursor.remaining(), 0);
    }
    {
        SCOPED_TRACE("a text length that runs past the body");
        // As a signed 32-bit number this length is -16, which would slip past a plain comparison
        // with the 4 bytes left, so it has to be judged as unsigned.
        const QByteArray body = Writer().u32(1).u32(0xFFFFFFF0).bytes() + "name";
        QXRecordCursor cursor(body);
        EXPECT_FALSE(QXNetwork::parseKeyValuePrivilegeVector(cursor));
        EXPECT_TRUE(cursor.overrun());
    }
}

TEST(ConferenceVectors, Writing)
{
    QByteArray properties;
    QXNetwork::writeKeyValuePrivilegeVectorToData({{"name", "abc"}, {"name@privilege", 1}}, properties);
    Writer expected;
    EXPECT_EQ(properties, nameProperty(expected).bytes());
    QXRecordCursor cursor(properties);
    EXPECT_EQ(mapText(QXNetwork::parseKeyValuePrivilegeVector(cursor).value()),
              QStringLiteral("name=abc,name@privilege=1"));

    // A privilege entry without its property is not counted as a property of its own.
    QByteArray orphan;
    QXNetwork::writeKeyValuePrivilegeVectorToData({{"a@privilege", 5}, {"b", "x"}}, orphan);
    EXPECT_EQ(orphan, Writer().u32(1).text("b").text("x").u32(0).bytes());

    QByteArray users;
    QXNetwork::writeUserAndPrivilegesVectorToData({{"10", 30}, {"11", 30}}, users);
    EXPECT_EQ(users, Writer().u32(2).u32(10).u32(30).u32(11).u32(30).bytes());

    QByteArray map;
    QXNetwork::writeUserAndPrivilegesMapToData({{"10", 30}}, map);
    // Numbers are little-endian, so 0a000000 is user 10. This form has two bytes 04 04 between the
    // count and the pair, so it is not interchangeable with the vector form.
    EXPECT_EQ(map, QByteArray::fromHex("01000000" "0404" "0a000000" "1e000000"));
}

// Each notice of the server raises its one event with the record's fields; a record that
// runs past its body raises nothing, and reading goes on with the next frame.
TEST(ConferenceRecords, EachNoticeRaisesItsEvent)
{
    struct Case {
        const char* name;
        std::uint32_t type;
        QByteArray body;
        QString event; // empty: nothing
    };
    Writer invite;
    invite.u64(kConf).u32(100).u32(4);
    // The member count 2 follows the last property's privileges with nothing between, so a
    // property read short or long would spoil the members as well.
    nameProperty(invite).u32(2).u32(100).u32(31).u32(200).u32(30);
    Writer fullInfo;
    fullInfo.u64(kConf).u32(9).u32(5);
    nameProperty(fullInfo).u32(1).u32(100).u32(31);
    Writer propertiesChanged;
    propertiesChanged.u64(kConf);
    nameProperty(propertiesChanged);
    Writer tooManyProperties;
    // A valid member list {100=31} follows the refused count of 1001, yet the event shows a dash
    // for both lists: with the properties unread, the reader cannot know where the members start.
    tooManyProperties.u64(kConf).u32(100).u32(4).u32(1001).u32(1).u32(100).u32(31);
    const QString nameText = QStringLiteral("name=abc,name@privilege=1");

    // For a kick the wire names the initiator 100 before the user 300, while the event text names
    // the user first. Its reason has four outcomes: the text, an empty string for length 0, null
    // for bytes that are not UTF-8, and no event when a length of 9 meets 2 bytes.
    const Case cases[] = {
        {"created", 69, Writer().u64(kConf).u32(7).bytes(), QStringLiteral("created %1 seq 7").arg(kConfText)},
        {"created, short", 69, Writer().u64(kConf).bytes(), {}},
        {"creation failed", 70, Writer().u32(7).bytes(), QStringLiteral("creationFailed seq 7")},
        {"error: code at 12, sequence number at 8", 71, Writer().u64(kConf).u32(9).u32(16).bytes(),
         QStringLiteral("error %1 code 16 seq 9").arg(kConfText)},
        {"invitation cancelled", 80, Writer().u64(kConf).bytes(), QStringLiteral("inviteCancel %1").arg(kConfText)},
        {"kicked", 82, Writer().u64(kConf).u32(3).u32(4).u32(100).u32(300).text(QStringLiteral("żegnaj")).bytes(),
         QStringLiteral("kick %1 user 300 by 100 reason \"żegnaj\" v3-4").arg(kConfText)},
        {"kicked, empty reason", 82, Writer().u64(kConf).u32(3).u32(4).u32(100).u32(300).u32(0).bytes(),
         QStringLiteral("kick %1 user 300 by 100 reason \"\" v3-4").arg(kConfText)},
        {"kicked, reason not UTF-8", 82,
         Writer().u64(kConf).u32(3).u32(4).u32(100).u32(300).u32(1).bytes() + QByteArray("\xff", 1),
         QStringLiteral("kick %1 user 300 by 100 reason null v3-4").arg(kConfText)},
        {"kicked, reason past the body", 82, Writer().u64(kConf).u32(3).u32(4).u32(100).u32(300).u32(9).bytes() + "ab",
         {}},
        {"closed", 83, Writer().u64(kConf).bytes(), QStringLiteral("closed %1").arg(kConfText)},
        {"properties changed", 84, propertiesChanged.bytes(), QStringLiteral("properties %1 {%2}").arg(kConfText, nameText)},
        {"rejected", 87, Writer().u64(kConf).u32(300).bytes(), QStringLiteral("rejected %1 by 300").arg(kConfText)},
        {"left on another instance", 102, Writer().u64(kConf).u32(9).bytes(),
         QStringLiteral("forwardedLeft %1 seq 9").arg(kConfText)},
        {"invited: members right after the last property", 146, invite.bytes(),
         QStringLiteral("invited %1 by 100 {%2} {100=31,200=30} v4").arg(kConfText, nameText)},
        {"invited with too many properties: neither list", 146, tooManyProperties.bytes(),
         QStringLiteral("invited %1 by 100 {-} {-} v4").arg(kConfText)},
        {"full information: version at 12, sequence number at 8", 147, fullInfo.bytes(),
         QStringLiteral("fullInfo %1 {%2} {100=31} v5 seq 9").arg(kConfText, nameText)},
        {"full information of conference 0 ends the list", 147, Writer().u64(0).u32(9).u32(0).u32(0).u32(0).bytes(),
         QStringLiteral("fullInfo 0 {-} {-} v0 seq 9")},
        {"full information, members past the body", 147,
         Writer().u64(kConf).u32(9).u32(5).u32(0).u32(2).u32(100).u32(31).bytes(), {}},
        {"membership changed", 148, Writer().u64(kConf).u32(5).u32(6).u32(1).u32(300).u32(0).bytes(),
         QStringLiteral("membershipChanged %1 {300=0} v5-6").arg(kConfText)},
        {"membership changed, too many users", 148, Writer().u64(kConf).u32(5).u32(6).u32(1001).bytes(),
         QStringLiteral("membershipChanged %1 {-} v5-6").arg(kConfText)},
        {"invited on another instance", 149, Writer().u64(kConf).u32(9).u32(1).u32(300).u32(30).bytes(),
         QStringLiteral("forwardedInvited %1 {300=30} seq 9").arg(kConfText)},
        {"extra bytes after the record are not read", 83, Writer().u64(kConf).u32(1).bytes(),
         QStringLiteral("closed %1").arg(kConfText)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected;
        if (!c.event.isEmpty())
            expected << c.event;
        // A short record must not eat into the frame behind it, so this event is expected even for
        // rows that raise nothing themselves.
        expected << QStringLiteral("contactListNotification");
        EXPECT_EQ(eventsOf(frame(c.type, c.body) + frame(55, {})), expected);
    }
}

} // namespace conference_test
