// Bar chrome: the row-of-components bar, navigation text buttons, the bordered shape, the
// padded title, the themed status strip and the gradient view.
#include "ViewsTestSupport.h"

#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"
#include "Framework/QXFramework/QXNavigationBar/QXBorderedView.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "Framework/QXFramework/QXNavigationBar/QXGradientView.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowViewWithState.h"
#include "Framework/QXFramework/QXNavigationBar/UINavigationBar+CustomDrawing.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TestDriver.h"

#include <QPointer>

#include <memory>

namespace {

using ui::TestDriver;
using uitest::colorNear;

class ChromeTest : public viewstest::ViewsTest {};

TEST_F(ChromeTest, CustomBarSharesTheWidthLeftByItsFixedComponents)
{
    auto* bar = new QXCustomNavigationBar(QRectF(0, 0, 320, 44));
    window()->addSubview(bar);
    auto* left = new ui::View(QRectF(0, 0, 60, 30));
    auto* title = new ui::View(QRectF(0, 7, 100, 30));
    auto* right = new ui::View(QRectF(0, 0, 60, 30));
    // Flexible in height only: this view is stretched to the bar's height but takes no part in
    // sharing the width.
    right->setAutoresizingMask(ui::View::FlexibleHeight);
    auto s1 = QXCustomNavigationBarSeparator::flexible();
    auto s2 = QXCustomNavigationBarSeparator::flexible();
    bar->setComponents({left, s1, title, s2, right});
    bar->layoutIfNeeded();
    // The fixed views take 60 + 100 + 60 = 220 of 320 points, and the two separators halve the
    // remaining 100.
    EXPECT_EQ(s1->width(), 50);
    EXPECT_EQ(s2->width(), 50);
    // The title starts at 60 + 50 = 110 and keeps its own y and height, as its height is not
    // flexible.
    EXPECT_EQ(title->frame(), QRectF(110, 7, 100, 30));
    EXPECT_EQ(right->frame(), QRectF(260, 0, 60, 44)) << "flexible in height: the bar's height";

    // With the title flexible in width it shares too: (320 - 120) / 3 each.
    title->setAutoresizingMask(ui::View::FlexibleWidth);
    // The mask changes after a finished layout, so a new one is requested before the widths are
    // read.
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    // A third of 200 has no exact double, hence the tolerance.
    EXPECT_NEAR(s1->width(), 200.0 / 3, 1e-9);
    EXPECT_NEAR(title->frame().width(), 200.0 / 3, 1e-9);
    // The three shares still add up to 200, so the right view stays at 60 + 200 = 260.
    EXPECT_NEAR(right->frame().x(), 260, 1e-9);
    // The three are the two separators and the title; the right view's flexible height does not
    // count.
    EXPECT_EQ(bar->flexibleComponentsInArray(bar->components()).size(), 3u);
    EXPECT_EQ(bar->separatorComponents().size(), 2u);

    // No flexible entry: packed from the left, nothing stretched.
    QPointer<ui::View> replaced(title);
    auto fixed = QXCustomNavigationBarSeparator::fixedWithWidth(5);
    bar->setComponents({left, fixed, right});
    EXPECT_TRUE(replaced.isNull()) << "a view the new list leaves out goes";
    bar->layoutIfNeeded();
    // The left view's 60 points and the fixed separator's 5 come before it.
    EXPECT_EQ(right->frame().x(), 65);
    EXPECT_EQ(fixed->width(), 5);

    auto* middle = QXCustomNavigationBar::defaultSeparatorView();
    // The index counts separators too: 0 is the left view, 1 the fixed separator and 2 the right
    // view. viewComponents then lists the views alone.
    bar->replaceViewAtIndexWithView(2, middle);
    EXPECT_EQ(bar->viewComponents(), (std::vector<ui::View*>{left, middle}));
    EXPECT_EQ(middle->backgroundColor(), ui::Color::rgb255(9, 10, 11));
}

TEST_F(ChromeTest, NavigationTextButtonsCarryTheirSeparatorLines)
{
    struct Case {
        int crook;
        std::vector<qreal> lineXs;
    };
    // The value is matched as a whole, not bit by bit: 5 has the lowest bit set, as 1 does, yet
    // gives no line. Here -1 is only a marker for the right-hand line.
    const Case cases[] = {{0, {}}, {1, {-6}}, {2, {-1}}, {3, {-6, -1}}, {5, {}}};
    for (const Case& c : cases) {
        std::unique_ptr<ui::Button> button(qxBarButtonWithTitleAndCrook(QStringLiteral("Wstecz"), c.crook));
        EXPECT_EQ(button->frame().height(), 44);
        std::vector<qreal> xs;
        // A button has other subviews as well, so lines are picked out by their width of 1 and
        // their colour.
        for (ui::View* view : button->subviews())
            if (view->frame().width() == 1 && view->backgroundColor() == ui::Color::colorWithWhiteAlpha(0, 0.8))
                xs.push_back(view->frame().x());
        std::vector<qreal> expected = c.lineXs;
        // The right line's place depends on the measured title, so it is worked out here. It lies
        // 5 points past the right edge, and the left line, covering -6 to -5, leaves the same gap.
        for (qreal& x : expected)
            if (x == -1)
                x = button->frame().width() + 5;
        EXPECT_EQ(xs, expected) << c.crook;
    }
}

TEST_F(ChromeTest, BorderedShapeKeepsItsStrokeInside)
{
    struct Case {
        qreal width;
        QRectF shape;
    };
    // A stroke is centred on its path, so the shape moves in by half the width: with width 2 an
    // inset of 1 makes the stroke cover 0 to 2. A width of 1.5 gives the same shape as 1.
    const Case cases[] = {{1, {0.5, 0.5, 99, 39}}, {2, {1, 1, 98, 38}}, {1.5, {0.5, 0.5, 99, 39}}, {0, {0, 0, 100, 40}}};
    for (const Case& c : cases)
        EXPECT_EQ(QXBorderedView::shapeRectForBorderWidth(QRectF(0, 0, 100, 40), c.width), c.shape) << c.width;

    QXBorderedView view(QRectF(0, 0, 100, 40));
    view.setBorderWidth(-1);
    EXPECT_EQ(view.borderWidth(), 0);
    view.setCornerRadius(-3);
    EXPECT_EQ(view.cornerRadius(), 0);
    // Red is the border colour until one is set.
    EXPECT_EQ(view.borderColor(), ui::Color::redColor());
    view.setBorderWidth(2);
    view.setFillColor(ui::Color::whiteColor());
    view.setBorderColor(ui::Color::blackColor());
    const QImage image = TestDriver::renderView(&view);
    // The middle shows the fill, and rows 0 and 39, the first and last of 40, show the border
    // right up to the edges.
    EXPECT_TRUE(colorNear(image.pixelColor(50, 20), Qt::white));
    EXPECT_TRUE(colorNear(image.pixelColor(50, 0), Qt::black));
    EXPECT_TRUE(colorNear(image.pixelColor(50, 39), Qt::black));
}

// Returns the first row from the top with a dark pixel, or the image height if there is none.
// qGray ignores alpha, so a transparent black pixel would count as ink; the views therefore need a
// light, opaque background.
int chromeInkTop(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return image.height();
}

TEST_F(ChromeTest, PaddedLabelDrawsItsLineHigherThanALabel)
{
    const QString title = QStringLiteral("Bardzo długi tytuł ekranu rozmowy");
    QXPaddedLabel padded(QRectF(0, 0, 80, 24));
    ui::Label plain(QRectF(0, 0, 80, 24));
    // Both labels get the same settings, so a difference in the rows can only come from how each
    // draws. The cast gives the list a single element type.
    for (ui::Label* label : {static_cast<ui::Label*>(&padded), &plain}) {
        label->setFont(ui::Font::boldSystemFontOfSize(14));
        label->setText(title);
        label->setTextColor(ui::Color::blackColor());
        label->setBackgroundColor(ui::Color::whiteColor());
    }
    const int paddedTop = chromeInkTop(TestDriver::renderView(&padded));
    const int plainTop = chromeInkTop(TestDriver::renderView(&plain));
    // 24 is the image height, which chromeInkTop returns when nothing dark was drawn.
    EXPECT_LT(paddedTop, 24) << "the start of the title shows";
    EXPECT_LT(paddedTop, plainTop);
}

TEST_F(ChromeTest, StatusStripFollowsTheTheme)
{
    auto* strip = new QXShadowViewWithState(QRectF(0, 0, 320, 30));
    window()->addSubview(strip);
    // The shadow starts at the strip's lower edge, outside its bounds, so it would vanish if the
    // strip clipped its subviews.
    EXPECT_EQ(strip->shadowView()->frame(), QRectF(0, 30, 320, 5));
    // Saved before the roll-up moves the strip up by its full height; unrolling must bring back
    // this same frame.
    strip->saveSize();
    strip->rollUpView(-30);
    EXPECT_EQ(strip->frame(), QRectF(0, -30, 320, 30));
    strip->unrollView();
    EXPECT_EQ(strip->frame(), QRectF(0, 0, 320, 30));

    // The same strip is kept for both themes, so it has to take up the new colours without being
    // rebuilt.
    for (std::int32_t theme : {QXThemeManager::kDefaultTheme, QXThemeManager::kNightTheme}) {
        themeManager()->setActiveTheme(theme);
        const QImage image = TestDriver::renderView(window());
        const QColor top = themeManager()->colorNamed(kQXThemeStatusBarTopLineColor).qColor();
        const QColor bottom = themeManager()->colorNamed(kQXThemeStatusBarGradientBottomColor).qColor();
        EXPECT_TRUE(colorNear(image.pixelColor(100, 0), top)) << theme;
        // Row 29 is the strip's last; the tolerance allows for a gradient that is only close to
        // its end colour there.
        EXPECT_TRUE(colorNear(image.pixelColor(100, 29), bottom, 10)) << theme;
        EXPECT_GT(qAlpha(image.pixel(100, 31)), 0) << "the shadow below the strip";
    }
}

TEST_F(ChromeTest, GradientViewAndNavigationBarFill)
{
    QXGradientView view(QRectF(0, 0, 10, 100));
    view.gradientLayer().setColors({ui::Color::blackColor(), ui::Color::whiteColor()});
    QImage image = TestDriver::renderView(&view);
    EXPECT_LT(qGray(image.pixel(5, 1)), 10);
    EXPECT_GT(qGray(image.pixel(5, 98)), 245);
    // With both stops at one half the blend becomes a hard edge, so row 40 stays black. An even
    // blend would be about 40 per cent grey there.
    view.gradientLayer().setLocations({0.5, 0.5});
    image = TestDriver::renderView(&view);
    EXPECT_LT(qGray(image.pixel(5, 40)), 10);

    QImage bar(20, 10, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before drawing.
    bar.fill(Qt::transparent);
    {
        // The function takes only a rectangle and draws into the current context, which the scope
        // sets to this painter. The block ends both before the pixel is read.
        QPainter painter(&bar);
        ui::GraphicsContextScope scope(&painter);
        qxNavigationBarDrawRect(QRectF(0, 0, 20, 10));
    }
    EXPECT_EQ(bar.pixelColor(10, 5), QColor(48, 48, 55));
}

} // namespace
