/*
 * Draws the five-in-a-row board and turns touches into moves, pans and zooms. drawSetupMarks makes
 * a fresh gameLayer_, has drawMainArea fill it with the frame, paper cells and doodles, and lays
 * the marks of tttBoard_ on top; later marks and the winning line join the same marks layer. The
 * geometry rests on cornerX_ and cornerY_, which drawMainArea sets, and on the field tag, which
 * ties together a cell sprite, its slot in touchableFields_ and its mark. Dragging, pinching and
 * the zoom steps end in allowToPinch, which pulls the board back within its limits.
 */
#include "games/tictactoe/TTTGameLayer.h"

#include "games/tictactoe/TTTFieldCode.h"
#include "games/tictactoe/TTTGameNetwork.h"
#include "games/tictactoe/TTTGamePlayer.h"
#include "games/tictactoe/TTTGameScene.h"
#include "platform/game/Animate.h"
#include "platform/game/Animation.h"
#include "platform/game/CallFunc.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/DelayTime.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/game/FadeTo.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/MoveTo.h"
#include "platform/game/RepeatForever.h"
#include "platform/game/Sequence.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/game/Texture2D.h"
#include "platform/game/TextureCache.h"
#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kColumns = TTTGameBoard::kColumns;
constexpr int kRows = TTTGameBoard::kRows;
constexpr double kMarkAnimation = 0.7;
constexpr double kLinePause = 0.7;
constexpr double kFocusMove = 0.5;
// Depths inside the frame: the strips cover the wood, and the corners cover both.
constexpr int kFrameWoodDepth = 0;
constexpr int kFrameStripDepth = 1;
constexpr int kFrameCornerDepth = 2;
constexpr int kDoodleDepth = 6;
constexpr qreal kWoodBand = 30;

// The doodles on the paper: image and the field their lower left corner stands on.
struct Doodle {
    const char* image;
    int x;
    int y;
};
constexpr Doodle kDoodles[] = {
    {"tictactoe_doodle_abc.png", 2, 3},     {"tictactoe_doodle_astro.png", 25, 6},
    {"tictactoe_doodle_dog.png", 12, 11},   {"tictactoe_doodle_fish.png", 31, 15},
    {"tictactoe_doodle_ludek1.png", 4, 19}, {"tictactoe_doodle_ludek2.png", 19, 22},
    {"tictactoe_doodle_ludek3.png", 33, 27}, {"tictactoe_doodle_rocket.png", 8, 30},
    {"tictactoe_doodle_run.png", 24, 34},   {"tictactoe_doodle_strong.png", 3, 39},
    {"tictactoe_doodle_tank.png", 15, 43},  {"tictactoe_doodle_train.png", 28, 44},
};

// The zoom band of the centring bounds.
int zoomBand(qreal zoom)
{
    // The panel's steps 0.8, 0.6 and 0.4 fall into bands 1, 2 and 3, and full zoom gives 0. The
    // upper limits leave a hundredth of room for rounding.
    if (zoom > 0.65 && zoom <= 0.81)
        return 1;
    if (zoom > 0.45 && zoom <= 0.61)
        return 2;
    if (zoom <= 0.41)
        return 3;
    return 0;
}

QPointF touchPoint(const ui::Touch* touch)
{
    return game::Director::sharedDirector().convertTouchToGL(touch);
}

QPointF previousTouchPoint(const ui::Touch* touch)
{
    game::Director& director = game::Director::sharedDirector();
    return director.convertToGL(touch->previousLocationInView(director.view()));
}

// One step of the panel's zoom, kept on the hundredths so that the steps meet 1.0 again.
qreal steppedZoom(qreal zoom, qreal step)
{
    // 0.4 + 0.2 is slightly more than 0.6 in floating point and comes back as 0.6; a pinched 0.537
    // becomes 0.74 after one step in.
    return std::round((zoom + step) * 100) / 100;
}

} // namespace

game::Sprite* TTTGameLayer::cellUnder(const QPointF& point) const
{
    if (!gameLayer_)
        return nullptr;
    const QPointF local = gameLayer_->convertToNodeSpace(point);
    // floor keeps a point just left of the paper at column -1, where a plain cast to int would
    // round it into column 0. The range is tested before the cast for the same reason. Rows count
    // downwards while y grows upwards, hence the reversed subtraction.
    const qreal column = std::floor((local.x() - cornerX_ - 10) / kCell);
    const qreal row = std::floor((cornerY_ + 10 - local.y()) / kCell);
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return nullptr;
    return cellAt(int(column), int(row));
}

QString TTTGameLayer::getDataToSendForPositionY(const QPointF& point)
{
    game::Sprite* cell = cellUnder(point);
    if (!cell)
        return {};
    const auto me = myTttPlayer_.lock();
    spriteToBlink_ = cell;
    // The tag counts down the columns, 47 fields to each: tag 100 is column 2, row 6. This is not
    // the row-by-row field number that TTTFieldCode uses, so the two must not be mixed.
    return TTTFieldCode::moveText(cell->tag() / kRows, cell->tag() % kRows, me ? me->sign() : QString());
}

game::Sprite* TTTGameLayer::cellAt(int x, int y) const
{
    if (!TTTGameBoard::contains(x, y))
        return nullptr;
    // The tag doubles as the index, which holds because drawMainArea appends the cells in tag
    // order. The size test covers a board whose paper image did not load and that therefore has no
    // cells.
    const std::size_t index = std::size_t(fieldTag(x, y));
    return index < touchableFields_.size() ? touchableFields_[index] : nullptr;
}

QPointF TTTGameLayer::cellOrigin(int x, int y) const
{
    // The lower left corner of a field. Row 0 hangs below the paper's top edge, so its origin is
    // already one cell down, hence y + 1.
    return QPointF(cornerX_ + 10 + x * kCell, cornerY_ + 10 - (y + 1) * kCell);
}

QPointF TTTGameLayer::screenPointOfField(int x, int y) const
{
    if (!gameLayer_)
        return {};
    return gameLayer_->convertToWorldSpace(cellOrigin(x, y) + QPointF(kCell / 2, kCell / 2));
}

QPointF TTTGameLayer::worldPositionOf(const game::Node* node) const
{
    const game::Node* parent = node->parent();
    // A node's position is in its parent's space, so the parent converts it; the board's zoom and
    // shift are thereby included.
    return parent ? parent->convertToWorldSpace(node->position()) : node->position();
}

game::Node* TTTGameLayer::marksLayer() const
{
    return gameLayer_ ? gameLayer_->getChildByTag(kMarksLayerTag) : nullptr;
}

game::Node* TTTGameLayer::markSprite(int x, int y) const
{
    game::Node* marks = marksLayer();
    if (!marks)
        return nullptr;
    const int tag = fieldTag(x, y);
    // Marks drawn at setup sit one level deeper, in the batch of their sign, and marks drawn one
    // at a time sit directly on the marks layer, so both places are searched.
    for (const int group : {kSetupXGroupTag, kSetupOGroupTag})
        if (game::Node* batch = marks->getChildByTag(group))
            if (game::Node* mark = batch->getChildByTag(tag))
                return mark;
    // The two batches and the winning line are children at this level too, so their tags must stay
    // clear of the field tags 0 to 1738, or one of them would be returned as a mark.
    return marks->getChildByTag(tag);
}

void TTTGameLayer::drawSetupMarks()
{
    // The blinking cell belongs to the old board, so it is stopped before drawMainArea removes
    // that board and forgets the cell.
    stopBlinking();
    removeArrow();
    gameLayer_ = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, kColumns * kCell, kRows * kCell);
    // The new layer is filled before it is added: drawMainArea removes all children of this screen
    // and would take the new board away with them.
    drawMainArea();
    addChild(gameLayer_, 0, kBoardLayerTag);
    // A new layer knows nothing of the zoom in use, so the stored value is applied again.
    setCameraZoom(cameraZoom_);

    auto marks = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, kColumns * kCell, kRows * kCell);
    auto circles = game::SpriteBatchNode::batchNodeWithFile(imagePath(QStringLiteral("tictactoe_circle5.png")));
    auto crosses = game::SpriteBatchNode::batchNodeWithFile(imagePath(QStringLiteral("tictactoe_cross5.png")));
    for (int x = 0; x < kColumns; ++x) {
        for (int y = 0; y < kRows; ++y) {
            const QString field = tttBoard_.objectAtRowAndColumn(x, y);
            // An empty field selects no batch, and neither does a sign whose image did not load;
            // both are skipped.
            const auto& batch = field == TTTGamePlayer::kO ? circles : field == TTTGamePlayer::kX ? crosses : nullptr;
            if (!batch)
                continue;
            auto mark = game::Sprite::spriteWithTexture(batch->texture());
            mark->setAnchorPoint(QPointF(0, 0));
            mark->setPosition(cellOrigin(x, y));
            batch->addChild(mark, 0, fieldTag(x, y));
        }
    }
    if (circles)
        marks->addChild(circles, 0, kSetupOGroupTag);
    if (crosses)
        marks->addChild(crosses, 0, kSetupXGroupTag);
    // Depth 3 puts the marks above the frame at 0 and the paper at 1.
    gameLayer_->addChild(marks, 3, kMarksLayerTag);
}

void TTTGameLayer::drawMainArea()
{
    removeAllChildrenWithCleanup(true);
    // These are plain pointers to sprites of the board just removed, so they are dropped before
    // new cells are made.
    touchableFields_.clear();
    spriteToBlink_ = nullptr;
    middleSprite_ = nullptr;
    endLayerInfo_.reset();
    helpScreen_ = false;

    auto& cache = game::TextureCache::sharedTextureCache();
    const auto corner = cache.addImage(imagePath(QStringLiteral("tictactoe_bground_corner.png")));
    const QSizeF cornerSize = corner ? corner->contentSize() : QSizeF(40, 40);
    const qreal cornerBottom = screenHeight_ - cornerSize.height() - 20;
    // The corner image fixes the whole layout. With a 60 x 60 image and a screen height of 480,
    // cornerBottom is 400, cornerX_ 30 and cornerY_ 410, so the paper's left edge is at 40 and its
    // top at 420. The 10 added here appears again in cellOrigin and cellUnder, and all three must
    // agree.
    cornerX_ = cornerSize.width() / 2;
    cornerY_ = cornerBottom + cornerSize.height() / 6;

    const qreal left = cornerX_ + 10;
    const qreal top = cornerY_ + 10;
    const qreal right = left + kColumns * kCell;
    const qreal bottom = top - kRows * kCell;

    // The wooden frame: a band of wood, the strips along the paper and the four corners.
    auto frame = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, kColumns * kCell, kRows * kCell);
    if (auto wood = game::SpriteBatchNode::batchNodeWithFile(imagePath(QStringLiteral("tictactoe_bground_wood.png")))) {
        const QSizeF tile = wood->texture()->contentSize();
        auto place = [&](qreal x, qreal y) {
            auto sprite = game::Sprite::spriteWithTexture(wood->texture());
            sprite->setAnchorPoint(QPointF(0, 0));
            sprite->setPosition(QPointF(x, y));
            wood->addChild(sprite);
        };
        // The top and bottom rows reach kWoodBand past the paper on both sides, which fills the
        // wood behind the corners. The last tile may run further, as tiles are not cut.
        for (qreal x = left - kWoodBand; x < right + kWoodBand; x += tile.width()) {
            place(x, top);
            place(x, bottom - tile.height());
        }
        for (qreal y = bottom; y < top; y += tile.height()) {
            place(left - tile.width(), y);
            place(right, y);
        }
        frame->addChild(wood, kFrameWoodDepth);
    }
    if (auto side = game::SpriteBatchNode::batchNodeWithFile(imagePath(QStringLiteral("tictactoe_bground_side.png")))) {
        const QSizeF strip = side->texture()->contentSize();
        for (qreal y = bottom; y < top; y += strip.height()) {
            for (const bool atRight : {false, true}) {
                auto sprite = game::Sprite::spriteWithTexture(side->texture());
                sprite->setAnchorPoint(QPointF(0, 0));
                sprite->setPosition(QPointF(atRight ? right : left - strip.width(), y));
                side->addChild(sprite);
            }
        }
        frame->addChild(side, kFrameStripDepth);
    }
    if (auto edge = game::SpriteBatchNode::batchNodeWithFile(imagePath(QStringLiteral("tictactoe_bground_top.png")))) {
        const QSizeF strip = edge->texture()->contentSize();
        for (qreal x = left; x < right; x += strip.width()) {
            for (const bool atBottom : {false, true}) {
                auto sprite = game::Sprite::spriteWithTexture(edge->texture());
                sprite->setAnchorPoint(QPointF(0, 0));
                sprite->setPosition(QPointF(x, atBottom ? bottom - strip.height() : top));
                edge->addChild(sprite);
            }
        }
        frame->addChild(edge, kFrameStripDepth);
    }
    if (corner) {
        // The top left corner as drawn; the others mirror it.
        const qreal overlapX = left;
        // The overlaps are how far the image reaches from its outer edges to the paper's corner.
        // With the 60 x 60 image they are 40 and 20, so the image covers 20 of the paper sideways
        // and 20 downwards; the mirrored corners start at right - 20 and bottom - 40 to cover the
        // same amount.
        const qreal overlapY = top - cornerBottom;
        const struct {
            qreal x;
            qreal y;
            bool flipX;
            bool flipY;
        } corners[] = {
            {0, cornerBottom, false, false},
            {right - (cornerSize.width() - overlapX), cornerBottom, true, false},
            {0, bottom - (cornerSize.height() - overlapY), false, true},
            {right - (cornerSize.width() - overlapX), bottom - (cornerSize.height() - overlapY), true, true},
        };
        for (const auto& c : corners) {
            auto sprite = game::Sprite::spriteWithTexture(corner);
            sprite->setAnchorPoint(QPointF(0, 0));
            sprite->setPosition(QPointF(c.x, c.y));
            sprite->setFlipX(c.flipX);
            sprite->setFlipY(c.flipY);
            frame->addChild(sprite, kFrameCornerDepth);
        }
    }
    gameLayer_->addChild(frame, 0, kFrameLayerTag);

    // The cells, one shared image, column by column.
    auto cellsLayer = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, kColumns * kCell, kRows * kCell);
    auto cells = game::SpriteBatchNode::batchNodeWithFile(imagePath(QStringLiteral("tictactoe_bground_paper.png")));
    if (cells) {
        touchableFields_.reserve(std::size_t(kColumns * kRows));
        // Columns outside, rows inside: this order makes a cell's index equal to its field tag,
        // and cellAt relies on it.
        for (int x = 0; x < kColumns; ++x) {
            for (int y = 0; y < kRows; ++y) {
                auto cell = game::Sprite::spriteWithTexture(cells->texture());
                cell->setAnchorPoint(QPointF(0, 0));
                cell->setPosition(cellOrigin(x, y));
                cells->addChild(cell, 0, fieldTag(x, y));
                // The batch owns the sprite; the list only points to it and is valid as long as
                // this board is.
                touchableFields_.push_back(cell.get());
            }
        }
        cellsLayer->addChild(cells, 5, kCellsTag);
        cellsSprite_ = cells.get();
    }
    for (const Doodle& doodle : kDoodles) {
        if (auto sprite = game::Sprite::spriteWithFile(imagePath(QString::fromLatin1(doodle.image)))) {
            sprite->setAnchorPoint(QPointF(0, 0));
            sprite->setPosition(cellOrigin(doodle.x, doodle.y));
            cellsLayer->addChild(sprite, kDoodleDepth);
        }
    }
    gameLayer_->addChild(cellsLayer, 1, kCellsLayerTag);
}

void TTTGameLayer::drawMarkWithAnimationXY(const QString& mark, int x, int y)
{
    game::Node* marks = marksLayer();
    if (!marks || !TTTGameBoard::contains(x, y))
        return;
    // Any sign other than O is drawn as a cross.
    const QString stem = mark == TTTGamePlayer::kO ? QStringLiteral("tictactoe_circle") : QStringLiteral("tictactoe_cross");
    auto sprite = game::Sprite::spriteWithFile(imagePath(stem + QStringLiteral("1.png")));
    if (!sprite)
        return;
    sprite->setAnchorPoint(QPointF(0, 0));
    sprite->setPosition(cellOrigin(x, y));
    marks->addChild(sprite, 1, fieldTag(x, y));
    QStringList frames;
    for (int i = 2; i <= 5; ++i)
        frames << imagePath(stem + QStringLiteral("%1.png").arg(i));
    // Frames 2 to 5 last 0.175 s each. The original frame is not restored, so the mark ends on
    // image 5, the one that setup marks use.
    sprite->runAction(game::Animate::actionWithAnimationRestoreOriginalFrame(
        game::Animation::animationWithFilesDelay(frames, kMarkAnimation / 4), false));
}

void TTTGameLayer::drawMarkLineWithDataWinner(const QString& line, const QString& winner)
{
    std::vector<TTTFieldCode> codes = TTTFieldCode::readCodes(line);
    game::Node* marks = marksLayer();
    if (codes.size() < 2 || !marks)
        return;
    // A line read from either end is the same line: from its first field it runs right or down.
    std::sort(codes.begin(), codes.end(),
              [](const TTTFieldCode& a, const TTTFieldCode& b) { return a.fieldNumber() < b.fieldNumber(); });
    const TTTFieldCode& first = codes[0];
    // Each is -1, 0 or 1. After the sort, fields (3,5) and (4,6) give 1 and 1, a line down to the
    // right.
    const int dx = (codes[1].x > first.x) - (codes[1].x < first.x);
    const int dy = (codes[1].y > first.y) - (codes[1].y < first.y);
    const bool diagonal = dx != 0 && dy != 0;
    // The image stands upright at 0, which suits a column. Rotation is clockwise: 270 lays it
    // flat, 135 makes it fall to the right and 45 to the left.
    qreal turn = 0;
    if (dy == 0)
        turn = 270;
    else if (dx > 0)
        turn = 135;
    else if (dx < 0)
        turn = 45;

    const auto me = myTttPlayer_.lock();
    const auto opponent = oppTttPlayer_.lock();
    // When the winner is not this player, the opponent's sign decides the colour.
    const bool winnerPlaysX = me && winner == me->qx_id() ? me->amIX() : (opponent && opponent->amIX());
    const QString stem = winnerPlaysX ? QStringLiteral("tictactoe_line_blue") : QStringLiteral("tictactoe_line_red");
    auto sprite = game::Sprite::spriteWithFile(imagePath(stem + QStringLiteral("1.png")));
    if (!sprite)
        return;
    QStringList frames;
    // Diagonal lines use frames 2 to 6, straight ones 2 to 4. The delay is divided by the number
    // of frames, so either kind takes 0.7 s to draw.
    const int lastFrame = diagonal ? 6 : 4;
    for (int i = 2; i <= lastFrame; ++i)
        frames << imagePath(stem + QStringLiteral("%1.png").arg(i));
    const auto animation = game::Animation::animationWithFilesDelay(frames, kLinePause / frames.size());
    // The line is centred by the size of the last frame, because that is the one left standing.
    const QSizeF size = animation.frames().empty() ? sprite->contentSize() : animation.frames().back().rect().size();

    // The image stands on its lower left corner and turns about it: its middle is put on the
    // middle of the five fields.
    const QPointF start = cellOrigin(first.x, first.y) + QPointF(kCell / 2, kCell / 2);
    // The line spans five fields counted from the first, however many codes came: from (3,5) with
    // steps 1 and 1 it ends at (7,9).
    const QPointF end = cellOrigin(first.x + 4 * dx, first.y + 4 * dy) + QPointF(kCell / 2, kCell / 2);
    const QPointF middle = (start + end) / 2;
    const qreal radians = turn * std::numbers::pi / 180;
    const qreal a = size.width() / 2;
    const qreal b = size.height() / 2;
    // The vector from the lower left corner to the image's middle, turned clockwise by the same
    // angle. At 270 degrees a half size of (5, 80) becomes (-80, 5), so the sprite is placed 80
    // right of the middle and 5 below it.
    const QPointF turnedHalf(a * std::cos(radians) + b * std::sin(radians), -a * std::sin(radians) + b * std::cos(radians));
    sprite->setAnchorPoint(QPointF(0, 0));
    sprite->setRotation(turn);
    sprite->setPosition(middle - turnedHalf);
    marks->addChild(sprite, 2, kLineTag);
    // The pause is as long as a mark's animation, so a last mark started at the same moment is
    // complete before the line grows.
    sprite->runAction(game::Sequence::actions(
        {game::DelayTime::actionWithDuration(kLinePause),
         game::Animate::actionWithAnimationRestoreOriginalFrame(animation, false)}));
}

void TTTGameLayer::makeFieldBlink(game::Sprite* cell)
{
    if (!cell)
        return;
    auto blink = game::RepeatForever::actionWithAction(game::Sequence::actions(
        {game::FadeTo::actionWithDurationOpacity(0.5, 50), game::FadeTo::actionWithDurationOpacity(0.5, 125),
         game::DelayTime::actionWithDuration(0.1)}));
    blink->setTag(kBlinkActionTag);
    // Any earlier blink on this cell is stopped first, or two endless fades would work against
    // each other.
    cell->stopActionByTag(kBlinkActionTag);
    cell->runAction(blink);
}

void TTTGameLayer::setCameraZoom(qreal zoom)
{
    // The zoom is stored even without a board, and drawSetupMarks applies it to the next one.
    cameraZoom_ = zoom;
    if (gameLayer_)
        gameLayer_->setScale(zoom);
}

void TTTGameLayer::moveBoardBy(const QPointF& delta)
{
    if (gameLayer_)
        gameLayer_->setPosition(gameLayer_->position() + delta);
}

void TTTGameLayer::allowToPinch()
{
    if (!gameLayer_ || touchableFields_.empty())
        return;
    const QSizeF win = contentSize();
    const qreal z = cameraZoom_;
    // Positions are read afresh at each check, because the check before may have moved the board.
    auto at = [this](int x, int y) { return worldPositionOf(cellAt(x, y)); };
    // The limits scale with the zoom. At zoom 1 the first column may stand at x 25 at most, so at
    // 40 the board moves 15 to the left; the last column must reach at least the window's width
    // less 45. If both can't hold, the right edge wins, being checked last.
    if (const QPointF p = at(0, 0); p.x() > 25 * z)
        moveBoardBy(QPointF(-(p.x() - 25 * z), 0));
    if (const QPointF p = at(0, kRows - 1); p.y() > 75 * z)
        moveBoardBy(QPointF(0, -(p.y() - 75 * z)));
    if (const QPointF p = at(kColumns - 1, 0); p.y() < win.height() - 130 * z)
        moveBoardBy(QPointF(0, win.height() - 130 * z - p.y()));
    if (const QPointF p = at(kColumns - 1, kRows - 1); p.x() < win.width() - 45 * z)
        moveBoardBy(QPointF(win.width() - 45 * z - p.x(), 0));
}

void TTTGameLayer::zoomIn()
{
    // A step is taken only if it ends at 1.0 or below; the small tolerance keeps 0.8 eligible
    // despite floating point error.
    if (cameraZoom_ <= 0.8 + 1e-6)
        zoomBy(0.2);
}

void TTTGameLayer::zoomOut()
{
    // The counterpart of zoomIn: 0.6 may still go down to 0.4, while a pinched 0.5 stays.
    if (cameraZoom_ >= 0.6 - 1e-6)
        zoomBy(-0.2);
}

void TTTGameLayer::zoomBy(qreal step)
{
    if (!gameLayer_)
        return;
    const QSizeF win = contentSize();
    // Scaling moves the fields on the screen, so the cell in the middle of the window is
    // remembered with its place and the board is shifted back by the difference. If the middle
    // lies off the paper, nothing is held in place.
    middleSprite_ = cellUnder(QPointF(win.width() / 2, win.height() / 2));
    if (middleSprite_)
        middlePos_ = worldPositionOf(middleSprite_);
    setCameraZoom(steppedZoom(cameraZoom_, step));
    if (middleSprite_)
        moveBoardBy(middlePos_ - worldPositionOf(middleSprite_));
    // The limits come last and may still move the remembered cell from its place.
    allowToPinch();
}

void TTTGameLayer::focusViewForLastMark()
{
    removeArrow();
    if (!gameLayer_)
        return;
    // The view goes to the last mark, which blinks; a board without marks has none to blink (its
    // empty paper would fade to the wood beneath).
    game::Node* mark = markSprite(lastMoveX_, lastMoveY_);
    // The cell is only something to scroll to when the last move has no mark; it is not made to
    // blink.
    game::Node* sprite = mark ? mark : cellAt(lastMoveX_, lastMoveY_);
    if (!sprite)
        return;
    const QSizeF win = contentSize();
    const QPointF centre(win.width() / 2, win.height() / 2);
    // Moving the layer by the distance from the field to the window's centre brings that field to
    // the centre. The bounds below then keep the edges of the board from coming too far in.
    QPointF target = gameLayer_->position() + centre - worldPositionOf(sprite);
    // Each band narrows the range as the board shrinks: x runs from -1032.6 to -22.5 at full zoom,
    // and from -608.1 to -399 in band 3.
    const int k = zoomBand(cameraZoom_);
    const qreal maxX = -22.5 - 125.5 * k;
    const qreal minX = -1032.6 + 141.5 * k;
    const qreal minY = -7.5 - 66.5 * k;
    const qreal maxY = 1327.5 - 429.5 * k;
    target.setX(std::min(target.x(), maxX));
    if (target.x() <= minX)
        target.setX(minX);
    target.setY(std::max(target.y(), minY));
    if (target.y() >= maxY)
        target.setY(maxY);
    // A move still under way would pull towards its old target alongside the new one.
    gameLayer_->stopAllActions();
    gameLayer_->runAction(game::MoveTo::actionWithDurationPosition(kFocusMove, target));
    if (mark) {
        mark->setColor(game::kWhite);
        // The 0.7 s wait outlasts the 0.5 s move, so the blinking starts once the view has
        // arrived. The last fade ends at 255, which leaves the mark fully visible.
        mark->runAction(game::Sequence::actions(
            {game::DelayTime::actionWithDuration(0.7), game::FadeTo::actionWithDurationOpacity(0.9, 50),
             game::FadeTo::actionWithDurationOpacity(0.9, 255), game::FadeTo::actionWithDurationOpacity(0.9, 50),
             game::FadeTo::actionWithDurationOpacity(0.9, 255)}));
    }
    // The bounds above are fixed per band, so the limits for the exact zoom are applied when the
    // move is over; earlier, the running move would override them.
    scheduleOnce(QStringLiteral("checkScroll:"), [this](double) { checkScroll(); }, kFocusMove);
}

void TTTGameLayer::checkScroll()
{
    unschedule(QStringLiteral("checkScroll:"));
    allowToPinch();
}

void TTTGameLayer::checkIfMarkWithDelay()
{
    unschedule(QStringLiteral("checkIfMarkWithDelay:"));
    checkIfMarkIsInView();
}

void TTTGameLayer::removeArrow()
{
    removeChildByTagCleanup(kArrowTag);
}

void TTTGameLayer::checkIfMarkIsInView()
{
    removeArrow();
    // Coordinates that lie off the board give no cell, and then no arrow appears.
    game::Sprite* cell = cellAt(lastMoveX_, lastMoveY_);
    if (!cell)
        return;
    const QSizeF win = contentSize();
    const QPointF centre(win.width() / 2, win.height() / 2);
    const QPointF offset = worldPositionOf(cell) - centre;
    // A field counts as in view when its lower left corner lies inside the window.
    if (std::abs(offset.x()) <= win.width() / 2 && std::abs(offset.y()) <= win.height() / 2)
        return;
    // Pointing in steps of 45°; the image points right and turns clockwise.
    const qreal degrees = std::round(std::atan2(offset.y(), offset.x()) * 180 / std::numbers::pi / 45) * 45;
    const qreal radians = degrees * std::numbers::pi / 180;
    const QString path = imagePath(QStringLiteral("tictactoe_arrow.png"));
    // The button belongs to this layer, so its action holds the layer weakly; a strong pointer
    // would form a cycle and keep the layer alive.
    std::weak_ptr<TTTGameLayer> weak = self();
    auto arrow = game::MenuItemImage::itemFromNormalImageSelectedImageDisabledImageTargetSelector(
        path, path, path, weak, [weak](game::MenuItemImage*) {
            if (const auto layer = weak.lock()) {
                layer->removeArrow();
                layer->focusViewForLastMark();
            }
        });
    // Half the longer side plus 5 keeps the arrow inside the window in every direction. Its
    // position is relative to the menu, which stands in the window's centre.
    const qreal margin = std::max(arrow->contentSize().width(), arrow->contentSize().height()) / 2 + 5;
    // The angle is measured counterclockwise, the rotation clockwise, hence the sign.
    arrow->setRotation(-degrees);
    arrow->setPosition(QPointF(std::cos(radians) * (win.width() / 2 - margin),
                               std::sin(radians) * (win.height() / 2 - margin)));
    auto menu = game::Menu::menuWithItems({arrow});
    menu->setPosition(centre);
    addChild(menu, 5, kArrowTag);
}

// ---- Touches -----------------------------------------------------------------------------------

void TTTGameLayer::touchesBeganWithEvent(const ui::TouchSet&, ui::Event*)
{
    if (gameState_ != InPlay || helpScreen_)
        return;
    lastMultiTouchZoomDistance_ = 0;
    wasMoved_ = false;
}

void TTTGameLayer::touchesMovedWithEvent(const ui::TouchSet& touches, ui::Event*)
{
    if (gameState_ != InPlay || helpScreen_ || !gameLayer_)
        return;
    removeArrow();
    // From here on the gesture is a drag or a pinch, and lifting the finger won't place a mark.
    wasMoved_ = true;
    if (touches.size() == 1) {
        moveBoardBy(touchPoint(touches[0]) - previousTouchPoint(touches[0]));
        allowToPinch();
    } else if (touches.size() == 2) {
        const qreal distance = QLineF(touchPoint(touches[0]), touchPoint(touches[1])).length();
        // Zero means that no distance has been measured in this gesture. The first two-finger
        // event only records one, which keeps the zoom from jumping.
        if (lastMultiTouchZoomDistance_ == 0) {
            lastMultiTouchZoomDistance_ = distance;
            return;
        }
        // The change is relative to the window's height and the present zoom: at zoom 1 and height
        // 480, fingers moving 48 further apart add 0.1.
        const qreal zoom = cameraZoom_ + (distance - lastMultiTouchZoomDistance_) * cameraZoom_ / contentSize().height();
        setCameraZoom(std::clamp(zoom, kMinZoom, kMaxZoom));
        lastMultiTouchZoomDistance_ = distance;
        allowToPinch();
    }
}

void TTTGameLayer::touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event*)
{
    if (gameState_ != InPlay)
        return;
    if (helpScreen_) {
        // With the help screen open, a lifted finger is spent on it and never becomes a move.
        showHelpScreen();
        return;
    }
    const auto me = myTttPlayer_.lock();
    qreal panelHeight = 0;
    if (const auto panel = game::TextureCache::sharedTextureCache().addImage(imagePath(QStringLiteral("tictactoe_panel.png"))))
        panelHeight = panel->contentSize().height();
    // A move needs a single finger, the player's own turn and a gesture without any drag.
    if (touches.size() == 1 && me && me->isMyTurn() && !wasMoved_) {
        const QPointF point = touchPoint(touches[0]);
        // y grows upwards from the bottom edge, so touches at or below the panel's height are not
        // taken as fields.
        if (point.y() > panelHeight) {
            // getDataToSendForPositionY overwrites spriteToBlink_, so the former cell is kept
            // here. When another field is chosen, its fade is stopped and its opacity reset, since
            // a fade may break off at any value.
            game::Sprite* blinking = spriteToBlink_;
            const QString data = getDataToSendForPositionY(point);
            if (data.isEmpty())
                spriteToBlink_ = blinking;
            else if (blinking && blinking != spriteToBlink_) {
                blinking->stopActionByTag(kBlinkActionTag);
                blinking->setOpacity(255);
            }
            makeMoveWithData(TTTGameNetwork::kMark, data);
        }
    }
    // Cleared for the next gesture, so that its first pinch distance is measured anew.
    lastMultiTouchZoomDistance_ = 0;
    wasMoved_ = false;
}
