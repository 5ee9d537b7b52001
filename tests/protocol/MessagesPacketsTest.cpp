// The exact bytes the connection writes for texts, image requests, acknowledgements, read
// receipts, typing, the own status and the contact list, as the loopback server receives them.
#include "protocol/wire/WireCodec.h"
#include "tests/protocol/MessagesTestSupport.h"
#include "tests/protocol/WireBytes.h"

namespace messages_test {

using namespace wirebytes;

class MessagesPackets : public LoggedInNetwork {
protected:
    // The frames the client writes while `send` runs, waited for until `count` have arrived.
    QStringList framesOf(const std::function<void()>& send, int count)
    {
        const qsizetype before = framesAfterLogin().size();
        send();
        qxtest::runUntil([&] { return framesAfterLogin().size() >= before + count; });
        settle();
        return framesAfterLogin().mid(before);
    }
    static QString frameText(std::uint32_t type, const QByteArray& body)
    {
        return QStringLiteral("%1:%2").arg(type).arg(QString::fromLatin1(body.toHex(' ')));
    }
};

TEST_F(MessagesPackets, TextAndImageRequest)
{
    // An ordinary text carries exactly receiver, class flags 8, sequence number and text; the
    // html text given does not appear.
    EXPECT_EQ(framesOf([&] { network->sendMessageAsPlainTextAndHtmlTextToQXNumberWithNumber("abc", "<b>abc</b>", 123, 5); }, 1),
              QStringList({frameText(125, bytes(1, QByteArray("\x00\x03" "123", 5)) + vint(2, 8) + vint(3, 5)
                                              + bytes(5, "abc"))}));
    // The image request: class flags 4, the text present and empty, the nine-byte option.
    EXPECT_EQ(framesOf([&] { network->sendImageRequestWithSizeAndCRC32ToQXNumberWithNumber(258, 772, 7, 9); }, 1),
              QStringList({frameText(125, bytes(1, QByteArray("\x00\x01" "7", 3)) + vint(2, 4) + vint(3, 9)
                                              + bytes(5, {}) + bytes(7, QByteArray::fromHex("040201000004030000")))}));
    EXPECT_EQ(network->pendingImageRequests().count(), 1u);
    // A CRC-32 with its top bit set travels as its 32 bits.
    EXPECT_EQ(framesOf([&] { network->sendImageRequestWithSizeAndCRC32ToQXNumberWithNumber(10, -1, 7, 10); }, 1),
              QStringList({frameText(125, bytes(1, QByteArray("\x00\x01" "7", 3)) + vint(2, 4) + vint(3, 10)
                                              + bytes(5, {}) + bytes(7, QByteArray::fromHex("040a000000ffffffff")))}));
}

TEST_F(MessagesPackets, AcknowledgementReadReceiptAndTyping)
{
    SrvText text;
    text.set_sender(std::string("\x00\x02" "42", 4));
    text.set_classflags(0);
    text.set_seq(77);
    text.set_time(0);
    session().sendMessage(126, text);
    EXPECT_EQ(waitForFrames(134, 1).front().body, QByteArray::fromHex("0801104d"));

    EXPECT_EQ(framesOf([&] { network->sendMessageReadOfType(5, 2); }, 1),
              QStringList({frameText(153, QByteArray::fromHex("0802110500000000000000"))}));
    EXPECT_EQ(framesOf([&] { network->sendTypingNotifyToQXNumber(3, 300); }, 1),
              QStringList({frameText(89, QByteArray::fromHex("03002c010000"))}));
    // Only the low 16 bits of the count travel.
    EXPECT_EQ(framesOf([&] { network->sendTypingNotifyToQXNumber(65536, 300); }, 1),
              QStringList({frameText(89, QByteArray::fromHex("00002c010000"))}));
}

TEST_F(MessagesPackets, OwnStatus)
{
    struct Case {
        qint32 status;
        std::optional<QString> description;
        QByteArray body;
    };
    const Case cases[] = {
        {4, QStringLiteral("jestem"), u32(4) + u32(0x40000) + u32(6) + "jestem"},
        {2, std::nullopt, u32(2) + u32(0x40000) + u32(0)},
        {2, QStringLiteral(""), u32(2) + u32(0x40000) + u32(0)},
        {0x2001, QStringLiteral("żółw"), u32(0x2001) + u32(0x40000) + u32(7) + QStringLiteral("żółw").toUtf8()},
        // The description travels up to its first NUL character.
        {4, QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), u32(4) + u32(0x40000) + u32(2) + "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toHex().constData());
        EXPECT_EQ(framesOf([&] { network->sendStatusWithDescription(c.status, c.description); }, 1),
                  QStringList({frameText(56, c.body)}));
        EXPECT_EQ(network->qxStatus(), c.status);
    }
    // Written to the socket: the delegate hears of it.
    ASSERT_TRUE(qxtest::runUntil([&] { return delegate->events.count("didSendStatusChange") == int(std::size(cases)); }));
}

TEST_F(MessagesPackets, ContactChanges)
{
    EXPECT_EQ(framesOf([&] { network->sendAddContactType(5000, 3); }, 1), QStringList({frameText(13, u32(5000) + "\x03")}));
    // Only the low byte of the type travels.
    EXPECT_EQ(framesOf([&] { network->sendDeleteContactType(5000, 0x143); }, 1),
              QStringList({frameText(14, u32(5000) + "\x43")}));
}

TEST_F(MessagesPackets, ContactListNotification)
{
    const auto distinct = [](int count) {
        std::vector<std::shared_ptr<const QXContactListContact>> out;
        for (int i = 1; i <= count; ++i)
            out.push_back(std::make_shared<TestContact>(100000 + i, 1));
        return out;
    };
    const auto entries = [](int from, int to) {
        QByteArray out;
        for (int i = from; i <= to; ++i)
            out += u32(std::uint32_t(100000 + i)) + '\x01';
        return out;
    };
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<const QXContactListContact>> contacts;
        QStringList frames;
    };
    const Case cases[] = {
        {"empty list", {}, {frameText(18, {})}},
        {"only number 0 and duplicates", contacts({{0, 1}, {7, 3}, {0, 1}, {7, 5}}), {frameText(16, u32(7) + "\x03")}},
        {"nothing but number 0", contacts({{0, 1}, {0, 3}}), {frameText(18, {})}},
        {"a number twice keeps its first type; a type above 255 goes as its low byte",
         contacts({{9, 0x145}, {8, 67}, {9, 1}}), {frameText(16, u32(9) + "\x45" + u32(8) + "\x43")}},
        {"400 contacts", distinct(400), {frameText(16, entries(1, 400))}},
        {"401 contacts", distinct(401), {frameText(15, entries(1, 400)), frameText(16, entries(401, 401))}},
        {"800 contacts", distinct(800), {frameText(15, entries(1, 400)), frameText(16, entries(401, 800))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(framesOf([&] { network->sendContactListNotification(c.contacts); }, int(c.frames.size())), c.frames);
    }
}

} // namespace messages_test
