// What the kit's views look like in both themes: a list row and a bar, rendered to PNG files
// and checked at a few pixels.
#include "ViewsTestSupport.h"

#include "Framework/QXFramework/QXBadge/QXBadgeView.h"
#include "Framework/QXFramework/QXBarButtonItem/QXBarButton.h"
#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "Framework/QXFramework/QXNavigationBar/UINavigationBar+CustomDrawing.h"
#include "Framework/QXFramework/QXSearchPlaceholderCell/QXSearchPlaceholderCell.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TestDriver.h"

#include <QTemporaryDir>

namespace {

using ui::TestDriver;
using uitest::colorNear;

// Expected colours are read from the manager that the installed application delegate hands out, so
// the theme checks compare a drawn pixel with whatever the active theme says at that moment.
// Change the theme first, then render, then call theme().
class ViewsRenderTest : public viewstest::ViewsTest {
protected:
    // Going through a file tests the saved picture itself, and the conversion gives pixel reads
    // one format whatever the PNG loader picks. A failed save is only an EXPECT, because ASSERT
    // cannot be used in a function that returns a value; the image is then null and fails a
    // caller's size check.
    QImage renderedPng(ui::View* view, const QString& name)
    {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(TestDriver::saveViewToPng(view, path));
        return QImage(path).convertToFormat(QImage::Format_ARGB32);
    }
    QColor theme(const QString& key) { return themeManager()->colorNamed(key).qColor(); }
    QTemporaryDir dir_;
};

TEST_F(ViewsRenderTest, PlaceholderRowInBothThemes)
{
    auto* cell = new QXSearchPlaceholderCell(ui::TableViewCellStyle::Default, QStringLiteral("Placeholder"));
    cell->setFrame(QRectF(0, 0, 320, 44));
    window()->addSubview(cell);
    cell->setState(QXSearchPlaceholderCell::NoResults);
    // One cell is drawn under both themes without being rebuilt, so a row that took its colours
    // only at creation would fail on the second pass.
    for (std::int32_t t : {QXThemeManager::kDefaultTheme, QXThemeManager::kNightTheme}) {
        themeManager()->setActiveTheme(t);
        const QImage image = renderedPng(cell, QStringLiteral("cell-%1.png").arg(t));
        ASSERT_EQ(image.size(), QSize(320, 44));
        // Both sample points lie outside the text window searched below (x 10 to 39, y 12 to 31):
        // one is far right at mid height, the other near the bottom left corner.
        EXPECT_TRUE(colorNear(image.pixelColor(300, 22), theme(kQXThemeContactCellBackgroundColor))) << t;
        EXPECT_TRUE(colorNear(image.pixelColor(5, 40), theme(kQXThemeContactCellBackgroundColor))) << t;
        // Ink of the text colour where "Brak wyników" begins.
        const QColor ink = theme(kQXThemeContactCellShowNameColor);
        // One matching pixel is enough, so the check does not depend on the exact glyph shapes.
        // The wide tolerance of 40 lets softened glyph edges count as ink.
        bool found = false;
        for (int x = 10; x < 40 && !found; ++x)
            for (int y = 12; y < 32 && !found; ++y)
                found = colorNear(image.pixelColor(x, y), ink, 40);
        EXPECT_TRUE(found) << t;
    }
    // The loop ends with the night theme active, so this reads the night colour.
    EXPECT_NE(theme(kQXThemeContactCellBackgroundColor), QColor(Qt::white)) << "the night theme differs";
}

TEST_F(ViewsRenderTest, SwipeRowShowsItsThemedStar)
{
    auto* cell = new QXTableViewSwipeCell(ui::TableViewCellStyle::Default, QStringLiteral("Star"));
    cell->setFrame(QRectF(0, 0, 320, 44));
    cell->setBackgroundColor(ui::Color::whiteColor());
    window()->addSubview(cell);
    ui::Button* star = cell->favouriteButton();
    star->setFrame(QRectF(290, 12, 20, 20));
    ASSERT_FALSE(star->imageForState(ui::ControlStateFlag::Normal).isNull()) << "the star image is bundled";
    QImage image = renderedPng(cell, QStringLiteral("star.png"));
    // The button covers x 290 to 310 and y 12 to 32, so this point is centred across it, two
    // pixels below its top. The row's white background would give a grey of 255, well over the
    // limit.
    const QColor outline = image.pixelColor(300, 14);
    EXPECT_LT(qGray(outline.rgb()), 200) << "the outline star's tip";

    star->setSelected(true);
    cell->updateFavouriteButtonHighlightedImage();
    image = renderedPng(cell, QStringLiteral("star-selected.png"));
    // Just below the button's centre, where a hollow star would let the white row show. White
    // passes the red check, so the blue limit is what tells a filled star from an empty one.
    const QColor gold = image.pixelColor(300, 23);
    EXPECT_GT(gold.red(), 200);
    EXPECT_LT(gold.blue(), 120) << "a filled gold star";
}

TEST_F(ViewsRenderTest, BarWithBadgedButtonAndTextButton)
{
    auto* bar = new QXCustomNavigationBar(QRectF(0, 0, 320, 44));
    bar->setBackgroundColor(qxNavigationBarFillColor());
    window()->addSubview(bar);
    QImage icon(24, 24, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(230, 230, 230));
    auto* badged = new QXBarButton(QRectF(0, 7, 44, 30), ui::Image(icon), nullptr, nullptr);
    badged->setBadgeOffset(QSizeF(2, 4));
    badged->setBadge(QStringLiteral("3"));
    ui::Button* back = qxBarButtonWithTitleAndCrook(QStringLiteral("Wróć"), 1);
    bar->setComponents({QXCustomNavigationBarSeparator::fixedWithWidth(10), badged,
                        QXCustomNavigationBarSeparator::flexible(), back,
                        QXCustomNavigationBarSeparator::fixedWithWidth(6)});
    // Frames are assigned by the layout pass, so it has to run before any frame is read. The
    // flexible separator takes up the slack, which puts the last button's right edge at 320 - 6 =
    // 314.
    bar->layoutIfNeeded();
    EXPECT_EQ(back->frame().right(), 314);

    const QImage image = renderedPng(bar, QStringLiteral("bar.png"));
    ASSERT_EQ(image.size(), QSize(320, 44));
    EXPECT_EQ(image.pixelColor(150, 40), QColor(48, 48, 55)) << "the flat navigation fill";
    EXPECT_TRUE(colorNear(image.pixelColor(back->frame().x() - 6, 22), QColor(10, 10, 11), 8)) << "the crook line";
    // The badge's red capsule at the badged button's top right.
    const QSizeF badge = QXBadgeView::badgeSize(QStringLiteral("3"));
    // The badge offset moves the capsule 2 to the right and 4 up, and a further 3 brings it down.
    // A button spanning x 10 to 54 with its top at 7 gives a capsule that ends at x 56 and starts
    // at y 6.
    const QRectF capsule(badged->frame().right() + 2 - badge.width(), badged->frame().y() - 4 + 3, badge.width(),
                         badge.height());
    // The digit and the rounded corners leave some pixels of the rectangle without red, so any one
    // red pixel passes. The light grey icon cannot match, as its green and blue are 230.
    bool red = false;
    for (int x = int(capsule.left()); x < int(capsule.right()) && !red; ++x)
        for (int y = int(capsule.top()); y < int(capsule.bottom()) && !red; ++y) {
            const QColor c = image.pixelColor(x, y);
            red = c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
}

} // namespace

// The same bar is drawn three times: before the drawing is installed, with it, and after it is
// removed. The bar exists before the installation, so the change has to reach bars already made.
TEST(NavigationBarDrawing, InstalledDrawingFillsEveryBarFlat)
{
    ui::NavigationBar bar(QRectF(0, 0, 320, 44));
    const QColor platformFill = ui::TestDriver::renderView(&bar).pixelColor(160, 10);
    qxInstallNavigationBarDrawing();
    const QColor installed = ui::TestDriver::renderView(&bar).pixelColor(160, 10);
    // The drawer belongs to the class, not to this bar, so it is cleared here to keep it from
    // colouring bars in later tests.
    ui::NavigationBar::setBackgroundDrawer({});
    // Without this, a platform fill that already had the flat colour would make the next check
    // pass with nothing installed.
    EXPECT_NE(platformFill, QColor(48, 48, 55));
    EXPECT_EQ(installed, QColor(48, 48, 55));
    EXPECT_EQ(ui::TestDriver::renderView(&bar).pixelColor(160, 10), platformFill);
}
