/*
 * Checks how a label finds web and application addresses in plain text, which URL an address
 * opens, and how taps on it are reported. The first two steps are tested as plain functions on
 * strings, with tables of input and expected result. The last test joins them in a real window: it
 * sets a text, looks for link-coloured pixels in the drawn label, then taps inside and outside the
 * address and compares the URLs handed to the callback.
 */
#include "platform/ui/LinkLabel.h"

#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

// Cuts the found ranges out of the text in the order they are returned, so comparing the lists
// checks order and number as well as content.
QStringList addresses(const QString& text)
{
    QStringList found;
    for (const ui::Range& range : ui::LinkLabel::linkRangesInText(text))
        found << text.mid(range.location, range.length);
    return found;
}

TEST(LinkLabelAddresses, FoundWithoutClosingPunctuation)
{
    const struct {
        const char* text;
        QStringList found;
    } cases[] = {
        {"see www.x.pl now", {"www.x.pl"}},
        {"WWW2.X.PL/A", {"WWW2.X.PL/A"}},
        {"http://a.pl/(b)c", {"http://a.pl/(b)c"}},
        {"(http://a.pl/x)", {"http://a.pl/x"}},
        {"go to http://a.pl/x.", {"http://a.pl/x"}},
        {"really? https://a.pl/?q=1!", {"https://a.pl/?q=1"}},
        {"„x.pl/ab”", {"x.pl/ab"}},
        {"open qx:/chats/1 please", {"qx:/chats/1"}},
        {"mailto:/a@b.pl, file:/tmp/x", {"mailto:/a@b.pl", "file:/tmp/x"}},
        {"plain text, x.pl without a slash", {}},
        {"<http://a.pl/>", {"http://a.pl/"}},
        {"www.example.com:3000/page", {"www.example.com:3000/page"}},
        // Runs of marks after an address end it; detection goes on past them to the line's end.
        {"www.onet.pl!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! i http://x.pl/a:Pb", {"www.onet.pl", "http://x.pl/a:Pb"}},
        {"a.b.c.d.e.f.g.h.pl/!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!.......... www.x.pl", {"www.x.pl"}},
        {"x.pl/((((((((((((((((((((((((((((((a www2.x.pl/(b(c)d)e", {"www2.x.pl/(b(c)d)e"}},
        {"www.x.pl/?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!(a)!?!?!?!?!?!?!?!?!?!?!?", {"www.x.pl/?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!?!(a)"}},
    };
    // The cases are decoded as UTF-8 because one of them has Polish quotation marks around the
    // address.
    for (const auto& c : cases)
        EXPECT_EQ(addresses(QString::fromUtf8(c.text)), c.found) << c.text;
}

TEST(LinkLabelAddresses, OpenWithHttpBeforeOneWithoutScheme)
{
    const struct {
        const char* address;
        const char* opens;
    } cases[] = {
        {"www.x.pl", "http://www.x.pl"},
        {"https://x.pl/a", "https://x.pl/a"},
        {"HTTP://x.pl/a", "http://x.pl/a"},
        {"qx:/chats/1", "qx:/chats/1"},
        {"mailto:/a@b.pl", "mailto:/a@b.pl"},
        // A host and port are no scheme and path.
        {"www.example.com:3000/page", "http://www.example.com:3000/page"},
        {"WWW.X.PL:80/a:b", "http://www.x.pl:80/a:b"},
        {"x.pl/a:b", "http://x.pl/a:b"},
    };
    // Both sides are compared as QUrl, which lowers the case of scheme and host when parsing but
    // leaves the path alone.
    for (const auto& c : cases)
        EXPECT_EQ(ui::LinkLabel::urlForAddress(QString::fromUtf8(c.address)), QUrl(QString::fromUtf8(c.opens))) << c.address;
}

TEST(LinkLabel, ColoursAddressesAndReportsTapsOnThem)
{
    // This switch is shared by all views, so the last line of the test turns it on again.
    ui::View::setAnimationsEnabled(false);
    ui::Window window;
    window.makeKeyAndVisible();
    auto* label = new ui::LinkLabel(QRectF(0, 0, 300, 40));
    label->setLinkColor(ui::Color::rgb255(0, 0, 255));
    label->setTextColor(ui::Color::blackColor());
    // Large letters give strokes wide enough to hold solid link colour, and stretch the address
    // across the point tapped below.
    label->setFont(ui::Font::systemFontOfSize(30));
    label->setTextAndFindLinks(QStringLiteral("abc www.example.pl"));
    window.addSubview(label);
    QList<QUrl> tapped;
    label->setLinkTapped([&](const QUrl& url) { tapped << url; });

    const QImage image = ui::TestDriver::renderView(label);
    int blue = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // The comparison adds 0 or 1. Black text fails the blue threshold and a white
            // background fails the red and green ones, so only link-coloured pixels count, with
            // some room for smoothed edges.
            blue += pixel.blue() > 150 && pixel.red() < 100 && pixel.green() < 100;
        }
    EXPECT_GT(blue, 20);

    // This point lies in "abc", before the address, so the tap must report nothing.
    ASSERT_TRUE(label->linkRangeAtPoint(QPointF(5, 5)) == std::nullopt);
    ui::TestDriver::tap(label, QPointF(5, 5));
    EXPECT_TRUE(tapped.isEmpty());
    ASSERT_EQ(label->linkRanges().size(), 1);
    const qreal inLink = 200;
    ASSERT_TRUE(label->linkRangeAtPoint(QPointF(inLink, 5)));
    ui::TestDriver::tap(label, QPointF(inLink, 5));
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.first(), QUrl(QStringLiteral("http://www.example.pl")));

    // A host with its port opens as drawn, with "http://" before it.
    label->setFrame(QRectF(0, 0, 600, 40));
    // Setting a new text searches it afresh, while the callback set earlier stays in place. The
    // list still holds the first URL, so two entries are expected.
    label->setTextAndFindLinks(QStringLiteral("abc www.example.com:3000/page"));
    ui::TestDriver::tap(label, QPointF(inLink, 5));
    ASSERT_EQ(tapped.size(), 2);
    EXPECT_EQ(tapped.last(), QUrl(QStringLiteral("http://www.example.com:3000/page")));
    ui::View::setAnimationsEnabled(true);
}

} // namespace
