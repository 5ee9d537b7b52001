/*
 * Renders small scenes of flat colours and compares single pixels with colours worked out by hand.
 * One route draws the running scene straight into an image; the other goes through the window,
 * where ordinary views lie over the engine's drawing. Time moves only through advance(), so fades
 * and animations must be stepped before the frame that shows them is taken. Engine points count
 * from the bottom left and image rows from the top, so each sample flips y, either through pixelAt
 * or by hand.
 */
#include "tests/platform/game/GameTestSupport.h"

#include "platform/game/Animate.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/FadeTo.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/RepeatForever.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/game/TestDriver.h"
#include "platform/game/Texture2D.h"
#include "platform/ui/TestDriver.h"

namespace {

using namespace game;
using gametest::colorNear;
using gametest::GameTest;
using gametest::pixelAt;

// buildScene() is called by the tests that need the full picture; the others start from the
// fixture's empty scene. The batch is kept as a member so that a test can change its chips after
// the first frame.
class RenderTest : public GameTest {
protected:
    // A batch of chips cut from one strip (red left, green right), a menu button, a label, a
    // half-transparent white colour layer, a tinted sprite and opacity composing down a group.
    void buildScene()
    {
        const QString strip = image("chips.png", QSize(40, 20), Qt::red, Qt::green);
        batch_ = SpriteBatchNode::batchNodeWithFile(strip);
        auto texture = batch_->texture();
        // With the anchor at the lower left, the position is the chip's corner: this one covers x
        // and y from 10 to 30, partly in the area of the white layer added below.
        auto red = Sprite::spriteWithTextureRect(texture, QRectF(0, 0, 20, 20));
        red->setAnchorPoint(QPointF(0, 0));
        red->setPosition(QPointF(10, 10));
        batch_->addChild(red);
        auto green = Sprite::spriteWithTextureRect(texture, QRectF(20, 0, 20, 20));
        green->setAnchorPoint(QPointF(0, 0));
        green->setPosition(QPointF(50, 10));
        // Tag 2 is how the first rendering test finds this chip again to hide it.
        batch_->addChild(green, 0, 2);
        // This sprite shows the whole 40-point strip, from x 150 to 190. Flipped, its green half
        // covers 150 to 170 and its red half 170 to 190.
        auto flipped = Sprite::spriteWithTexture(texture);
        flipped->setAnchorPoint(QPointF(0, 0));
        flipped->setPosition(QPointF(150, 10));
        flipped->setFlipX(true);
        batch_->addChild(flipped);
        // Lies far outside the 320 x 480 view but still counts as a child of the batch.
        auto outside = Sprite::spriteWithTexture(texture);
        outside->setPosition(QPointF(-500, -500));
        batch_->addChild(outside);
        scene_->addChild(batch_);

        // Only sprites of the batch's own texture join it.
        batch_->addChild(Sprite::spriteWithFile(image("other.png", QSize(4, 4), Qt::yellow)));
        // Four chips were added before the yellow sprite, so a count of four means that it was
        // refused.
        EXPECT_EQ(batch_->children().size(), 4u);

        auto item = MenuItemImage::itemFromNormalImageSelectedImageTargetSelector(
            image("button.png", QSize(40, 20), Qt::blue), image("button_s.png", QSize(40, 20), Qt::cyan), {},
            [](MenuItemImage*) {});
        // The menu's position is where its single item is centred, so the button covers x 180 to
        // 220 and y 90 to 110.
        auto menu = Menu::menuWithItems({item});
        menu->setPosition(QPointF(200, 100));
        scene_->addChild(menu, 2);

        auto label = Label::labelWithStringDimensionsAlignmentFontNameFontSize(
            QStringLiteral("MMMM"), QSizeF(200, 40), ui::TextAlignment::Center, QStringLiteral("Helvetica"), 30);
        label->setPosition(QPointF(160, 300));
        scene_->addChild(label);

        // The dimming of a pop-up: fades act on a colour layer's own opacity.
        auto dim = ColorLayer::layerWithColorWidthHeight(Color4B{255, 255, 255, 0}, 30, 30);
        // The layer starts fully transparent and needs the whole 0.6 seconds to reach 125, so a
        // frame taken earlier shows a weaker white.
        dim->runAction(FadeTo::actionWithDurationOpacity(0.6, 125));
        scene_->addChild(dim, 5);

        auto tinted = Sprite::spriteWithFile(image("white.png", QSize(20, 20), Qt::white));
        // The tint multiplies the picture's colours, so white becomes the tint itself.
        tinted->setColor(Color3B{0, 255, 0});
        tinted->setPosition(QPointF(260, 20));
        scene_->addChild(tinted);

        auto half = Node::node();
        // A plain node's opacity passes down to its children: red at 128 of 255 over black gives
        // about (128, 0, 0).
        half->setOpacity(128);
        auto inHalf = Sprite::spriteWithFile(image("red.png", QSize(20, 20), Qt::red));
        inHalf->setPosition(QPointF(260, 200));
        half->addChild(inHalf);
        scene_->addChild(half);

        // The contrast to the group above: a colour layer's alpha applies to its own fill and not
        // to its children, so the blue sprite shows at full strength inside a layer with alpha 0.
        auto group = ColorLayer::layerWithColor(Color4B{0, 0, 0, 0});
        auto inGroup = Sprite::spriteWithFile(image("blue.png", QSize(20, 20), Qt::blue));
        inGroup->setPosition(QPointF(260, 400));
        group->addChild(inGroup);
        scene_->addChild(group);
    }

    std::shared_ptr<SpriteBatchNode> batch_;
};

TEST_F(RenderTest, WhereEachFlatColourLands)
{
    buildScene();
    // Exactly the length of the fade, so the white layer has reached 125 when the frame is drawn.
    advance(0.6);
    const QImage frame = TestDriver::renderRunningScene();
    // Stops the test on a wrong size, since the points sampled below assume one pixel per point.
    ASSERT_EQ(frame.size(), QSize(320, 480));
    struct Spot {
        const char* what;
        QPointF at;
        QColor expected;
    };
    // White at 125 of 255 adds 125 to black and lifts the missing channels of pure red to 125,
    // while red itself stays at 255.
    const Spot spots[] = {
        {"red chip under the white layer at 125", {20, 20}, QColor(255, 125, 125)},
        {"black under the white layer at 125", {5, 5}, QColor(125, 125, 125)},
        {"red chip beside the layer", {25, 35 - 8}, QColor(255, 125, 125)},
        {"green chip", {60, 20}, QColor(0, 255, 0)},
        {"flipped strip: green on the left", {155, 20}, QColor(0, 255, 0)},
        {"flipped strip: red on the right", {185, 20}, QColor(255, 0, 0)},
        {"menu button", {200, 100}, QColor(0, 0, 255)},
        {"tinted white sprite", {260, 20}, QColor(0, 255, 0)},
        {"red sprite in a group at opacity 128", {260, 200}, QColor(128, 0, 0)},
        {"blue sprite in a transparent colour layer", {260, 400}, QColor(0, 0, 255)},
        {"background", {300, 460}, QColor(0, 0, 0)},
    };
    for (const Spot& s : spots)
        EXPECT_TRUE(colorNear(pixelAt(frame, s.at.x(), s.at.y()), s.expected, 3))
            << s.what << ": " << pixelAt(frame, s.at.x(), s.at.y()).name().toStdString();

    // Glyph shapes and their smoothed edges vary with the font, so bright pixels are counted
    // instead of sampled. The loops cover the label's box: 200 x 40 centred on (160, 300).
    int lit = 0;
    for (int x = 60; x < 260; ++x)
        for (int y = 280; y < 320; ++y)
            lit += pixelAt(frame, x, y).lightness() > 128;
    EXPECT_GT(lit, 50) << "the label's text";

    // Hidden and removed chips leave the frame.
    batch_->getChildByTag(2)->setVisible(false);
    // The front child is the red chip, the first one added, all at the same z. The white layer
    // stays, so its place turns to the grey of white over black.
    batch_->removeChildAndCleanup(batch_->children().front().get());
    const QImage after = TestDriver::renderRunningScene();
    EXPECT_TRUE(colorNear(pixelAt(after, 60, 20), Qt::black, 3));
    EXPECT_TRUE(colorNear(pixelAt(after, 20, 20), QColor(125, 125, 125), 3));
}

TEST_F(RenderTest, DrawHookLinesBlendOverTheScene)
{
    // Strings from hands to balloons: 1-point lines drawn every frame in the node's space.
    auto strings = Node::node();
    strings->setPosition(QPointF(10, 100));
    // The painter arrives in the node's space, so the line runs from x 10 to 210 in the scene. Its
    // y of 0.5 centres the 1-point pen on pixel row 100; at a whole number it would straddle two
    // rows and both would be fainter.
    strings->setDrawHook([](QPainter& painter, Node&) {
        painter.setPen(QPen(QColor(255, 255, 255, 128), 1));
        painter.drawLine(QPointF(0, 0.5), QPointF(200, 0.5));
    });
    auto under = Sprite::spriteWithFile(image("under.png", QSize(20, 20), Qt::red));
    under->setPosition(QPointF(110, 100));
    scene_->addChild(under);
    scene_->addChild(strings, 1);
    const QImage frame = TestDriver::renderRunningScene();
    // Half-transparent white gives 128 over black, and over red it lifts only green and blue. The
    // black rows at 99 and 101 show that the line stays one pixel thick.
    EXPECT_TRUE(colorNear(pixelAt(frame, 50, 100), QColor(128, 128, 128), 4)) << pixelAt(frame, 50, 100).name().toStdString();
    EXPECT_TRUE(colorNear(pixelAt(frame, 110, 100), QColor(255, 128, 128), 4)) << pixelAt(frame, 110, 100).name().toStdString();
    EXPECT_TRUE(colorNear(pixelAt(frame, 50, 101), Qt::black, 4));
    EXPECT_TRUE(colorNear(pixelAt(frame, 50, 99), Qt::black, 4));
}

TEST_F(RenderTest, HdImagesKeepTheirPointSize)
{
    // Set before the image is loaded, because the choice of the -hd file is made on loading. The
    // fixture's TearDown resets the factor for the next test.
    Director::sharedDirector().setContentScaleFactor(2);
    const QString plain = image("cell.png", QSize(10, 10), Qt::red);
    // The larger file is green and the plain one red, so the colour on screen tells which was
    // used.
    image("cell-hd.png", QSize(20, 20), Qt::green);
    auto sprite = Sprite::spriteWithFile(plain);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture()->scale(), 2);
    // 20 pixels at scale 2 are 10 points, so the layout is the same as with the plain file.
    EXPECT_EQ(sprite->contentSize(), QSizeF(10, 10));
    EXPECT_EQ(TextureCache::sharedTextureCache().addImage(plain), sprite->texture()); // decoded once
    sprite->setAnchorPoint(QPointF(0, 0));
    sprite->setPosition(QPointF(100, 100));
    scene_->addChild(sprite);
    const QImage frame = Director::sharedDirector().renderScene();
    ASSERT_EQ(frame.size(), QSize(640, 960));
    // The sprite covers points 100 to 110, which are pixels 200 to 220 at factor 2. The samples
    // lie just inside both ends and just outside; y is flipped by hand because pixelAt is meant
    // for scale 1.
    EXPECT_TRUE(colorNear(frame.pixelColor(201, 959 - 201), Qt::green, 3));
    EXPECT_TRUE(colorNear(frame.pixelColor(219, 959 - 219), Qt::green, 3));
    EXPECT_TRUE(colorNear(frame.pixelColor(221, 959 - 221), Qt::black, 3));
    // A missing file makes no sprite.
    EXPECT_EQ(Sprite::spriteWithFile(dir_.filePath("none.png")), nullptr);
}

TEST_F(RenderTest, SampleSceneShowsInTheWindowThroughTheEngineView)
{
    buildScene();
    // A subview over the engine's drawing stays on top of it.
    auto* cover = new ui::View(QRectF(280, 0, 40, 40));
    cover->setBackgroundColor(ui::Color::whiteColor());
    view_->addSubview(cover);
    auto spinner = Sprite::spriteWithFile(image("spin1.png", QSize(16, 16), Qt::magenta));
    spinner->setPosition(QPointF(160, 160));
    const Animation spin = Animation::animationWithFilesDelay(
        {image("spin2.png", QSize(16, 16), Qt::yellow), image("spin3.png", QSize(16, 16), Qt::cyan)}, 0.3);
    spinner->runAction(RepeatForever::actionWithAction(Animate::actionWithAnimationRestoreOriginalFrame(spin, true)));
    scene_->addChild(spinner);
    Director::sharedDirector().setDisplayFPS(true);

    // The animation shows its first frame, yellow, from the start and not the sprite's own
    // magenta. At 0.1 + 0.3 = 0.4 seconds it is past the first 0.3-second frame and shows cyan.
    advance(0.1);
    QImage screen = ui::TestDriver::renderScreen();
    EXPECT_TRUE(colorNear(screen.pixelColor(160, 480 - 160), Qt::yellow, 3));
    EXPECT_TRUE(colorNear(screen.pixelColor(60, 480 - 20), Qt::green, 3));
    EXPECT_TRUE(colorNear(screen.pixelColor(300, 20), Qt::white, 3));
    advance(0.3);
    screen = ui::TestDriver::renderScreen();
    EXPECT_TRUE(colorNear(screen.pixelColor(160, 480 - 160), Qt::cyan, 3));
    // The counter gives its first figure after half a second of frames.
    advance(0.2);
    // By now 0.1 + 0.3 + 0.2 = 0.6 seconds have passed, enough for the first figure.
    EXPECT_NEAR(Director::sharedDirector().framesPerSecond(), 60, 1);
    // Saved outside the temporary folder, which is deleted with the fixture, so the picture can
    // still be looked at after the run.
    EXPECT_TRUE(ui::TestDriver::saveScreenToPng(QStringLiteral(QX_TEST_BINARY_DIR "/game_sample.png"), 2));
}

} // namespace
