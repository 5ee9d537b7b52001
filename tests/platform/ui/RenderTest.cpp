// What views look like: snapshots of views and of the screen, checked pixel by pixel where the
// result is exact (fills, clipping, opacity, transforms, stretched images) and by presence
// where it is antialiased (text, shadows).
#include "UiTestSupport.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TestDriver.h"

#include "tests/support/EventLoop.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QTemporaryDir>

namespace {

using ui::Color;
using ui::TestDriver;
using ui::View;
using uitest::colorNear;
using uitest::pixel;

class RenderTest : public uitest::UiTest {
protected:
    View* box(const QRectF& frame, const Color& color, View* parent)
    {
        auto* view = new View(frame);
        view->setBackgroundColor(color);
        parent->addSubview(view);
        return view;
    }
};

TEST_F(RenderTest, FillsOpacityClippingAndCorners)
{
    View* root = box(QRectF(0, 0, 100, 100), Color::blackColor(), window());
    View* half = box(QRectF(0, 0, 50, 50), Color::whiteColor(), root);
    half->setAlpha(0.5);
    View* clip = box(QRectF(50, 50, 40, 40), Color::blueColor(), root);
    clip->setClipsToBounds(true);
    clip->layer()->setCornerRadius(10);
    box(QRectF(20, 20, 40, 40), Color::redColor(), clip); // sticks out of its clipping parent
    View* hidden = box(QRectF(0, 60, 20, 20), Color::greenColor(), root);
    hidden->setHidden(true);

    const QImage image = TestDriver::renderView(root, 1);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_TRUE(colorNear(pixel(image, 10, 10), QColor(128, 128, 128), 2));
    EXPECT_TRUE(colorNear(pixel(image, 60, 60), Qt::blue, 1));
    EXPECT_TRUE(colorNear(pixel(image, 80, 80), Qt::red, 1));
    EXPECT_TRUE(colorNear(pixel(image, 95, 95), Qt::black, 1));   // the red is clipped
    EXPECT_TRUE(colorNear(pixel(image, 51, 51), Qt::black, 1));   // the rounded corner
    EXPECT_TRUE(colorNear(pixel(image, 10, 70), Qt::black, 1));   // hidden
}

TEST_F(RenderTest, TransformsBordersAndScaledRendering)
{
    View* root = box(QRectF(0, 0, 100, 100), Color::whiteColor(), window());
    View* moved = box(QRectF(0, 0, 20, 20), Color::redColor(), root);
    moved->setTransform(QTransform::fromScale(2, 2) * QTransform::fromTranslate(50, 0));
    moved->layer()->setBorderWidth(2);
    moved->layer()->setBorderColor(Color::blackColor());
    // Doubled about its centre (10, 10), then moved 50 right: it spans x 40..80 and y -10..30;
    // its border, drawn 2 points wide inside the bounds, becomes 4 wide. Drawn at scale 2.
    const QImage image = TestDriver::renderView(root, 2);
    ASSERT_EQ(image.size(), QSize(200, 200));
    EXPECT_TRUE(colorNear(pixel(image, 120, 40), Qt::red, 1));
    EXPECT_TRUE(colorNear(pixel(image, 83, 40), Qt::black, 1));
    EXPECT_TRUE(colorNear(pixel(image, 77, 40), Qt::white, 1));
    EXPECT_TRUE(colorNear(pixel(image, 120, 62), Qt::white, 1));
}

class Stripes : public View {
public:
    using View::View;
    void drawRect(const QRectF&) override
    {
        ++draws;
        color.setFill();
        ui::rectFill(QRectF(0, 0, bounds().width() / 2, bounds().height()));
    }
    Color color = Color::greenColor();
    int draws = 0;
};

TEST_F(RenderTest, DrawRectDrawsInTheCurrentContext)
{
    auto* stripes = new Stripes(QRectF(0, 0, 40, 20));
    stripes->setBackgroundColor(Color::whiteColor());
    window()->addSubview(stripes);
    QImage image = TestDriver::renderView(stripes, 1);
    EXPECT_TRUE(colorNear(pixel(image, 5, 10), Qt::green, 1));
    EXPECT_TRUE(colorNear(pixel(image, 35, 10), Qt::white, 1));
    stripes->color = Color::blueColor();
    stripes->setNeedsDisplay();
    image = TestDriver::renderView(stripes, 1);
    EXPECT_TRUE(colorNear(pixel(image, 5, 10), Qt::blue, 1));
    EXPECT_GE(stripes->draws, 2);
}

// A row that strokes its separator along its bottom edge, half of the stroke beyond it.
class EdgeLine : public View {
public:
    using View::View;
    void drawRect(const QRectF& rect) override
    {
        QPainter* painter = ui::graphicsGetCurrentContext();
        painter->setPen(QPen(Qt::red, 2));
        painter->drawLine(QPointF(0, rect.bottom()), QPointF(rect.right(), rect.bottom()));
    }
};

// What a view draws stays on it: its neighbour looks the same whichever of the two lies on
// top, on the screen and in a snapshot. A list whose rows are stacked in another order after
// a move would otherwise show some separators doubled.
TEST_F(RenderTest, WhatAViewDrawsBeyondItsBoundsIsNotShownWhicheverViewLiesOnTop)
{
    const struct {
        const char* what;
        bool lineOnTop;
        bool screen;
    } cases[] = {
        {"the row with the line on top, snapshot", true, false},
        {"the row with the line underneath, snapshot", false, false},
        {"the row with the line on top, screen", true, true},
        {"the row with the line underneath, screen", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        View* root = box(QRectF(0, 0, 100, 40), Color::whiteColor(), window());
        auto* upper = new EdgeLine(QRectF(0, 0, 100, 20));
        upper->setBackgroundColor(Color::whiteColor());
        auto* lower = new View(QRectF(0, 20, 100, 20));
        lower->setBackgroundColor(Color::whiteColor());
        root->addSubview(c.lineOnTop ? lower : upper);
        root->addSubview(c.lineOnTop ? upper : lower);
        const QImage image = c.screen ? TestDriver::renderScreen(1) : TestDriver::renderView(root, 1);
        EXPECT_TRUE(colorNear(pixel(image, 50, 19), Qt::red, 1)) << "the half on the row";
        EXPECT_TRUE(colorNear(pixel(image, 50, 20), Qt::white, 1)) << "nothing on its neighbour";
        root->removeFromSuperview();
        delete root;
    }
}

TEST_F(RenderTest, ShadowsFallOutsideTheView)
{
    View* root = box(QRectF(0, 0, 100, 100), Color::whiteColor(), window());
    View* card = box(QRectF(20, 20, 40, 40), Color::whiteColor(), root);
    card->layer()->setShadowOpacity(1);
    card->layer()->setShadowOffset(QSizeF(0, 8));
    card->layer()->setShadowRadius(2);
    const QImage image = TestDriver::renderView(root, 1);
    EXPECT_LT(pixel(image, 40, 64).red(), 150); // below the card: the shadow
    EXPECT_TRUE(colorNear(pixel(image, 40, 40), Qt::white, 1));
    EXPECT_TRUE(colorNear(pixel(image, 40, 16), Qt::white, 8)); // above: nothing
    // The screen (the scene) draws the shadow too.
    const QImage screen = TestDriver::renderScreen(1);
    EXPECT_LT(pixel(screen, 40, 64).red(), 200);
}

TEST_F(RenderTest, LabelsDrawTheirTextAndTruncate)
{
    auto* label = new ui::Label(QRectF(0, 0, 80, 30));
    label->setText(QStringLiteral("Niepoprawny login lub hasło."));
    label->setTextColor(Color::blackColor());
    window()->addSubview(label);
    const QImage image = TestDriver::renderView(label, 1);
    int dark = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            dark += image.pixelColor(x, y).red() < 100;
    EXPECT_GT(dark, 40);
    const QStringList lines = ui::linesWithFontConstrainedToSizeLineBreakMode(label->text(), label->font(), QSizeF(80, 30),
                                                                              ui::LineBreakMode::TailTruncation);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().endsWith(QChar(0x2026)));
}

// An animated picture (an emoticon in a chat) asks for its own rectangle only, and only when the
// picture changes: a long frame made of equal ones is one repaint, however many frames it spans.
TEST_F(RenderTest, AnAnimatedPictureRepaintsItsOwnRectangleOnlyWhenThePictureChanges)
{
    box(QRectF(0, 0, 320, 200), Color::whiteColor(), window());
    auto* picture = new ui::ImageView(QRectF(100, 50, 20, 20));
    window()->addSubview(picture);
    const auto solid = [](Qt::GlobalColor color) {
        QImage bitmap(20, 20, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(color);
        return ui::Image(bitmap);
    };
    const ui::Image red = solid(Qt::red), blue = solid(Qt::blue);
    picture->setAnimationImages({red, red, red, blue}); // 0.1 s each: red for 0.3 s, blue for 0.1 s
    picture->setAnimationDuration(0.4);
    picture->startAnimating();
    TestDriver::layout();
    qxtest::drainEvents();

    int repaints = 0;
    QList<QRectF> regions;
    QGraphicsScene* scene = ui::Screen::mainScreen().scene();
    const QMetaObject::Connection watch = QObject::connect(scene, &QGraphicsScene::changed, [&](const QList<QRectF>& rects) {
        repaints += rects.isEmpty() ? 0 : 1;
        regions += rects;
    });
    for (int tenth = 0; tenth < 10; ++tenth) {
        clock_->advance(fnd::seconds(0.1));
        qxtest::drainEvents();
    }
    QObject::disconnect(watch);
    // Over one second the picture changes at 0.3, 0.4, 0.7 and 0.8 s.
    EXPECT_EQ(repaints, 4);
    const QRectF own = picture->layer()->sceneBoundingRect().adjusted(-1, -1, 1, 1);
    for (const QRectF& region : regions)
        EXPECT_TRUE(own.contains(region)) << region.x() << "," << region.y() << " " << region.width() << "x" << region.height();

    // And it still shows each picture for its time: blue in the last tenth of every 0.4 s.
    for (int tenth = 11; tenth <= 20; ++tenth) {
        clock_->advance(fnd::seconds(0.1));
        const QColor expected = tenth % 4 == 3 ? Qt::blue : Qt::red;
        EXPECT_TRUE(colorNear(pixel(TestDriver::renderView(picture), 10, 10), expected, 1)) << "at " << tenth << " tenths";
    }
}

TEST_F(RenderTest, ScreenSnapshotIsWrittenAsPng)
{
    box(QRectF(0, 0, 320, 480), Color::rgb255(48, 48, 55), window());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.png"));
    ASSERT_TRUE(TestDriver::saveScreenToPng(path, 2));
    const QImage image(path);
    EXPECT_EQ(image.size(), QSize(640, 960));
    EXPECT_TRUE(colorNear(pixel(image, 320, 480), QColor(48, 48, 55), 0));
}

TEST_F(RenderTest, StretchableImagesKeepTheirCaps)
{
    // A 5 x 1 image: red, green, blue, green, red. Caps of 2 keep the ends; the middle
    // column (blue) stretches.
    QImage bitmap(5, 1, QImage::Format_ARGB32_Premultiplied);
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::green, Qt::red};
    for (int x = 0; x < 5; ++x)
        bitmap.setPixelColor(x, 0, colors[x]);
    const ui::Image stretchable = ui::Image(bitmap).stretchableImageWithLeftCapWidthTopCapHeight(2, 0);
    EXPECT_EQ(stretchable.leftCapWidth(), 2);
    auto* view = new ui::ImageView(stretchable);
    view->setFrame(QRectF(0, 0, 50, 4));
    window()->addSubview(view);
    const QImage image = TestDriver::renderView(view, 1);
    EXPECT_TRUE(colorNear(pixel(image, 0, 2), Qt::red, 1));
    EXPECT_TRUE(colorNear(pixel(image, 1, 2), Qt::green, 1));
    EXPECT_TRUE(colorNear(pixel(image, 25, 2), Qt::blue, 1));
    EXPECT_TRUE(colorNear(pixel(image, 48, 2), Qt::green, 1));
    EXPECT_TRUE(colorNear(pixel(image, 49, 2), Qt::red, 1));
}

TEST_F(RenderTest, ImagesLoadByNameWithTheDoubleResolutionVariant)
{
    QTemporaryDir dir;
    QImage one(10, 6, QImage::Format_ARGB32);
    one.fill(Qt::red);
    QImage two(20, 12, QImage::Format_ARGB32);
    two.fill(Qt::blue);
    ASSERT_TRUE(one.save(dir.filePath(QStringLiteral("swipe_background.png"))));
    ASSERT_TRUE(two.save(dir.filePath(QStringLiteral("swipe_background@2x.png"))));
    const QStringList before = ui::Image::searchPaths();
    ui::Image::setSearchPaths({dir.path()});
    ui::Screen::mainScreen().setScale(1);
    const ui::Image plain = ui::Image::imageNamed(QStringLiteral("swipe_background.png"));
    EXPECT_EQ(plain.size(), QSizeF(10, 6));
    EXPECT_EQ(plain.scale(), 1);
    EXPECT_EQ(ui::Image::imageNamed(QStringLiteral("swipe_background.png")), plain); // cached: the very same image
    ui::Image::clearCache();
    ui::Screen::mainScreen().setScale(2);
    const ui::Image sharp = ui::Image::imageNamed(QStringLiteral("swipe_background.png"));
    EXPECT_EQ(sharp.size(), QSizeF(10, 6)); // the same size in points
    EXPECT_EQ(sharp.scale(), 2);
    EXPECT_EQ(sharp.qImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(ui::Image::imageNamed(QStringLiteral("missing")));
    ui::Screen::mainScreen().setScale(1);
    ui::Image::setSearchPaths(before);
}

} // namespace
