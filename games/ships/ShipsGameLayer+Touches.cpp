/*
 * Turns touches into placing ships, aiming and shooting on a ten-by-ten sea. touchBeganWithEvent
 * decides by gameState_, whose turn it is and which sea is shown, then picks selSprite_;
 * touchMovedWithEvent drags that sprite, and touchEndedWithEvent passes it to dropShip in setup or
 * to aimEnded in battle. While ships are being placed, update tests the selected one on each tick
 * and dropShip tests it again on release. Both write zone values into the own player's sea, from
 * which drawZoneMarks makes sprites. Rows taken from the screen count from the bottom, sea rows
 * from the top, so r turns into 9 - r.
 */
#include "games/ships/ShipsGameLayer.h"

#include "games/ships/ShipsGameNetwork.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/game/TextureCache.h"
#include "platform/game/TouchDispatcher.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

// Indexed by ship size less one: a ship of three goes back to (150, 50).
const QPointF kPoolPlaces[4] = {{200, 17}, {65, 50}, {150, 50}, {62, 17}};
// repaintMap compares cells with the same literals, so both places must change together.
const QString kZoneFree = QStringLiteral("50");
const QString kZoneTaken = QStringLiteral("-50");
constexpr std::uint8_t kZoneFreeOpacity = 70;
constexpr std::uint8_t kZoneTakenOpacity = 90;

// Inclusive on every side, as the player's finger on an edge still counts.
bool within(const QPointF& p, qreal left, qreal bottom, qreal right, qreal top)
{
    return p.x() >= left && p.x() <= right && p.y() >= bottom && p.y() <= top;
}

bool within(const QPointF& p, const QRectF& rect)
{
    // QRectF calls its smaller y the top, while y grows upwards on this layer, so top() serves as
    // the bottom edge.
    return within(p, rect.left(), rect.top(), rect.right(), rect.bottom());
}

// The other ship's rectangle grown by its ring of cells, less a margin: ships one empty
// cell apart do not meet it, ships side by side or corner to corner do.
QRectF grown(const QRectF& ship, const QSizeF& cell)
{
    // With 31-point cells, a one-cell ship at (100, 200) grows to x 79 to 162. A ship starting at
    // 131, right beside it, meets that; one starting at 162, past an empty cell, does not.
    return QRectF(ship.x() - cell.width() + 10, ship.y() - cell.height() + 10, ship.width() + 2 * cell.width() - 10,
                  ship.height() + 2 * cell.height() - 10);
}

bool overlap(const QRectF& a, const QRectF& b)
{
    const QRectF shared = a.intersected(b);
    // Rectangles that merely touch share no width or height and count as apart.
    return shared.width() > 0 && shared.height() > 0;
}

} // namespace

void ShipsGameLayer::registerWithTouchDispatcher()
{
    game::Director::sharedDirector().touchDispatcher().addTargetedDelegate(targetedDelegate(), 0, true);
}

bool ShipsGameLayer::inMiniMapArea(const QPointF& p) const
{
    // A default QSizeF is -1 by -1, so without the panel the area is just the 9 by 9 corner at the
    // origin.
    const QSizeF water = sMiniMapPanelWater_ ? sMiniMapPanelWater_->contentSize() : QSizeF();
    return within(p, 0, 0, water.width() + 10, water.height() + 10);
}

bool ShipsGameLayer::inCornerSquare(const QPointF& p) const
{
    const qreal width = boundingBox().width();
    // On a layer 320 wide with screenHeight_ 400 this is x 280 to 310 and y 360 to 390.
    return within(p, width - 40, screenHeight_ - 40, width - 10, screenHeight_ - 10);
}

bool ShipsGameLayer::inRotateButton(const QPointF& p) const
{
    if (!sBottomAreaIntro_)
        return false;
    const QRectF pool = sBottomAreaIntro_->boundingBox();
    // The button is the right end of the pool picture, 40 points square: a pool that ends at x 275
    // gives x 235 to 275.
    const int e = int(pool.x() + pool.width());
    const int b = int(pool.y() + 10);
    return within(p, e - 40, b, e, b + 40);
}

bool ShipsGameLayer::checkIfAllShipsWereMoved() const
{
    // all_of is true for an empty fleet, so the answer relies on createShips having filled
    // shipMyObjects_.
    return std::all_of(shipMyObjects_.begin(), shipMyObjects_.end(),
                       [](const ShipsGameObjects& ship) { return ship.isShipsSomewhere(); });
}

void ShipsGameLayer::switchSea(bool clearSelection)
{
    removeAllChildrenWithCleanup(true);
    initMainElements();
    // Must be read before repaintMap, which overwrites viewMyMap_ with the sea it draws.
    const bool toOwn = !viewMyMap_;
    if (clearSelection || !toOwn)
        selSprite_.reset();
    repaintMap(toOwn);
}

bool ShipsGameLayer::touchBeganWithEvent(ui::Touch* touch, ui::Event*)
{
    const QPointF p = convertTouchToNodeSpace(touch);
    // Start of the hold time that aimEnded compares with kQuickTap.
    now_ = fnd::Clock::shared()->monotonic();
    const qreal width = boundingBox().width();
    touchClosedHelp_ = false;
    if (gameState_ == Help && within(p, 0, 0, width, screenHeight_)) {
        showHelpScreen();
        // showHelpScreen has just set gameState_ back to Battle, so without this flag the lift of
        // the same finger would go on to aimEnded and could count as a tap on a cell.
        touchClosedHelp_ = true;
        return true;
    }
    if (gameState_ == ReadyToStart && sStartGamePanel_ && within(p, sStartGamePanel_->boundingBox())) {
        if (shipsGameNetwork_)
            shipsGameNetwork_->sendBattleFieldToServer(shipMyObjects_);
        ownPlayer()->cleanArray();
        // The tap is spent: the rotate button lies under the panel's right end, and turning
        // the last ship picked would leave this fleet differing from the one just sent.
        return true;
    }
    const bool setup = gameState_ == Setup || gameState_ == ReadyToStart;
    const bool mine = ownPlayer()->isMyTurn();
    if (!setup && (!mine || viewMyMap_)) {
        if (inCornerSquare(p))
            return true;
        if (gameState_ != Battle)
            return false;
        if (inMiniMapArea(p)) {
            switchSea(false);
            return true;
        }
        // In the own turn this point is reached only with the own sea on show, where there is
        // nothing to aim at, so the touch is not claimed.
        if (mine)
            return false;
        selectSpriteForTouch(p);
        // In Battle selectSpriteForTouch takes aimSprite_ wherever the finger lands, even with the
        // own sea on show. Without the reset a drag would move that aim and aimEnded would store
        // its cell.
        if (viewMyMap_)
            selSprite_.reset();
        return true;
    }
    // What is left outside setup is the own turn with the opponent's sea on show, so the mini map
    // can only lead to the own sea.
    if (!setup) {
        if (helpScreen_ || gameState_ != Battle)
            return true;
        if (inMiniMapArea(p)) {
            removeAllChildrenWithCleanup(true);
            initMainElements();
            selSprite_.reset();
            repaintMap(true);
        } else {
            selectSpriteForTouch(p);
        }
        return true;
    }
    // Tested ahead of isCollision_, so a ship that lies too close to another can still be turned.
    if (inRotateButton(p)) {
        if (spritePos_ == -1)
            return inCornerSquare(p);
        const auto ship = spritePos_ < int(movableSprites_.size()) ? movableSprites_[std::size_t(spritePos_)] : nullptr;
        if (!ship)
            return true;
        ShipsGameObjects& object = shipMyObjects_[std::size_t(spritePos_)];
        const bool vertical = !object.isVertical();
        const QString image = shipImages(vertical, false).value(slotSize() - 1);
        if (auto texture = game::TextureCache::sharedTextureCache().addImage(imagePath(image)))
            ship->setTexture(std::move(texture));
        object.setIsVertical(vertical);
        // The lift that follows still runs dropShip, which works out the start cell and the
        // collision for the new direction. The flag keeps it from calling reduceShipCount for a
        // mere turn.
        onlyRotate_ = true;
        return true;
    }
    if (selSprite_ && within(p, selSprite_->boundingBox())) {
        onlyRotate_ = false;
        selSpriteRemoved_ = false;
    } else if (isCollision_) {
        // Until the collision is solved, a touch off the selected ship picks up nothing else.
        return inCornerSquare(p);
    } else {
        onlyRotate_ = false;
    }
    selectSpriteForTouch(p);
    return true;
}

void ShipsGameLayer::touchMovedWithEvent(ui::Touch* touch, ui::Event*)
{
    if (!selSprite_)
        return;
    game::Director& director = game::Director::sharedDirector();
    const QPointF now = convertTouchToNodeSpace(touch);
    // Both points are taken in node space and only their difference is applied, so the sprite
    // keeps its offset from the finger instead of jumping under it.
    const QPointF before = convertToNodeSpace(director.convertToGL(touch->previousLocationInView(director.view())));
    selSprite_->setPosition(selSprite_->position() + (now - before));
}

void ShipsGameLayer::touchEndedWithEvent(ui::Touch* touch, ui::Event*)
{
    const QPointF p = convertTouchToNodeSpace(touch);
    // A press on the mini map has already switched the sea in battle, so its lift must not move
    // the aim as well.
    if (std::exchange(touchClosedHelp_, false) || inMiniMapArea(p))
        return;
    if (gameState_ == Battle)
        aimEnded();
    else if ((gameState_ == Setup || gameState_ == ReadyToStart) && selSprite_ && spritePos_ != -1)
        dropShip();
}

void ShipsGameLayer::aimEnded()
{
    if (!selSprite_)
        return;
    const QSizeF cell = cellSize();
    const QRectF aim = selSprite_->boundingBox();
    // The centre of the aim picks the cell, and the clamp holds an aim dragged off the sea on the
    // nearest one. With 31-point cells a centre at (170, 270) gives c = 5 and r = 5, which is sea
    // row 9 - 5 = 4.
    const int c = std::clamp(int((aim.x() + aim.width() / 2) / cell.width()), 0, 9);
    const int r = std::clamp(int((aim.y() + aim.height() / 2 - 100) / cell.height()), 0, 9);
    const auto own = ownPlayer();
    const bool mine = own->isMyTurn();
    if (mine)
        selSprite_->setPosition(QPointF(positionX_ + (c - 1) * cell.width() - 2, 100 + (r - 1) * cell.height() - 2));
    else
        selSprite_->setPosition(QPointF(positionX_ + (c - 1) * cell.width(), 100 + (r - 1) * cell.height()));
    const double held = std::chrono::duration<double>(fnd::Clock::shared()->monotonic() - now_).count();
    // A tap acts only on the cell where the aim already rests: move_ is set, the cell equals the
    // stored one and the press was short. The comparison has to come before setAimX and setAimY
    // below, or any short lift would match.
    const bool quick = move_ && c == own->aimX() && r == own->aimY() && held < kQuickTap;
    const QString target = oppPlayer()->cell(c, 9 - r);
    const QString cellText = ShipsGameTexts::cellText(c, 9 - r);
    // Marking does not ask whose turn it is. A cell that reads "3" already has a mark, so the tap
    // takes it off.
    if (isBojaOn_) {
        if (quick) {
            prepareSpriteToBlinkY(c, r);
            makeMoveWithData(target == QLatin1String("3") ? ShipsGameNetwork::kUnmark : ShipsGameNetwork::kMark, cellText);
        } else {
            move_ = true;
        }
    } else if (mine) {
        if (quick) {
            // Only a cell that still reads "0" can be shot at; a marked or hit one ignores the
            // tap.
            if (target == QLatin1String("0")) {
                prepareSpriteToBlinkY(c, r);
                makeMoveWithData(ShipsGameNetwork::kShoot, cellText);
            }
        } else {
            move_ = true;
        }
    }
    // Stored with the player, so repaintMap can put a newly made aim back on this cell. aimY keeps
    // counting from the bottom.
    own->setAimX(c);
    own->setAimY(r);
}

void ShipsGameLayer::highlightSpriteDiffYValue(int c, int r, const QString& value)
{
    if (spritePos_ < 0 || spritePos_ >= int(shipMyObjects_.size()))
        return;
    // y0 is the sea row of the ship's lowest cell, from which an upright ship reaches up. For c =
    // 2, r = 4 and an upright ship of three, y0 is 5, the ship fills rows 3 to 5, and columns 1 to
    // 3 of rows 2 to 6 are written: the ship and its ring.
    const int y0 = 9 - std::max(r, 0);
    const int size = slotSize();
    const bool vertical = shipMyObjects_[std::size_t(spritePos_)].isVertical();
    const int left = c - 1;
    const int right = vertical ? c + 1 : c + size;
    const int top = vertical ? y0 - size : y0 - 1;
    const int bottom = y0 + 1;
    for (int x = left; x <= right; ++x)
        for (int y = top; y <= bottom; ++y)
            ownPlayer()->replaceMyMapAndYWithValue(x, y, value); // cells outside the sea are left out
}

void ShipsGameLayer::drawZoneMarks()
{
    const auto& sea = ownPlayer()->getMyMap();
    for (int x = 0; x < ShipsGamePlayer::kSea; ++x)
        for (int y = 0; y < ShipsGamePlayer::kSea; ++y) {
            const QString& value = sea[std::size_t(x)][std::size_t(y)];
            const bool free = value == kZoneFree;
            if (!free && value != kZoneTaken)
                continue;
            auto mark = sprite(free ? QStringLiteral("field_missed.png") : QStringLiteral("field_occ.png"));
            mark->setOpacity(free ? kZoneFreeOpacity : kZoneTakenOpacity);
            mark->setAnchorPoint(QPointF(0, 0));
            mark->setPosition(QPointF(positionX_ - 1 + kCellPitch * x, positionY_ + 3 - kCellPitch * y));
            if (const auto& batch = free ? missedBatch_ : occBatch_)
                batch->addChild(mark, 1, 10 * x + y);
        }
}

void ShipsGameLayer::dropShip()
{
    const auto ship = selSprite_;
    const int slot = spritePos_;
    const int size = slotSize();
    if (slot < 0 || slot >= int(shipMyObjects_.size()) || size == 0)
        return;
    ShipsGameObjects& object = shipMyObjects_[std::size_t(slot)];
    const QSizeF cell = cellSize();
    const QRectF box = ship->boundingBox();
    // The upper limit keeps the right end on the sea: a ship 124 points wide on 31-point cells can
    // start at column 6 at most.
    const int c = std::clamp(int(box.x() / cell.width()), 0, int(10 - box.width() / cell.width()));
    // The cast cuts towards zero, so a ship let go less than a cell below the sea still lands on
    // row 0: y = 80 gives -0.74 and thus 0. From y = 72 down the row is negative and the ship
    // returns to the pool.
    int r = int((box.y() - 103) / cell.height());
    removeAllChildrenWithCleanup(true);
    if (r >= 0) {
        selSpriteRemoved_ = false;
        r = std::min(r, object.isVertical() ? 10 - size : 9);
        // Placed at 104 while the row is read from 103, so a ship that has been snapped reads back
        // as the same row.
        ship->setPosition(QPointF(positionX_ + c * cell.width(), r * cell.height() + 104));
        shipsType_ = size;
        object.setShipType(size);
        object.setBeginX(c);
        // beginY is the topmost sea row: an upright ship of three at r = 4 starts at 10 - 4 - 3 =
        // 3 and covers rows 3 to 5.
        object.setBeginY(object.isVertical() ? 10 - r - size : 9 - r);
        if (!onlyRotate_)
            shipsBoard_.reduceShipCount(slot);
        if (checkIfAllShipsWereMoved()) {
            auto pool = sprite(QStringLiteral("bottom_area_intro.png"));
            pool->setAnchorPoint(QPointF(0, 0));
            pool->setPosition(QPointF(45, 0));
            addChild(pool);
        }
        ownPlayer()->cleanArray();
        highlightSpriteDiffYValue(c, r, kZoneFree);
        // Read after the snap, so the test uses the cells the ship really takes and not the spot
        // where the finger let go.
        const QRectF dropped = ship->boundingBox();
        for (const auto& other : movedSprites_) {
            if (other == ship)
                continue;
            if (overlap(grown(other->boundingBox(), cell), dropped)) {
                isCollision_ = true;
                spriteCanBeMoved_ = ship;
                // Going on would lose the result, as the next ship that lies clear sets
                // isCollision_ back to false.
                break;
            }
            highlightSpriteDiffYValue(c, r, kZoneFree);
            isCollision_ = false;
            spriteCanBeMoved_.reset();
        }
    } else {
        shipsBoard_.addShipToSetupBoard(slot);
        selSpriteRemoved_ = true;
        // A ship in the pool has to leave this list, or others would still be tested for collision
        // with it.
        movedSprites_.erase(std::remove(movedSprites_.begin(), movedSprites_.end(), ship), movedSprites_.end());
        if (auto texture = game::TextureCache::sharedTextureCache().addImage(imagePath(shipImages(false, false).value(size - 1))))
            ship->setTexture(std::move(texture));
        ship->setPosition(kPoolPlaces[size - 1]);
        object.setIsVertical(false);
    }
    // The clearing above took the old batches off the layer, so new ones must exist before
    // drawZoneMarks fills them.
    initBattleField();
    drawZoneMarks();
    updateBottomAreaIntro();
}

void ShipsGameLayer::update(double)
{
    if (gameState_ != Setup && gameState_ != ReadyToStart)
        return;
    // Zones are built from nothing on each tick, so the marks follow the dragged ship without
    // leaving a trail, and none remain when no ship is selected.
    if (missedBatch_)
        missedBatch_->removeAllChildrenWithCleanup(true);
    if (occBatch_)
        occBatch_->removeAllChildrenWithCleanup(true);
    ownPlayer()->cleanArray();
    const auto ship = selSprite_;
    const int size = slotSize();
    if (!ship || size == 0)
        return;
    const QSizeF cell = cellSize();
    const QRectF box = ship->boundingBox();
    const int c = std::clamp(int(box.x() / cell.width()), 0, int(10 - box.width() / cell.width()));
    int r = int((box.y() - 104) / cell.height());
    if (r < 1)
        r = 0;
    shipMyObjects_[std::size_t(spritePos_)].setShipType(size);
    if (box.y() > 100 && r < 10)
        highlightSpriteDiffYValue(c, r, kZoneFree);
    for (const auto& other : movedSprites_) {
        if (other == ship)
            continue;
        if (!overlap(grown(other->boundingBox(), cell), box)) {
            const int row = int((box.y() - 103) / cell.height());
            if (c >= 0 && c <= 9 && row >= 0 && row <= 9)
                highlightSpriteDiffYValue(c, row, kZoneFree);
            isCollision_ = false;
            spriteCanBeMoved_.reset();
        } else if (r >= 0) {
            isCollision_ = true;
            if (c < 10 && r < 10)
                highlightSpriteDiffYValue(c, r, kZoneTaken);
            spriteCanBeMoved_ = ship;
            // The taken values have just replaced the free ones; a later ship that lies clear
            // would write free values over them and drop the collision.
            break;
        } else {
            isCollision_ = false;
        }
    }
    if (box.y() > 100)
        drawZoneMarks();
}
