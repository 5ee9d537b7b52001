// The message table's pinch-to-close and the page indicator's dots.
#include "modules/chats/page/QXChatsActiveChatPageControl.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"

#include <QImage>
#include <QPainter>

#include "platform/ui/GraphicsContext.h"

#include <gtest/gtest.h>

namespace {

TEST(PinchTableTest, OneActionPerPinchThatClosesFarEnough)
{
    struct Step {
        qreal scale;
        bool ended;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int sent;
    };
    // A pinch sends at once when the scale reaches 0.5 or less, and otherwise when it ends at 0.7
    // or less. After 0.4 has sent, 0.2 and the end send nothing more; the end arms the table
    // again, so two pinches send twice.
    const std::vector<Case> cases = {
        {"down to 0.4 then 0.2", {{0.9, false}, {0.4, false}, {0.2, false}, {0.2, true}}, 1},
        {"stops at 0.6 and is let go", {{0.8, false}, {0.6, false}, {0.6, true}}, 1},
        {"stops at 0.8 and is let go", {{0.9, false}, {0.8, false}, {0.8, true}}, 0},
        {"outward", {{1.2, false}, {1.8, false}, {1.8, true}}, 0},
        {"two pinches", {{0.4, false}, {0.4, true}, {0.3, false}, {0.3, true}}, 2},
        {"exactly half", {{0.5, false}}, 1},
        {"ends exactly at 0.7", {{0.7, true}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXTableViewWithPinchRecognition table(QRectF(0, 0, 320, 400));
        int sent = 0;
        QXTableViewWithPinchRecognition* argument = nullptr;
        table.setTargetForPinchGestureAction(nullptr, [&](QXTableViewWithPinchRecognition* t) {
            ++sent;
            argument = t;
        });
        for (const Step& step : c.steps)
            table.didPinchWithScaleEnded(step.scale, step.ended);
        EXPECT_EQ(sent, c.sent);
        // The argument is set only by the action, so it is compared only in cases that send.
        if (c.sent) {
            EXPECT_EQ(argument, &table);
        }
    }
}

TEST(PinchTableTest, RowSubviewsKeepTheirTouchesWhenScrollingStarts)
{
    QXTableViewWithPinchRecognition table(QRectF(0, 0, 320, 400));
    EXPECT_FALSE(table.touchesShouldCancelInContentView(nullptr));
    EXPECT_FALSE(table.canCancelContentTouches());
    EXPECT_TRUE(table.isMultipleTouchEnabled());
    EXPECT_TRUE(table.pinchRecognizer());
}

// Pixels of a drawing of the control.
QImage drawn(QXChatsActiveChatPageControl& control)
{
    QImage image(control.bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill, the search for drawn pixels could find
    // leftovers.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // drawRect takes no painter, so the scope makes this one the current drawing target.
    ui::GraphicsContextScope scope(&painter);
    control.drawRect(control.bounds());
    painter.end();
    return image;
}

TEST(PageDotsTest, DotsSixteenPointsApartAroundTheMiddle)
{
    struct Case {
        int pages;
        std::vector<qreal> xs;
    };
    // Around the middle at 160, the first dot is at 160 - 16 * (pages - 1) / 2: 152 for two pages
    // and 144 for three. A single page gets no dot, the same as none.
    for (const Case& c : {Case{0, {}}, Case{1, {}}, Case{2, {152, 168}}, Case{3, {144, 160, 176}}}) {
        SCOPED_TRACE(c.pages);
        QXChatsActiveChatPageControl control(QRectF(0, 0, 320, 20));
        for (int i = 0; i < c.pages; ++i)
            control.appendPageWithColorSize(ui::Color::whiteColor(), 3);
        std::vector<qreal> xs;
        for (const QPointF& center : control.dotCenters()) {
            xs.push_back(center.x());
            EXPECT_EQ(center.y(), 10);
        }
        EXPECT_EQ(xs, c.xs);
        const QImage image = drawn(control);
        bool anything = false;
        // Both loops stop at the first pixel that isn't transparent.
        for (int y = 0; y < image.height() && !anything; ++y)
            for (int x = 0; x < image.width() && !anything; ++x)
                anything = qAlpha(image.pixel(x, y)) != 0;
        EXPECT_EQ(anything, c.pages > 1);
        if (c.pages > 1) {
            // Read at the dot's centre, where smoothed edges don't mix into the colour.
            EXPECT_EQ(QColor(image.pixel(int(c.xs.front()), 10)), QColor(Qt::white));
        }
    }
}

TEST(PageDotsTest, PagesAreInsertedRecolouredAndRemovedByIndex)
{
    QXChatsActiveChatPageControl control(QRectF(0, 0, 320, 20));
    control.appendPageWithColorSize(ui::Color::whiteColor(), 3);
    control.appendPageWithColorSize(ui::Color::whiteColor(), 3);
    // Inserting at 0 pushes the two white pages to 1 and 2, so the next call recolours the last
    // one.
    control.insertPageWithColorSize(0, ui::Color::redColor(), 4);
    control.setColorSizeForPage(ui::Color::blueColor(), 3, 2);
    // An index past the last page is ignored and the count stays 3.
    control.removePage(7);
    EXPECT_EQ(control.numberOfPages(), 3);
    const QImage image = drawn(control);
    // Three dots are centred at 144, 160 and 176, so page 0 is read at 144 and page 2 at 176.
    EXPECT_EQ(QColor(image.pixel(144, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(176, 10)), QColor(Qt::blue));
    control.removePage(0);
    // Has to clear the two pages still left after the single removal.
    control.removeAllPages();
    EXPECT_EQ(control.numberOfPages(), 0);
}

} // namespace
