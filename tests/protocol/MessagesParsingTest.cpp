// What the connection reports for each received body of texts, acknowledgements, read receipts,
// typing, statuses, extended statuses, other instances and the contact-list version, fed from
// memory through the dispatch.
#include "protocol/QXRichText.h"
#include "protocol/wire/WireCodec.h"
#include "tests/protocol/MessagesTestSupport.h"
#include "tests/protocol/WireBytes.h"

#include <cstring>

namespace messages_test {

using namespace wirebytes;

// Runs on one QXNetwork per test, with packet bodies handed to its dispatch directly and the
// recorder turning each delegate call into a line of text. State such as pending image requests
// and the contact lookup lives on between feeds of the same test, so the order of steps inside a
// test matters.
class MessagesParsing : public ::testing::Test {
protected:
    // Returns just the events this one body caused: the list is emptied first and read straight
    // after the dispatch returns. No event loop runs in between, so a report that was posted for
    // later would be missing from the result.
    QStringList feed(std::uint32_t type, const QByteArray& body)
    {
        delegate->events.clear();
        network->QX_dispatchPacketWithData(type, body);
        return delegate->events;
    }

    // Members are built in declaration order and destroyed in reverse: the clock is in place
    // before the network is constructed, and the delegate has to stand before the network because
    // the network's initializer uses it.
    fnd::ScopedManualClock clock;
    std::shared_ptr<MessagesRecorder> delegate = std::make_shared<MessagesRecorder>();
    std::shared_ptr<QXNetwork> network = std::make_shared<QXNetwork>(delegate);
};

// ---- Bodies ---------------------------------------------------------------------------------

QByteArray statusRecord(std::uint32_t number, std::uint32_t status, std::uint32_t length, std::uint32_t caps = 0x40000)
{
    // A record is 28 bytes: 4 + 4 + 12 + 4 + 4. The twelve 0x7f bytes are filler that no expected
    // event shows. The length is written as given and not checked against what the caller appends,
    // which lets a case claim a description of 100 bytes and supply 10.
    return u32(number) + u32(status) + QByteArray(12, '\x7f') + u32(caps) + u32(length);
}

// Both lengths come from the arguments, so an entry built here is consistent in itself; the cut or
// overlong ones in the tests are made with `left` or written out by hand.
QByteArray extendedEntry(const QByteArray& name, std::uint32_t version, const QByteArray& data)
{
    return u32(std::uint32_t(name.size())) + name + u32(version) + u32(std::uint32_t(data.size())) + data;
}

// The fixed part before the id is 28 bytes, the 8 bytes of 0x7f among them being filler. They must
// not leak into the report: the expected events say instanceID=0.
QByteArray instanceRecord(std::uint32_t ip, const QByteArray& id, const QByteArray& agent)
{
    return u32(ip) + u32(0x40000) + u32(5) + u32(1700000000) + QByteArray(8, '\x7f') + u32(std::uint32_t(id.size()))
           + id + u32(std::uint32_t(agent.size())) + agent;
}

// A formatting block whose first entry is `entry` (0x80: an embedded image) with size and CRC-32.
QByteArray formattingBlock(std::uint8_t entry, std::uint32_t size, std::uint32_t crc32, const QByteArray& more = {})
{
    // Without `more` this is 2 + 1 + 2 + 4 + 4 = 13 bytes. The length written in front counts
    // these 13 and leaves out the kind byte and the length itself, so the whole block is 16 bytes
    // and `left(15)` loses the last byte of the CRC-32.
    const QByteArray rest = QByteArray(2, '\0') + char(entry) + QByteArray(2, '\0') + u32(size) + u32(crc32) + more;
    return QByteArray(1, '\x02') + u16(std::uint16_t(rest.size())) + rest;
}

// The first piece of an image: a 9-byte header, a name ended by a zero byte, then the data. It has
// no length field, so the data runs to the end of the rich text and no further option can follow
// it.
QByteArray imageBegin(std::uint32_t size, std::uint32_t crc32, const QByteArray& name, const QByteArray& data)
{
    return QByteArray(1, '\x05') + u32(size) + u32(crc32) + name + QByteArray(1, '\0') + data;
}

// A later piece of the same image. Size and CRC-32 are repeated because they tell which image it
// belongs to; there is no name, and the data again runs to the end.
QByteArray imageContinuation(std::uint32_t size, std::uint32_t crc32, const QByteArray& data)
{
    return QByteArray(1, '\x06') + u32(size) + u32(crc32) + data;
}

// A text body whose fixed values are the ones `textEvent` expects: 0x1122 is id 4386, 0x3344 is
// cid 13124 and 1700000000 is 2023-11-14T22:13:20Z. Change them in both places together.
QByteArray srvText(qint32 sender, std::uint32_t flags, std::uint32_t seq, const std::optional<QByteArray>& richText,
                   const QByteArray& extra = {})
{
    QByteArray body = bytes(1, QXNetwork::QX_dataWithUnifiedIdFromQXNumber(sender)) + vint(2, flags) + vint(3, seq)
                      + fixed32(4, 1700000000) + bytes(5, "cześć");
    // An absent value leaves field 7 out, while an empty array writes the field with length 0. The
    // two are different bodies, and both must give the plain text alone.
    if (richText)
        body += bytes(7, *richText);
    return body + fixed64(9, 0x1122) + fixed64(11, 0x3344) + extra;
}

// The event expected for a body from `srvText` with the same sender and sequence number. The html
// part is null because such a body carries plain text in field 5.
QString textEvent(qint32 from, std::uint32_t seq, int queued = 0, int newWindow = 0, const QString& attachments = "[]")
{
    return QStringLiteral("text 'cześć' id=4386 cid=13124 html=<null> att=%1 from=%2 time=2023-11-14T22:13:20Z seq=%3 q=%4 w=%5")
        .arg(attachments)
        .arg(from)
        .arg(seq)
        .arg(queued)
        .arg(newWindow);
}

// An embedded image is reported as a text of its own, ahead of the text that carried it. The link
// serves as both the text and the one attachment; sender, time and cid are those of the carrying
// text, while id and seq are 0.
QString imageLinkEvent(const QString& link, qint32 from)
{
    return QStringLiteral("text '%1' id=0 cid=13124 html=<null> att=[0:%1] from=%2 time=2023-11-14T22:13:20Z seq=0 q=0 w=0")
        .arg(link)
        .arg(from);
}

// ---- Texts ----------------------------------------------------------------------------------

TEST_F(MessagesParsing, TextWithRichTextOptions)
{
    // The CRC-32 appears in the link as a signed number, so 0xFFFFFFFF becomes -1, while
    // 0x12345678 stays positive as 305419896. The last part of the link is the sender.
    const QString link2000 = QStringLiteral("qx-embedimg://size=2000&crc32=-1&qx=42");
    const QString link7 = QStringLiteral("qx-embedimg://size=7&crc32=305419896&qx=42");
    struct Case {
        const char* name;
        std::optional<QByteArray> richText;
        QStringList events;
    };
    // Lengths are measured in two ways. A formatting block's length starts after its 3-byte
    // header; another kind's length counts from its kind byte, so 09 05 00 AA BB is 5 bytes in
    // all. A length of 0 counts as 1 in both: a block then takes 3 + 1 = 4 bytes, and another kind
    // moves on by a single byte, which guarantees that the scan advances. Options found before a
    // broken one are still reported.
    const Case cases[] = {
        {"no rich text", std::nullopt, {textEvent(42, 9)}},
        {"empty rich text", QByteArray(), {textEvent(42, 9)}},
        {"an embedded image, then the text", formattingBlock(0x80, 2000, 0xFFFFFFFF),
         {imageLinkEvent(link2000, 42), textEvent(42, 9)}},
        {"two images in two blocks, in block order",
         formattingBlock(0x80, 2000, 0xFFFFFFFF) + formattingBlock(0x80, 7, 0x12345678),
         {imageLinkEvent(link2000, 42), imageLinkEvent(link7, 42), textEvent(42, 9)}},
        {"0x81 is not an image", formattingBlock(0x81, 2000, 1), {textEvent(42, 9)}},
        {"a second entry of a block is not examined",
         formattingBlock(0x81, 1, 1, QByteArray(2, '\0') + char(0x80) + QByteArray(2, '\0') + u32(5) + u32(6)),
         {textEvent(42, 9)}},
        {"another kind is stepped over by its length",
         QByteArray("\x09\x05\x00\xAA\xBB", 5) + formattingBlock(0x80, 7, 0x12345678),
         {imageLinkEvent(link7, 42), textEvent(42, 9)}},
        // Moving on by 1 lands on a zero byte whose length (0x0200) runs past the block.
        {"a length of 0 counts as 1", QByteArray("\x09\x00\x00", 3) + formattingBlock(0x80, 7, 0x12345678),
         {textEvent(42, 9)}},
        {"a length of 0 at the end", formattingBlock(0x80, 7, 0x12345678) + QByteArray("\x09\x00\x00", 3),
         {imageLinkEvent(link7, 42), textEvent(42, 9)}},
        {"a block of length 0 is taken as 4 bytes",
         QByteArray("\x02\x00\x00\x00", 4) + formattingBlock(0x80, 7, 0x12345678),
         {imageLinkEvent(link7, 42), textEvent(42, 9)}},
        {"an image entry cut short", formattingBlock(0x80, 7, 1).left(15), {textEvent(42, 9)}},
        {"an option whose length is cut short", QByteArray("\x09\x05", 2), {textEvent(42, 9)}},
        {"an image piece nobody asked for", imageBegin(100, 7, "a.png", QByteArray(100, 'x')), {textEvent(42, 9)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(126, srvText(42, 0, 9, c.richText)), c.events);
    }
}

TEST_F(MessagesParsing, TextFields)
{
    struct Case {
        const char* name;
        QByteArray body;
        QStringList events;
    };
    // Field 12 is repeated once per attachment, with the id in its field 1 and the name in its
    // field 2. Ids 5 and 6 let the expected string show that wire order is kept.
    const QByteArray attachments = bytes(12, fixed64(1, 5) + bytes(2, "first")) + bytes(12, fixed64(1, 6) + bytes(2, "second"));
    // Class flags 5 is 4 + 1. The forwarded text further down has flags 4 alone and expects w=1
    // with q=0, which leaves bit 1 for queued. A missing text field gives an empty text, and an
    // alias as sender still gives a report, but a body without field 4, the time, is dropped
    // whole.
    const Case cases[] = {
        {"class flags 5: queued and in a new window", srvText(42, 5, 9, std::nullopt), {textEvent(42, 9, 1, 1)}},
        {"class flags 2: neither", srvText(42, 2, 9, std::nullopt), {textEvent(42, 9, 0, 0)}},
        {"attachments in order", srvText(42, 0, 9, std::nullopt, attachments),
         {textEvent(42, 9, 0, 0, "[5:first,6:second]")}},
        {"time 0 is the start of 1970",
         bytes(1, QByteArray("\x00\x01" "3", 3)) + vint(2, 0) + vint(3, 1) + fixed32(4, 0),
         {"text '' id=0 cid=0 html=<null> att=[] from=3 time=1970-01-01T00:00:00Z seq=1 q=0 w=0"}},
        {"a sender named by an alias is number 0",
         bytes(1, QByteArray("\x01\x03" "a@b", 5)) + vint(2, 0) + vint(3, 1) + fixed32(4, 0),
         {"text '' id=0 cid=0 html=<null> att=[] from=0 time=1970-01-01T00:00:00Z seq=1 q=0 w=0"}},
        {"a required field missing", bytes(1, QByteArray("\x00\x01" "3", 3)) + vint(2, 0) + vint(3, 1), {}},
        {"undecodable", QByteArray("\xff\xff\xff", 3), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(126, c.body), c.events);
    }
}

// One request is followed through its life, each step building on the state left by the ones
// before; the sequence numbers only tell the texts apart. Whatever happens to a piece, the text
// that carried it must still be reported.
TEST_F(MessagesParsing, ImagePiecesOnlyForARequestOfThatSender)
{
    // The CRC-32 has its top bit set, so it is negative as the `int` given to the request and
    // 3735928559 in the events. The pieces match only if both are compared as the same 32 bits.
    constexpr std::uint32_t kSize = 150, kCrc = 0xDEADBEEF;
    // Nothing asked: pieces are dropped; the texts themselves still come.
    EXPECT_EQ(feed(126, srvText(42, 0, 1, imageBegin(kSize, kCrc, "obraz.png", QByteArray(100, 'x')))),
              QStringList({textEvent(42, 1)}));
    // Nothing is connected in this fixture, yet the request has to be noted as pending, since the
    // pieces accepted further down depend on it.
    network->sendImageRequestWithSizeAndCRC32ToQXNumberWithNumber(int(kSize), int(kCrc), 42, 1);
    // From another contact, or for another image: dropped.
    EXPECT_EQ(feed(126, srvText(43, 0, 2, imageBegin(kSize, kCrc, "obraz.png", {}))), QStringList({textEvent(43, 2)}));
    // A mismatch in sender or CRC-32 drops the piece but leaves the request standing: the matching
    // first piece with sequence number 5 is still accepted after these refusals.
    EXPECT_EQ(feed(126, srvText(42, 0, 3, imageBegin(kSize, kCrc + 1, "obraz.png", {}))), QStringList({textEvent(42, 3)}));
    // A further piece before the first: dropped.
    EXPECT_EQ(feed(126, srvText(42, 0, 4, imageContinuation(kSize, kCrc, QByteArray(10, 'y')))),
              QStringList({textEvent(42, 4)}));
    // The first piece: a five-byte name and 100 bytes, whatever those bytes hold.
    EXPECT_EQ(feed(126, srvText(42, 0, 5, imageBegin(kSize, kCrc, "a.png", formattingBlock(0x80, 1, 1).leftJustified(100, '\x02')))),
              QStringList({"imageBegin a.png 150 3735928559 100", textEvent(42, 5)}));
    // A piece that would overrun the image ends the transfer.
    EXPECT_EQ(feed(126, srvText(42, 0, 6, imageContinuation(kSize, kCrc, QByteArray(51, 'y')))),
              QStringList({textEvent(42, 6)}));
    // The 100 bytes taken plus these 51 make 151, one more than the announced 150. The request
    // goes along with the piece, so a later piece that did fit would no longer be taken.
    EXPECT_EQ(network->pendingImageRequests().count(), 0u);

    // The overrun used up the first request, so the same image has to be asked for again before
    // its pieces count.
    network->sendImageRequestWithSizeAndCRC32ToQXNumberWithNumber(int(kSize), int(kCrc), 42, 7);
    // The bad name costs only the name; the 100 bytes are taken in and count towards the size.
    EXPECT_EQ(feed(126, srvText(42, 0, 8, imageBegin(kSize, kCrc, "\xff\xfe", QByteArray(100, 'x')))),
              QStringList({"imageBegin <null> 150 3735928559 100", textEvent(42, 8)}))
        << "a name that is not UTF-8 is null";
    // 100 + 50 is exactly the announced 150, the largest total that is accepted. Reaching it
    // completes the image, which is why the single byte that follows is refused.
    EXPECT_EQ(feed(126, srvText(42, 0, 9, imageContinuation(kSize, kCrc, QByteArray(50, 'y')))),
              QStringList({"imageContinuation 150 3735928559 50", textEvent(42, 9)}));
    // The image is whole: nothing more is taken.
    EXPECT_EQ(feed(126, srvText(42, 0, 10, imageContinuation(kSize, kCrc, QByteArray(1, 'y')))),
              QStringList({textEvent(42, 10)}));
    // An image above the cap is never taken in.
    network->sendImageRequestWithSizeAndCRC32ToQXNumberWithNumber(int(QXPendingImageRequests::kMaxImageSize + 1), 1, 42, 11);
    // Sender, size and CRC-32 all agree with the request just made, so a match alone must not be
    // enough. The size is one byte above the cap, the smallest that has to be refused.
    EXPECT_EQ(feed(126, srvText(42, 0, 12, imageBegin(QXPendingImageRequests::kMaxImageSize + 1, 1, "big", {}))),
              QStringList({textEvent(42, 12)}));
}

// Calls the scan directly, without a network, and counts the options it returns. A damaged option
// must yield none at all, not one with shortened fields.
TEST(QXRichText, ScanNeverReadsPastTheEnd)
{
    struct Case {
        const char* name;
        QByteArray richText;
        std::size_t options;
    };
    // The image header is 9 bytes, so `left(8)` cuts into the CRC-32 and `left(10)` keeps the
    // one-letter name but loses its closing zero. An empty name with no data is 10 bytes and
    // complete. The bytes 02 ff ff claim a block of 65535 with nothing behind them.
    const Case cases[] = {
        {"image begin with its header cut", imageBegin(1, 2, "a", "b").left(8), 0},
        {"image begin without a zero after the name", imageBegin(1, 2, "a", "b").left(10), 0},
        {"image begin with an empty name and no data", imageBegin(1, 2, "", ""), 1},
        {"image continuation with no data", imageContinuation(1, 2, ""), 1},
        {"image continuation cut", imageContinuation(1, 2, "").left(8), 0},
        {"a block that claims more than there is", QByteArray("\x02\xff\xff", 3), 0},
        {"a lone kind byte", QByteArray("\x02", 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In a buffer of its own exact size, so a read past it is caught by the sanitizers.
        const std::unique_ptr<char[]> exact(new char[std::size_t(c.richText.size())]);
        // Only the bytes themselves are copied. A QByteArray keeps a zero after its data, so
        // scanning it in place would let a read one byte too far, or a search for the name's zero,
        // go unnoticed.
        std::memcpy(exact.get(), c.richText.constData(), std::size_t(c.richText.size()));
        EXPECT_EQ(QXRichText::scan(QByteArrayView(exact.get(), c.richText.size())).size(), c.options);
    }
    // The scan is given a view, which does not own its bytes, so the array is held in a variable
    // that lives until the pieces have been compared.
    const QByteArray begin = imageBegin(9, 8, "n.jpg", "data");
    const auto pieces = QXRichText::scan(begin);
    // An ASSERT, because the lines below index the first piece and must not run on an empty
    // result.
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].fileName, QByteArrayView("n.jpg"));
    EXPECT_EQ(pieces[0].data, QByteArrayView("data"));
}

TEST_F(MessagesParsing, ForwardedTextAgainstTheContactList)
{
    // Not yet given to the network: the first feed below has to run without any lookup. The later
    // steps also rely on it starting with `unknownDisabled` set, as 777 is expected to be held
    // back before that is changed.
    auto lookup = std::make_shared<TestContactLookup>();
    lookup->contacts = {54321};
    // In a forwarded text field 1 names the receiver, not the sender. The formatting block holds
    // an image that would produce a link event in a type 126 text; here no such event is expected.
    const auto forwarded = [](qint32 to) {
        return bytes(1, QXNetwork::QX_dataWithUnifiedIdFromQXNumber(to)) + vint(2, 4) + vint(3, 8) + fixed32(4, 1700000000)
               + bytes(5, "hej") + bytes(7, formattingBlock(0x80, 1, 1)) + fixed64(9, 1) + fixed64(11, 2);
    };
    const auto event = [](qint32 to) {
        return QStringLiteral("forwarded 'hej' id=1 cid=2 html=<null> att=[] to=%1 time=2023-11-14T22:13:20Z seq=8 q=0 w=1")
            .arg(to);
    };
    // Without the profile's contact list nothing is held back.
    EXPECT_EQ(feed(130, forwarded(777)), QStringList({event(777)}));
    network->setContactLookup(lookup);
    EXPECT_EQ(feed(130, forwarded(54321)), QStringList({event(54321)})) << "a contact, the rich text not examined";
    EXPECT_EQ(feed(130, forwarded(777)), QStringList()) << "not a contact while such messages are off";
    // Changed on the lookup the network already holds. The next feed expects it to take effect at
    // once, so the network has to ask the lookup for each message and not copy the setting when it
    // is handed over.
    lookup->unknownDisabled = false;
    EXPECT_EQ(feed(130, forwarded(777)), QStringList({event(777)}));
    EXPECT_EQ(feed(130, forwarded(54321)), QStringList({event(54321)}));
    EXPECT_EQ(feed(130, vint(2, 4)), QStringList()) << "a required field missing";
}

// ---- Acknowledgements, read receipts, typing -------------------------------------------------------

TEST_F(MessagesParsing, AcknowledgementsReadReceiptsAndTyping)
{
    struct Case {
        const char* name;
        std::uint32_t type;
        QByteArray body;
        QStringList events;
    };
    // An attachment in an acknowledgement sits in field 6, not in field 12 as in a text, but has
    // the same inner layout of id and name.
    const QByteArray attachment = bytes(6, fixed64(1, 77) + bytes(2, "edisc"));
    // Acknowledgement types 1 and 2 are reported, 8 and 0 are not, even though those bodies
    // decode. Missing ids read as 0, but a missing time is shown as "-", so it stays distinct from
    // a time of 0. Message ids are signed 64-bit numbers, hence all bits set is -1. A typing
    // record is 6 bytes, count first: in 03 00 2c 01 00 00 the count is 3 and the number 0x12c =
    // 300.
    const Case cases[] = {
        {"ack type 1", 135, vint(1, 1) + vint(2, 9) + fixed32(3, 1700000000) + fixed64(4, 100) + fixed64(5, 200) + attachment,
         {"textAck 9 100 200 [77:edisc] at 1700000000"}},
        {"ack type 2 alike", 135, vint(1, 2) + vint(2, 9) + fixed32(3, 1700000001) + fixed64(4, 100) + fixed64(5, 200),
         {"textAck 9 100 200 [] at 1700000001"}},
        {"an ack without the server's time", 135, vint(1, 1) + vint(2, 9) + fixed64(4, 100), {"textAck 9 100 0 [] at -"}},
        {"ack type 8 is not reported", 135, vint(1, 8) + vint(2, 9), {}},
        {"ack type 0 is not reported", 135, vint(1, 0) + vint(2, 9), {}},
        {"an extension field is kept aside", 135, vint(1, 1) + vint(2, 3) + vint(1001, 5), {"textAck 3 0 0 [] at -"}},
        {"an ack without its seq", 135, vint(1, 1), {}},
        {"read on another instance", 154, vint(1, 2) + fixed64(2, 5), {"forwardedMessageRead 5 2"}},
        {"read of a message id with the top bit set", 154, vint(1, 1) + fixed64(2, 0xFFFFFFFFFFFFFFFFull),
         {"forwardedMessageRead -1 1"}},
        {"read without its id", 154, vint(1, 1), {}},
        {"typing stopped", 89, QByteArray::fromHex("00002c010000"), {"typing 300 0"}},
        {"typing", 89, QByteArray::fromHex("ffff2c010000"), {"typing 300 65535"}},
        {"a longer record is read from its start", 89, QByteArray::fromHex("03002c01000099"), {"typing 300 3"}},
        {"a typing record cut short", 89, QByteArray::fromHex("03002c0100"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(c.type, c.body), c.events);
    }
}

// ---- Statuses --------------------------------------------------------------------------------------

TEST_F(MessagesParsing, StatusRecords)
{
    struct Case {
        const char* name;
        std::uint32_t type;
        QByteArray body;
        QStringList events;
    };
    // A marker placed after the record under test. Number 99 comes out right only if the parser
    // stepped over exactly the bytes of the description before it.
    const QByteArray next = statusRecord(99, 3, 0);
    // The status decides whether a description is read; the length alone does not. With status 2
    // the 5 bytes of "hello" are left in place and, with 23 zeros, fill a 28-byte record: "hell"
    // read as a little-endian number is 1819043176 and "o" gives status 111. A description that is
    // empty, overlong or not UTF-8 is reported as null, never as an empty text, and an overlong
    // one also ends the parsing.
    const Case cases[] = {
        {"27 bytes", 54, statusRecord(1, 2, 0).left(27), {}},
        {"two records of status 2", 54, statusRecord(1, 2, 0) + statusRecord(2, 2, 0),
         {"statusChange 2 <null> 0x40000 1", "statusChange 2 <null> 0x40000 2"}},
        {"talk to me with its description", 54, statusRecord(1, 23, 5) + "hello" + next,
         {"statusChange 23 hello 0x40000 1", "statusChange 3 <null> 0x40000 99"}},
        {"status 2 carries none: the 5 bytes start the next record", 54, statusRecord(1, 2, 5) + "hello" + QByteArray(23, '\0'),
         {"statusChange 2 <null> 0x40000 1", "statusChange 111 <null> 0x0 1819043176"}},
        {"a description longer than the rest", 54, statusRecord(1, 4, 100) + "0123456789", {"statusChange 4 <null> 0x40000 1"}},
        {"a description of length 0", 54, statusRecord(1, 4, 0) + next,
         {"statusChange 4 <null> 0x40000 1", "statusChange 3 <null> 0x40000 99"}},
        {"a description that is not UTF-8 still steps over its bytes", 54, statusRecord(1, 4, 2) + "\xff\xfe" + next,
         {"statusChange 4 <null> 0x40000 1", "statusChange 3 <null> 0x40000 99"}},
        {"flag bits do not change whether a description is read", 54, statusRecord(7, 0x8004, 4) + "opis",
         {"statusChange 32772 opis 0x40000 7"}},
        {"a description with multi-byte letters", 54, statusRecord(7, 34, 7) + QStringLiteral("żółw").toUtf8(),
         {"statusChange 34 żółw 0x40000 7"}},
        {"trailing bytes shorter than a record", 54, statusRecord(7, 2, 0) + QByteArray(27, '\0'),
         {"statusChange 2 <null> 0x40000 7"}},
        {"55 reports the statuses, then the contact list", 55, statusRecord(5, 2, 0),
         {"statusChange 2 <null> 0x40000 5", "contactListNotification"}},
        {"55 without a body", 55, {}, {"contactListNotification"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(c.type, c.body), c.events);
    }
}

// The higher bits are ignored in the answer: 0x8004 counts as 4 and 0x2015 as 21, which carry a
// description, while 0x8002 and 0x0102 count as 2 and 0x4001 as 1, which do not.
TEST(QXNetworkStatus, WhichStatusesCarryADescription)
{
    for (qint32 yes : {4, 5, 6, 20, 21, 22, 23, 24, 25, 32, 33, 34, 35, 36, 37, 0x8004, 0x2015})
        EXPECT_TRUE(QXNetwork::isStatusWithDescription(yes)) << yes;
    for (qint32 no : {0, 1, 2, 3, 0x8002, 0x0102, 0x4001, 8, 16})
        EXPECT_FALSE(QXNetwork::isStatusWithDescription(no)) << no;
}

TEST_F(MessagesParsing, ExtendedStatuses)
{
    struct Case {
        const char* name;
        QByteArray body;
        QStringList events;
    };
    // This entry is 4 + 6 + 4 + 4 + 10 = 28 bytes, so `left(10)` in the cut case below ends
    // exactly after the name, with version and data missing.
    const QByteArray avatar = extendedEntry("avatar", 7, "1700000000");
    const QByteArray gift = extendedEntry("Gift", 1, "<gift/>");
    const QByteArray unknown = extendedEntry("foo", 1, "x");
    const QString avatarEvent = "extendedStatus 42 avatar type=2 v=7 '1700000000'";
    // A body is flags, a user count, then per user a number, an entry count and the entries. Bit 2
    // of the flags asks for the closing dump event, which comes even if no entry was handled or
    // the body is cut. Counts of 0xFFFFFFFF do no harm because reading stops where the bytes end.
    // A name that is not UTF-8 skips its entry, whereas such data, as with pubdir, is reported as
    // null.
    const Case cases[] = {
        {"handled entries in wire order, then the dump's end",
         u32(2) + u32(2) + u32(42) + u32(3) + avatar + unknown + gift + u32(43) + u32(1) + extendedEntry("pubdir", 2, "\xff"),
         {avatarEvent, "extendedStatus 42 Gift type=1 v=1 '<gift/>'", "extendedStatus 43 pubdir type=6 v=2 '<null>'",
          "extendedStatusDumpEnd"}},
        {"only an unhandled name, without the flag", u32(0) + u32(1) + u32(42) + u32(1) + unknown, {}},
        {"only an unhandled name, with the flag", u32(2) + u32(1) + u32(42) + u32(1) + unknown, {"extendedStatusDumpEnd"}},
        {"names are case-sensitive", u32(0) + u32(1) + u32(42) + u32(1) + extendedEntry("Avatar", 1, "1"), {}},
        {"a name that is not UTF-8 is skipped", u32(0) + u32(1) + u32(42) + u32(1) + extendedEntry("\xff", 1, "1"), {}},
        {"a second user block cut short", u32(2) + u32(2) + u32(42) + u32(1) + avatar + u32(43) + u32(1) + avatar.left(10),
         {avatarEvent, "extendedStatusDumpEnd"}},
        {"counts far beyond the body", u32(2) + u32(0xFFFFFFFF) + u32(42) + u32(0xFFFFFFFF) + avatar,
         {avatarEvent, "extendedStatusDumpEnd"}},
        {"a data length beyond the body", u32(0) + u32(1) + u32(42) + u32(1) + u32(6) + "avatar" + u32(1) + u32(1000), {}},
        {"flags alone", u32(2), {"extendedStatusDumpEnd"}},
        {"shorter than the flags", QByteArray(3, '\x02'), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(68, c.body), c.events);
    }
}

TEST(QXExtendedStatus, KindsByName)
{
    // A local subclass that adds nothing; its type alone shows, through the casts below, whether
    // the registered maker or the base class built the object.
    struct Avatar : QXExtendedStatus {
        using QXExtendedStatus::QXExtendedStatus;
    };
    QXExtendedStatus::registerMakerForApplicationName("avatar", [](const QString& n, const QByteArray& d, quint32 v) {
        return std::make_shared<Avatar>(n, d, v);
    });
    const auto avatar = QXExtendedStatus::createExtendedStatusWithApplicationNameDataAndDataVersion("avatar", "17", 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<Avatar>(avatar));
    EXPECT_EQ(avatar->applicationType(), QXExtendedStatus::kApplicationTypeAvatar);
    EXPECT_EQ(avatar->applicationDataAsString(), QStringLiteral("17"));
    EXPECT_EQ(avatar->applicationDataVersion(), 3u);
    // A name without a registered kind makes the base class.
    const auto gift = QXExtendedStatus::createExtendedStatusWithApplicationNameDataAndDataVersion("Gift", "\xff", 1);
    EXPECT_FALSE(std::dynamic_pointer_cast<Avatar>(gift));
    EXPECT_EQ(gift->applicationType(), QXExtendedStatus::kApplicationTypeGift);
    // Data that is not UTF-8 must come back as a null string, which `isNull` tells apart from a
    // merely empty one.
    EXPECT_TRUE(gift->applicationDataAsString().isNull());
    // An empty maker withdraws the registration, so the same name makes the base class again. The
    // makers are kept behind static functions and would otherwise outlast this test and affect
    // others in the same process.
    QXExtendedStatus::registerMakerForApplicationName("avatar", {});
    EXPECT_FALSE(std::dynamic_pointer_cast<Avatar>(
        QXExtendedStatus::createExtendedStatusWithApplicationNameDataAndDataVersion("avatar", "", 1)));

    for (const char* name : {"Gift", "avatar", "bot", "botCaps", "edisc", "pubdir"})
        EXPECT_TRUE(QXExtendedStatus::isHandledExtendedStatusForApplicationName(name)) << name;
    // The match is exact, including case: "Gift" is handled but "gift" is not, while for "avatar"
    // it is the capital letter that fails.
    for (const char* name : {"gift", "Avatar", "", "music"})
        EXPECT_FALSE(QXExtendedStatus::isHandledExtendedStatusForApplicationName(name)) << name;
    // A null name is checked apart from the empty one above, as a QString can be either.
    EXPECT_FALSE(QXExtendedStatus::isHandledExtendedStatusForApplicationName(QString()));
}

TEST_F(MessagesParsing, OtherInstancesAndContactListVersion)
{
    struct Case {
        const char* name;
        std::uint32_t type;
        QByteArray body;
        QStringList events;
    };
    // The event for the record used in most cases here: 0x0100007F is 16777343 and 0x40000 is
    // 262144. The address is printed as a signed number, which is why 0xFFFFFFFF shows as -1 in
    // another case.
    const QString first = "{ip=16777343 caps=262144 version=5 loginTime=1700000000 instanceID=0 userInstanceID=abc userAgentSize=QX/1.0}";
    // The count is an upper limit, and reading also stops at the first record that does not fit:
    // this one is 28 + 3 + 4 + 6 = 41 bytes, and with 1 byte chopped off it is dropped whole. Type
    // 91 reports a list even when nothing could be read, but type 92 stays silent on fewer than 4
    // bytes, since there is no version to give. The version is unsigned, so 0xFFFFFFFE is
    // 4294967294.
    const Case cases[] = {
        {"no records", 91, u32(0), {"otherInstances []"}},
        {"one record", 91, u32(1) + instanceRecord(0x0100007F, "abc", "QX/1.0"), {"otherInstances [" + first + "]"}},
        {"texts that are not UTF-8 are empty", 91, u32(1) + instanceRecord(0xFFFFFFFF, "\xff", "\xfe"),
         {"otherInstances [{ip=-1 caps=262144 version=5 loginTime=1700000000 instanceID=0 userInstanceID= userAgentSize=}]"}},
        {"fewer records than counted", 91, u32(2) + instanceRecord(0x0100007F, "abc", "QX/1.0"),
         {"otherInstances [" + first + "]"}},
        {"no more than counted", 91, u32(1) + instanceRecord(0x0100007F, "abc", "QX/1.0") + instanceRecord(1, "x", "y"),
         {"otherInstances [" + first + "]"}},
        {"a record running past the body", 91, u32(1) + instanceRecord(1, "abc", "QX/1.0").chopped(1), {"otherInstances []"}},
        {"a count without records", 91, u32(3), {"otherInstances []"}},
        {"a body shorter than the count", 91, QByteArray(3, '\x01'), {"otherInstances []"}},
        {"the contact-list version", 92, u32(0xFFFFFFFE), {"contactListChangeVersion 4294967294"}},
        {"a longer version body is read from its start", 92, u32(7) + u32(9), {"contactListChangeVersion 7"}},
        {"a version cut short", 92, QByteArray(3, '\x07'), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(c.type, c.body), c.events);
    }
}

} // namespace messages_test
