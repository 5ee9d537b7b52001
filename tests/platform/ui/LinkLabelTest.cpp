#include "platform/ui/LinkLabel.h"

#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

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
    };
    for (const auto& c : cases)
        EXPECT_EQ(addresses(QString::fromUtf8(c.text)), c.found) << c.text;
    EXPECT_EQ(ui::LinkLabel::urlForAddress(QStringLiteral("www.x.pl")), QUrl(QStringLiteral("http://www.x.pl")));
    EXPECT_EQ(ui::LinkLabel::urlForAddress(QStringLiteral("https://x.pl/a")), QUrl(QStringLiteral("https://x.pl/a")));
}

TEST(LinkLabel, ColoursAddressesAndReportsTapsOnThem)
{
    ui::View::setAnimationsEnabled(false);
    ui::Window window;
    window.makeKeyAndVisible();
    auto* label = new ui::LinkLabel(QRectF(0, 0, 300, 40));
    label->setLinkColor(ui::Color::rgb255(0, 0, 255));
    label->setTextColor(ui::Color::blackColor());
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
            blue += pixel.blue() > 150 && pixel.red() < 100 && pixel.green() < 100;
        }
    EXPECT_GT(blue, 20);

    ASSERT_TRUE(label->linkRangeAtPoint(QPointF(5, 5)) == std::nullopt);
    ui::TestDriver::tap(label, QPointF(5, 5));
    EXPECT_TRUE(tapped.isEmpty());
    ASSERT_EQ(label->linkRanges().size(), 1);
    const qreal inLink = 200;
    ASSERT_TRUE(label->linkRangeAtPoint(QPointF(inLink, 5)));
    ui::TestDriver::tap(label, QPointF(inLink, 5));
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.first(), QUrl(QStringLiteral("http://www.example.pl")));
    ui::View::setAnimationsEnabled(true);
}

} // namespace
