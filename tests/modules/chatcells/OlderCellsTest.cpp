/*
 * Checks decisions of the older message cells that need no window: which cell class suits a system
 * version, and how a message with emoticon codes is turned into text with inline pictures. The
 * prepared message carries the result, namely the cleaned original, the text with placeholders,
 * the picture metrics by position and the ranges of addresses.
 */
#include "modules/chats/oldcells/QXChatsMessagesCTTableViewCell.h"
#include "modules/chats/oldcells/QXChatsMessagesTableViewCell.h"

#include "platform/ui/Device.h"

#include <gtest/gtest.h>

namespace {

ui::Image picture(int width, int height)
{
    QImage bitmap(width, height, QImage::Format_ARGB32);
    bitmap.fill(Qt::yellow);
    return ui::Image(bitmap);
}

TEST(OlderMessageCells, BestImplementationFollowsTheSystemVersion)
{
    auto& device = ui::Device::currentDevice();
    // The device object is shared by the whole process, so its version is put back at the end. The
    // checks in between do not stop the test, so that line is reached.
    const QString before = device.systemVersion();
    // The change comes at 3.2: the last version listed below it gets the simpler cell, and 3.2
    // itself already gets the other.
    const struct {
        const char* version;
        const char* cell;
    } cases[] = {{"3.1.3", "QXChatsMessagesCGTableViewCell"},
                 {"3.2", "QXChatsMessagesCTTableViewCell"},
                 {"4.0", "QXChatsMessagesCTTableViewCell"}};
    for (const auto& c : cases) {
        device.setSystemVersion(QString::fromLatin1(c.version));
        EXPECT_EQ(QXChatsMessagesTableViewCell::bestImplementation(), QString::fromLatin1(c.cell)) << c.version;
    }
    device.setSystemVersion(before);
}

TEST(OlderMessageCells, EmoticonsStandInlineWithTheirPictureMetric)
{
    const auto run = QXChatsMessagesCTTableViewCell::emotWithImage(picture(20, 18));
    // The descent is negative, so the picture's 18 is split into 14 above the baseline and 4 below
    // it.
    EXPECT_DOUBLE_EQ(run->ascent(), 14);
    EXPECT_DOUBLE_EQ(run->descent(), -4);
    EXPECT_DOUBLE_EQ(run->width(), 20);

    const QHash<QString, ui::Image> emots{{QStringLiteral(":)"), picture(20, 18)}};
    const QRegularExpression codes(QStringLiteral(":\\)"));
    const auto mixed =
        QXChatsMessagesCTTableViewCell::prepareMessageWithEmotsRegexEmotsDict(QStringLiteral("hi :)\r\nyo\0"), codes, emots);
    // The line break is reduced to "\n" and the trailing null character, which the literal does
    // include, is dropped. The codes stay here as typed.
    EXPECT_EQ(mixed->origMessage(), QStringLiteral("hi :)\nyo"));
    EXPECT_EQ(mixed->text(), QStringLiteral("hi ") + QChar(0xFFFC) + QStringLiteral("\nyo"));
    ASSERT_EQ(mixed->runDelegates().size(), 1);
    // Metrics are keyed by position in the new text: "hi " takes 0 to 2, so the placeholder is at
    // 3.
    EXPECT_EQ(mixed->runDelegates().firstKey(), 3);

    const auto only = QXChatsMessagesCTTableViewCell::prepareMessageWithEmotsRegexEmotsDict(QStringLiteral(":):)"), codes, emots);
    // A message made of nothing but emoticons gets a space at its end, after one placeholder for
    // each code.
    EXPECT_EQ(only->text(), QString(2, QChar(0xFFFC)) + QLatin1Char(' '));

    // A text with an address keeps its codes as written; the address is marked once.
    const auto linked = QXChatsMessagesCTTableViewCell::prepareMessageWithEmotsRegexEmotsDict(
        QStringLiteral(":) www.x.pl"), codes, emots);
    EXPECT_EQ(linked->text(), QStringLiteral(":) www.x.pl"));
    linked->markURLs();
    ASSERT_EQ(linked->urlRanges().size(), 1);
    EXPECT_EQ(linked->urlRanges().first().location, 3);

    const ui::Font font = ui::Font::systemFontOfSize(12);
    const QSizeF plain = QXChatsMessagesCTTableViewCell::prepareMessage(QStringLiteral("x"))->suggestedSizeForWidth(200, font);
    // A picture 40 high does not fit a line of a 12-point font, so the line must grow with it.
    const QSizeF tall = QXChatsMessagesCTTableViewCell::prepareMessageWithEmotsRegexEmotsDict(
                            QStringLiteral("x :)"), codes, {{QStringLiteral(":)"), picture(20, 40)}})
                            ->suggestedSizeForWidth(200, font);
    EXPECT_EQ(plain.width(), 200);
    EXPECT_GT(tall.height(), plain.height());
}

} // namespace
