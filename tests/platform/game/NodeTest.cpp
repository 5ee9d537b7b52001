/*
 * Checks the engine's node geometry, child order, label layout and menu alignment through the
 * values the nodes report, with no rendering. Several tests walk a table of cases, and
 * SCOPED_TRACE names the row that failed. The fixture gives each test a new window, scene and
 * temporary folder, while the director and the texture cache are reached through shared instances,
 * so state left in them can carry from one case to the next. Where results depend on the machine's
 * fonts, the expectations are ranges or relations, not exact sizes.
 */
#include "tests/platform/game/GameTestSupport.h"

#include "platform/game/Label.h"
#include "platform/game/Layer.h"
#include "platform/game/Sprite.h"
#include "platform/game/TestDriver.h"

#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"

#include <QDirIterator>
#include <QFile>
#include <QFontInfo>

namespace {

using namespace game;
using gametest::GameTest;

class NodeTest : public GameTest {};

TEST_F(NodeTest, ConversionsWithAnchorScaleAndRotation)
{
    // The anchor's world point is (10 + 160, 20 + 240) = (170, 260); scale and rotation act about
    // it. For the turned row, the corner lies (-50, -25) from the centre, (-100, -50) after
    // scaling by 2, and a clockwise quarter turn with y pointing up maps (x, y) to (y, -x), giving
    // (-50, 100) and so world (120, 360).
    struct Case {
        const char* name;
        QPointF anchor;
        qreal scaleX, scaleY, rotation;
        bool flipX;
        QPointF local, world;
    };
    // A node of 100 x 50 at (160, 240) in a layer at (10, 20).
    const Case cases[] = {
        {"lower-left anchor", {0, 0}, 1, 1, 0, false, {0, 0}, {170, 260}},
        {"centred anchor", {0.5, 0.5}, 1, 1, 0, false, {0, 0}, {120, 235}},
        {"scaled about the anchor", {0.5, 0.5}, 2, 3, 0, false, {50, 25}, {170, 260}},
        {"scaled about the anchor, corner", {0.5, 0.5}, 2, 3, 0, false, {0, 0}, {70, 185}},
        {"turned 90 degrees clockwise", {0.5, 0.5}, 2, 2, 90, false, {0, 0}, {120, 360}},
        {"turned and flipped: flipping leaves the geometry", {0.5, 0.5}, 2, 2, 90, true, {0, 0}, {120, 360}},
    };
    // The layer's offset makes world space differ from the sprite's parent space, so a conversion
    // that stopped at the parent would miss by (10, 20).
    auto layer = Layer::node();
    layer->setPosition(QPointF(10, 20));
    scene_->addChild(layer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = Sprite::spriteWithFile(image("n.png", QSize(100, 50), Qt::red));
        sprite->setAnchorPoint(c.anchor);
        sprite->setPosition(QPointF(160, 240));
        sprite->setScaleX(c.scaleX);
        sprite->setScaleY(c.scaleY);
        sprite->setRotation(c.rotation);
        sprite->setFlipX(c.flipX);
        layer->addChild(sprite);
        const QPointF world = sprite->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x(), c.world.x(), 1e-6);
        EXPECT_NEAR(world.y(), c.world.y(), 1e-6);
        // The inverse starts from the table's world point, not from the value just computed, so
        // two errors that cancel each other out would still show.
        const QPointF back = sprite->convertToNodeSpace(c.world);
        EXPECT_NEAR(back.x(), c.local.x(), 1e-6);
        EXPECT_NEAR(back.y(), c.local.y(), 1e-6);
        sprite->removeFromParentAndCleanup(true);
        // Each pass writes n.png again at the same path; emptying the cache keeps one case's
        // texture from being handed to the next.
        TextureCache::sharedTextureCache().removeAllTextures();
    }
    // The bounding box in the parent's space follows the turn.
    auto turned = Sprite::spriteWithFile(image("t.png", QSize(100, 50), Qt::red));
    turned->setPosition(QPointF(160, 240));
    turned->setRotation(90);
    // The quarter turn swaps the sides about the centre (160, 240): 50 wide from 135 to 185 and
    // 100 high from 190 to 290. Rounding to whole numbers drops the noise of the rotation's
    // trigonometry.
    EXPECT_EQ(turned->boundingBox().toRect(), QRect(135, 190, 50, 100));
    // Views count from the top left, the engine from the bottom left.
    EXPECT_EQ(Director::sharedDirector().convertToGL(QPointF(10, 30)), QPointF(10, 450));
    EXPECT_EQ(Director::sharedDirector().convertToUI(QPointF(10, 450)), QPointF(10, 30));
}

TEST_F(NodeTest, ZOrderAndTags)
{
    auto parent = Node::node();
    auto a = Node::node(), b = Node::node(), c = Node::node(), d = Node::node();
    // The arguments after the child are z and then tag. Two children share z 1 and tag 10, which
    // makes the tie rules for drawing order and for tag lookup visible.
    parent->addChild(a, 1, 10);
    parent->addChild(b, -1, 20);
    parent->addChild(c, 0, 30);
    parent->addChild(d, 1, 10);
    // Lists the children as raw pointers, so the comparisons below are by identity and in the
    // parent's own order, lowest z first.
    auto order = [&] {
        std::vector<Node*> seen;
        for (const auto& child : parent->children())
            seen.push_back(child.get());
        return seen;
    };
    // Equal z keeps the order of adding, so the first child given z 1 comes before the second.
    EXPECT_EQ(order(), (std::vector<Node*>{b.get(), c.get(), a.get(), d.get()}));
    EXPECT_EQ(parent->getChildByTag(10), a.get()); // the first with the tag
    parent->reorderChild(a.get(), 1);              // behind the other z 1 child now
    EXPECT_EQ(order(), (std::vector<Node*>{b.get(), c.get(), d.get(), a.get()}));
    parent->reorderChild(b.get(), 5);
    EXPECT_EQ(order(), (std::vector<Node*>{c.get(), d.get(), a.get(), b.get()}));
    // The earlier reorder put the other tag 10 child in front in the list, so that one goes, and
    // only that one although two carry the tag.
    parent->removeChildByTagCleanup(10, true);
    EXPECT_EQ(order(), (std::vector<Node*>{c.get(), a.get(), b.get()}));
    // The test's own pointer keeps the removed child alive, so its cleared parent can be read.
    EXPECT_EQ(d->parent(), nullptr);
    parent->removeChildByTagCleanup(99, true); // no such tag: nothing happens
    EXPECT_EQ(parent->children().size(), 3u);
    // A node has one parent at a time.
    auto other = Node::node();
    // The add is refused: the child stays with its first parent instead of moving over.
    other->addChild(c);
    EXPECT_EQ(c->parent(), parent.get());
    // A tag path is followed one level per entry: {20, 7} means the child tagged 20, then its
    // child tagged 7. The child tagged 30 has no children, so {30, 7} ends in null.
    EXPECT_EQ(TestDriver::nodeForTagPath(parent.get(), {20}), b.get());
    b->addChild(Node::node(), 0, 7);
    EXPECT_NE(TestDriver::nodeForTagPath(parent.get(), {20, 7}), nullptr);
    EXPECT_EQ(TestDriver::nodeForTagPath(parent.get(), {30, 7}), nullptr);
    parent->removeAllChildrenWithCleanup(true);
    EXPECT_TRUE(parent->children().empty());
}

TEST_F(NodeTest, LabelWrappingAndEllipsis)
{
    // The line count is a range because where the words break depends on the font the machine
    // supplies for Helvetica.
    struct Case {
        const char* name;
        QString text;
        QSizeF box;
        ui::LineBreakMode mode;
        qsizetype minLines, maxLines;
        bool ellipsis;
    };
    const QString text = QStringLiteral("Poczekaj na wysłanie słowa przez przeciwnika.");
    const Case cases[] = {
        {"one line without a box", text, QSizeF(), ui::LineBreakMode::WordWrap, 1, 1, false},
        {"wrapped at words in a narrow box", text, QSizeF(120, 200), ui::LineBreakMode::WordWrap, 2, 6, false},
        {"cut at the end in a one-line box", text, QSizeF(100, 20), ui::LineBreakMode::TailTruncation, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = Label::labelWithStringDimensionsAlignmentLineBreakModeFontNameFontSize(
            c.text, c.box, ui::TextAlignment::Left, c.mode, QStringLiteral("Helvetica"), 14);
        const QStringList lines = label->lines();
        EXPECT_GE(lines.size(), c.minLines);
        EXPECT_LE(lines.size(), c.maxLines);
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.ellipsis);
        // A default QSizeF counts as empty, so the case without a box skips the size checks. With
        // a box, the label's content size is the box itself, however little of it the text fills.
        if (!c.box.isEmpty()) {
            EXPECT_EQ(label->contentSize(), c.box);
            for (const QString& line : lines)
                EXPECT_LE(ui::sizeWithFont(line, label->font()).width(), c.box.width() + 1) << line.toStdString();
        }
        // Joining the lines with spaces must give back the sentence, so wrapping may neither lose
        // nor repeat a word. The truncated case is exempt because its tail is replaced by the
        // ellipsis.
        if (!c.ellipsis) {
            EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified(), c.text);
        }
    }
    // The board's letters stand in a monospaced family.
    auto courier = Label::labelWithStringFontNameFontSize(QStringLiteral("A"), QStringLiteral("Courier"), 12);
    // QFontInfo describes the font actually matched, not the one asked for, so this holds for a
    // substitute too as long as it is monospaced.
    EXPECT_TRUE(QFontInfo(courier->font().qFont()).fixedPitch());
    // A font file that cannot be loaded falls back to the system font.
    auto missing = Label::labelWithStringFontNameFontSize(QStringLiteral("A"), dir_.filePath("monof55.ttf"), 26);
    EXPECT_EQ(missing->font().familyName(), ui::Font::systemFamily());
    // Only the family falls back; the size asked for is kept.
    EXPECT_EQ(missing->fontSize(), 26);
}

// A message fitted into the room between a title and buttons: whole, inside the room, centred in
// it, its font no smaller than it needs (and never under the floor it was given).
TEST_F(NodeTest, ALabelFittedBetweenTwoHeightsStaysWholeAndCentredThere)
{
    const QString text = QStringLiteral("Zwycięstwo :) Wszystkie pionki przeciwnika są zbite!");
    struct Case {
        const char* name;
        qreal top, bottom, minimum;
        bool shrinks, whole;
    };
    // The bands are 200, 60 and 15 points high and the font starts at 18. In the last row it may
    // shrink no further than 17, which is too large for the whole text in 15 points, so words are
    // dropped instead.
    const Case cases[] = {
        {"a roomy band keeps the font", 300, 100, 12, false, true},
        {"a tight band shrinks it", 200, 140, 8, true, true},
        {"the floor holds, the text is cut", 200, 185, 17, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = Label::labelWithStringDimensionsAlignmentFontNameFontSize(text, QSizeF(140, 100),
                                                                               ui::TextAlignment::Center,
                                                                               QStringLiteral("Helvetica"), 18);
        // The y of 0 lies outside each of the bands, so the vertical placement checked below has
        // to come from fitBetween, while x must stay at 160.
        label->setPosition(QPointF(160, 0));
        label->fitBetween(c.top, c.bottom, c.minimum);
        EXPECT_EQ(label->fontSize() < 18, c.shrinks);
        EXPECT_GE(label->fontSize(), c.minimum);
        EXPECT_EQ(label->lines().join(QLatin1Char(' ')).simplified() == text, c.whole);
        const QRectF lines = label->textBoundingBox();
        EXPECT_EQ(lines.center().x(), 160);
        EXPECT_GE(lines.y(), c.bottom - 0.01);
        EXPECT_LE(lines.y() + lines.height(), c.top + 0.01);
        EXPECT_NEAR(lines.center().y(), (c.top + c.bottom) / 2, 0.01);
        // Shows that the font was not shrunk more than needed. The comparison label wraps at the
        // same width of 140, but its height of 1000 leaves room for every line, so its text height
        // is the true one.
        if (c.whole && c.shrinks) {
            // One point more and it would not have fitted.
            auto larger = Label::labelWithStringDimensionsAlignmentFontNameFontSize(
                text, QSizeF(140, 1000), ui::TextAlignment::Center, QStringLiteral("Helvetica"), label->fontSize() + 1);
            EXPECT_GT(larger->textBoundingBox().height(), c.top - c.bottom);
        }
    }
}

TEST_F(NodeTest, AFontFileFromTheGameGraphicsIsLoadedOnce)
{
    QDirIterator fonts(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf")}, QDir::Files,
                       QDirIterator::Subdirectories);
    if (!fonts.hasNext())
        GTEST_SKIP() << "no TrueType font on this machine";
    const QString file = dir_.filePath(QStringLiteral("monof55.ttf"));
    // A copy is used so that the file can be deleted later without touching the system's fonts.
    // The assertion stops the test here, since the rest depends on the file being there.
    ASSERT_TRUE(QFile::copy(fonts.next(), file));
    auto word = Label::labelWithStringFontNameFontSize(QStringLiteral("KOT"), file, 26);
    EXPECT_FALSE(word->font().familyName().isEmpty());
    // The font name stays the path that was passed in; the family read from the file is reported
    // separately.
    EXPECT_EQ(word->fontName(), file);
    EXPECT_EQ(word->fontSize(), 26);
    // Gone from the disk, the file's family is still known.
    QFile::remove(file);
    // The path no longer exists, so without a remembered family this label would fall back to the
    // system font.
    auto again = Label::labelWithStringFontNameFontSize(QStringLiteral("KOT"), file, 12);
    EXPECT_EQ(again->font().familyName(), word->font().familyName());
}

TEST_F(NodeTest, MenuItemsAlignedWithPadding)
{
    const QString picture = image("b.png", QSize(40, 20), Qt::blue);
    std::vector<std::shared_ptr<MenuItemImage>> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(MenuItemImage::itemFromNormalImageSelectedImageTargetSelector(picture, picture, {}, {}));
    auto menu = Menu::menuWithItems(items);
    EXPECT_EQ(menu->position(), QPointF(160, 240)); // the window's centre
    menu->alignItemsVerticallyWithPadding(5);
    // Three items of height 20 with two gaps of 5 take 70 points, centred on the menu's origin.
    // The first centre is at 35 - 10 = 25 and the next ones follow in steps of 25 downwards, as y
    // points up.
    EXPECT_EQ(items[0]->position(), QPointF(0, 25));
    EXPECT_EQ(items[1]->position(), QPointF(0, 0));
    EXPECT_EQ(items[2]->position(), QPointF(0, -25));
    menu->alignItemsHorizontallyWithPadding(20);
    // Horizontally a step is 40 + 20 = 60, and the row also returns to y 0, undoing the vertical
    // alignment.
    EXPECT_EQ(items[0]->position(), QPointF(-60, 0));
    EXPECT_EQ(items[2]->position(), QPointF(60, 0));
    // An item's rect is in the menu's space and centred on its position: 60 - 20 = 40 and 0 - 10 =
    // -10.
    EXPECT_EQ(items[2]->rect(), QRectF(40, -10, 40, 20));
}

} // namespace
