/*
 * Builds the game's screen and redraws it by making its nodes anew. The factory creates the
 * players and the network link, fills both fleets and shows an intro with a spinner. Later
 * initMainElements lays down the background, the batches and the measurements, and repaintMap
 * draws one sea on a single board node, taking ships from the fleet objects and marks from the
 * player's cells. positionX_, positionY_ and tempS_ hold the measurements of whichever ran last,
 * and the touch handling computes with them. selectSpriteForTouch and showHelpScreen set the
 * selection and the state that decide what a touch does next.
 */
#include "games/ships/ShipsGameLayer.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/ships/ShipsGameNetwork.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "platform/ui/AlertView.h"
#include "platform/game/Animate.h"
#include "platform/game/Animation.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Director.h"
#include "platform/game/FadeTo.h"
#include "platform/game/RepeatForever.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"

#include <algorithm>
#include <cmath>

namespace {

// One battleships game runs at a time: its players outlive a rebuild of the screen.
std::shared_ptr<ShipsGamePlayer> gOwnPlayer;
std::shared_ptr<ShipsGamePlayer> gOppPlayer;
// Null after the factory has run, until setMiniMapPlayer is called, so users of miniMapPlayer have
// to expect null.
std::shared_ptr<ShipsGamePlayer> gMiniMapPlayer;

// Higher values are drawn later: setup marks lie over the board and over the ship being dragged.
constexpr int kSetupBatchZ = 20;
constexpr int kBoardZ = 5;
constexpr int kSelectedShipZ = 6;
constexpr int kHelpZ = 10;
constexpr std::uint8_t kMissOpacity = 70;
constexpr std::uint8_t kCollisionOpacity = 90;
// Cell sizes are used as divisors when touches are turned into cells, so a picture without a size
// must not lead to zero.
constexpr qreal kDefaultCell = 31;

const QString kIntro = QStringLiteral("intro_ships.png");
const QString kBackground = QStringLiteral("bg_ships.png");
const QString kCellMeasure = QStringLiteral("field_sink.png");
const QString kMissed = QStringLiteral("field_missed.png");
const QString kHit = QStringLiteral("field_hited.png");
const QString kMarked = QStringLiteral("field_marked.png");
const QString kOccupied = QStringLiteral("field_occ.png");
const QString kLastMove = QStringLiteral("ostatniruch.png");
const QString kAim = QStringLiteral("aim.png");
const QString kAimBoja = QStringLiteral("aim_boja.png");
const QString kHelpPicture = QStringLiteral("ships_info.png");

} // namespace

ShipsGameLayer::ShipsGameLayer() = default;

ShipsGameLayer::~ShipsGameLayer()
{
    // The delegates are taken back here and below so that neither the invitations API nor the
    // alert calls into a layer that is gone.
    if (invitationsAPI_)
        invitationsAPI_->setDelegate({});
    if (shipsGameNetwork_)
        shipsGameNetwork_->disconnectFromGame();
    if (remakeBoardAlertView_)
        remakeBoardAlertView_->setDelegate({});
    // The players go with their screen, unless a newer screen has made its own already.
    if (gOwnPlayer == ownPlayer_) {
        // Comparing the own player is enough, because the factory replaces or clears all three
        // together.
        gOwnPlayer.reset();
        gOppPlayer.reset();
        gMiniMapPlayer.reset();
    }
}

std::shared_ptr<ShipsGamePlayer> ShipsGameLayer::ownPlayer()
{
    return gOwnPlayer;
}

std::shared_ptr<ShipsGamePlayer> ShipsGameLayer::oppPlayer()
{
    return gOppPlayer;
}

std::shared_ptr<ShipsGamePlayer> ShipsGameLayer::miniMapPlayer()
{
    return gMiniMapPlayer;
}

void ShipsGameLayer::setMiniMapPlayer(std::shared_ptr<ShipsGamePlayer> player)
{
    gMiniMapPlayer = std::move(player);
}

int ShipsGameLayer::screenHeightForWindowHeight(qreal windowHeight)
{
    // A 480-point window plays on 400 points whether or not the status bar takes its 20.
    const int height = int(windowHeight - 80);
    // A window of 460 gives 380 and is raised to 400, the same as a window of 480; one of 568
    // gives 488 and stays so.
    return height == 380 ? 400 : height;
}

QString ShipsGameLayer::imagePath(const QString& name)
{
    return QXGamesGraphicsController::getPathForResourceFileName(kGameId, name);
}

std::shared_ptr<game::Sprite> ShipsGameLayer::sprite(const QString& name) const
{
    // A missing picture draws nothing but keeps the screen's structure whole.
    if (auto made = game::Sprite::spriteWithFile(imagePath(name)))
        return made;
    return std::make_shared<game::Sprite>();
}

std::shared_ptr<game::Node> ShipsGameLayer::batch(const QString& name) const
{
    // Without a texture a plain node takes the batch's place, so callers can add marks to it
    // without asking which one they got.
    if (auto made = game::SpriteBatchNode::batchNodeWithFile(imagePath(name)); made && made->texture())
        return made;
    return game::Node::node();
}

QStringList ShipsGameLayer::shipImages(bool vertical, bool sunk)
{
    // Callers index the list by size less one, so the order of sizes matters: an upright, unsunk
    // ship of three is entry 2, bottom_area_ship_3p.png.
    QStringList images;
    for (int size = 1; size <= 4; ++size) {
        if (sunk)
            images << (vertical ? QStringLiteral("ships_statek_%1_zatopiony_pion.png")
                                : QStringLiteral("ships_statek_%1_zatopiony.png"))
                          .arg(size);
        else
            images << (vertical ? QStringLiteral("bottom_area_ship_%1p.png") : QStringLiteral("bottom_area_ship_%1.png"))
                          .arg(size);
    }
    return images;
}

std::shared_ptr<ShipsGameLayer> ShipsGameLayer::initWithContextAppIDOppNameOppID(
    const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName, const QString& oppID)
{
    std::shared_ptr<ShipsGameLayer> layer(new ShipsGameLayer());
    layer->context_ = context;

    layer->shipsGameNetwork_ = std::make_shared<ShipsGameNetwork>();
    layer->appID_ = appID;
    layer->opponentId_ = oppID;
    layer->oppName_ = oppName;
    // The network gets the layer itself as delegate, which needs a shared_ptr that already exists;
    // a constructor could not supply it.
    layer->shipsGameNetwork_->initWithContextAndDelegateAppIDOppID(
        context, std::static_pointer_cast<GameNetworkDelegate>(layer), appID, oppID);

    gOwnPlayer = std::make_shared<ShipsGamePlayer>();
    gOppPlayer = std::make_shared<ShipsGamePlayer>();
    // The layer remembers which player it made, so its destructor can tell whether a newer layer
    // has replaced the globals.
    layer->ownPlayer_ = gOwnPlayer;
    gMiniMapPlayer.reset();
    if (context && context->profile())
        gOwnPlayer->setNick(context->profile()->name());
    gOppPlayer->setNick(oppName);

    layer->setIsTouchEnabled(true);
    layer->createShips();

    layer->bg_ = layer->sprite(kIntro);
    layer->bg_->setAnchorPoint(QPointF(0, 0));
    layer->bg_->setPosition(QPointF(0, 0));
    layer->addChild(layer->bg_);

    // Has to be known before the spinner is placed, and later positionY_ and the help screen are
    // derived from it.
    layer->screenHeight_ = screenHeightForWindowHeight(game::Director::sharedDirector().winSize().height());

    layer->animationSpinner_ = layer->sprite(QStringLiteral("spinner_ships_1.png"));
    layer->animationSpinner_->setPosition(
        QPointF(layer->boundingBox().width() * 0.5, layer->screenHeight_ / 2));
    QStringList frames;
    // Picture 1 is the sprite itself and the animation runs through 2 to 7: six frames of 0.1
    // seconds, a round of 0.6.
    for (int frame = 2; frame <= 7; ++frame)
        frames << imagePath(QStringLiteral("spinner_ships_%1.png").arg(frame));
    auto spin = game::Animation::animationWithFilesDelay(frames, 0.1);
    // If no frame could be loaded, the spinner stays a still picture rather than repeating an
    // empty animation.
    if (!spin.frames().empty())
        layer->animationSpinner_->runAction(game::RepeatForever::actionWithAction(
            game::Animate::actionWithAnimationRestoreOriginalFrame(std::move(spin), true)));
    layer->addChild(layer->animationSpinner_);
    // Starts the regular calls of update, which returns at once unless gameState_ is Setup or
    // ReadyToStart.
    layer->scheduleUpdate();
    return layer;
}

void ShipsGameLayer::createShips()
{
    // The order fixes the slots: spritePos_ indexes shipMyObjects_ and movableSprites_ alike, so
    // reordering one list alone would pair pictures with the wrong ships.
    static constexpr qint32 kTypes[10] = {10, 10, 10, 10, 20, 20, 20, 30, 30, 40};
    const auto fleet = [] {
        std::vector<ShipsGameObjects> ships;
        for (const qint32 type : kTypes) {
            ships.push_back(ShipsGameObjects::initWithType(type));
            ships.back().setIsVertical(false);
        }
        return ships;
    };
    // Filled only when empty, so a repeated call keeps the ships already placed.
    if (shipMyObjects_.empty())
        shipMyObjects_ = fleet();
    if (shipOppObjects_.empty())
        shipOppObjects_ = fleet();
}

void ShipsGameLayer::initMainElements()
{
    sShipsImages_ = shipImages(false, false);
    sShipsImagesP_ = shipImages(true, false);
    initBattleField();
    initBottomArea(true);
}

QSizeF ShipsGameLayer::cellSize() const
{
    // Before anything has set tempS_ the default QSizeF counts as empty too, and the cell is taken
    // as 31 by 31.
    const QSizeF size = tempS_ ? tempS_->contentSize() : QSizeF();
    return size.isEmpty() ? QSizeF(kDefaultCell, kDefaultCell) : size;
}

void ShipsGameLayer::initBattleField()
{
    // Adds a new background without removing the old one, which is why switchSea and dropShip
    // clear the children first.
    bg_ = sprite(kBackground);
    bg_->setAnchorPoint(QPointF(0, 0));
    bg_->setPosition(QPointF(0, 0));
    addChild(bg_);

    missedBatch_ = batch(kMissed);
    addChild(missedBatch_, kSetupBatchZ);
    occBatch_ = batch(kOccupied);
    addChild(occBatch_, kSetupBatchZ);

    tempS_ = sprite(kCellMeasure);
    // cellSize measures tempS_, so the new sprite has to be in place before this call.
    const QSizeF cell = cellSize();
    // Centres ten columns: a width of 320 with 31-point cells leaves 10 points, so the sea starts
    // at x = 5.
    positionX_ = int((boundingBox().width() - 10 * cell.width()) * 0.5);
    // The base line of the top sea row. With screenHeight_ 400 and 31-point cells this is 382,
    // while repaintMap arrives at 384, so the value depends on which of the two ran last.
    positionY_ = int((screenHeight_ - 2) - cell.height() * 0.5);
}

QPointF ShipsGameLayer::cellPosition(int column, int row) const
{
    // Row 0 is at the top, so y falls as the row grows. Marks step by kCellPitch, whereas
    // repaintMap places ships by the measured cell size.
    return QPointF(positionX_ + kCellPitch * column, positionY_ - kCellPitch * row);
}

void ShipsGameLayer::repaintMap(bool own)
{
    // The aim put straight on the screen at the battle's start shares the board's tag.
    while (getChildByTag(kBoardTag))
        removeChildByTagCleanup(kBoardTag);
    // The touch handling reads viewMyMap_ to tell which sea is on show, so it has to change
    // together with the board.
    viewMyMap_ = own;
    lastViewMyMap_ = own;

    // A fully transparent layer that only gathers the ships, marks and aim, so that removing one
    // tagged child takes the whole sea away.
    auto board = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, boundingBox().width(),
                                                             boundingBox().height());
    addChild(board, kBoardZ, kBoardTag);

    // Both global players must exist here, which holds once the factory has run and until the
    // destructor clears them.
    const ShipsGamePlayer& player = own ? *gOwnPlayer : *gOppPlayer;
    const std::vector<ShipsGameObjects>& fleet = own ? shipMyObjects_ : shipOppObjects_;

    missedBatch_ = batch(kMissed);
    auto hitBatch = batch(kHit);
    auto markerBatch = batch(kMarked);
    tempS_ = sprite(kCellMeasure);
    const QSizeF cell = cellSize();
    positionX_ = int((boundingBox().width() - 10 * cell.width()) * 0.5);
    positionY_ = int(screenHeight_ - cell.height() * 0.5);
    sShipsImages_ = shipImages(false, false);
    sShipsImagesP_ = shipImages(true, false);
    sShipsImagesSink_ = shipImages(false, true);
    sShipsImagesSinkP_ = shipImages(true, true);

    for (const ShipsGameObjects& ship : fleet) {
        const int size = ship.placedSize();
        // A ship without a place has size 0; skipping it also keeps images.at(size - 1) off index
        // -1.
        if (size == 0)
            continue;
        const QStringList& images = ship.isVertical() ? (ship.isSink() ? sShipsImagesSinkP_ : sShipsImagesP_)
                                                      : (ship.isSink() ? sShipsImagesSink_ : sShipsImages_);
        auto picture = sprite(images.at(size - 1));
        picture->setAnchorPoint(QPointF(0, 0));
        // The picture hangs on its lower left corner, so an upright ship needs its lowest row.
        // With beginY 3 and three cells that is row 5, and from positionY_ 384 it lands at 384 - 5
        // * 31 = 229.
        const int lowestRow = ship.isVertical() ? ship.beginY() + size - 1 : ship.beginY();
        picture->setPosition(QPointF(positionX_ + ship.beginX() * cell.width(), positionY_ - lowestRow * cell.height()));
        board->addChild(picture);
    }

    // Added after the ships, so that at equal depth the marks are drawn over them.
    board->addChild(missedBatch_);
    board->addChild(hitBatch);
    board->addChild(markerBatch);

    const auto mark = [&](const std::shared_ptr<game::Node>& into, const QString& image, int column, int row,
                          std::uint8_t opacity) {
        auto sprite = this->sprite(image);
        sprite->setAnchorPoint(QPointF(0, 0));
        sprite->setPosition(cellPosition(column, row));
        sprite->setOpacity(opacity);
        into->addChild(sprite);
    };
    const ShipsGamePlayer::Sea& sea = player.getMyMap();
    for (int c = 0; c < ShipsGamePlayer::kSea; ++c)
        for (int r = 0; r < ShipsGamePlayer::kSea; ++r) {
            const QString& value = sea[std::size_t(c)][std::size_t(r)];
            // "2" draws a miss, "3" a marker and "4" a hit. The zone values "50" and "-50" show
            // only during Setup, and other values, such as "0", draw nothing.
            if (value == QLatin1String("2"))
                mark(missedBatch_, kMissed, c, r, kMissOpacity);
            else if (value == QLatin1String("3"))
                mark(markerBatch, kMarked, c, r, 255);
            else if (value == QLatin1String("4"))
                mark(hitBatch, kHit, c, r, 255);
            else if (value == QLatin1String("50") && gameState_ == Setup)
                mark(missedBatch_, kMissed, c, r, kMissOpacity);
            else if (value == QLatin1String("-50") && gameState_ == Setup && occBatch_)
                mark(occBatch_, kOccupied, c, r, kCollisionOpacity);
        }

    // Shown on the own sea only, and only when the last move was not the own player's; a
    // lastMoveX_ of -1 means there is no move to show.
    if (lastMoveX_ != -1 && own && !gOwnPlayer->myLastMove()) {
        auto last = sprite(kLastMove);
        // This sprite is not given a corner anchor as the marks are, so half a field is added to
        // centre it on the cell.
        const QSizeF field = sprite(kMissed)->contentSize();
        last->setPosition(QPointF(positionX_ + kCellPitch * lastMoveX_ + field.width() / 2,
                                  positionY_ - kCellPitch * lastMoveY_ + field.height() / 2));
        board->addChild(last);
    }

    // The own sea gets no aim, yet aimSprite_ may still hold the one made for the opponent's sea.
    // That is why touchBeganWithEvent drops the selection while the own sea is on show.
    if (own) {
        if (aimSprite_ && aimSprite_->parent() == board.get())
            board->removeChildAndCleanup(aimSprite_.get());
        return;
    }
    aimSprite_ = sprite(isBojaOn_ ? kAimBoja : kAim);
    aimSprite_->setAnchorPoint(QPointF(0, 0));
    const QSizeF aim = aimSprite_->contentSize();
    // With no cell stored the aim starts at column 4, row 5. Otherwise it returns to the stored
    // cell, and as aimY counts from the bottom, an aimY of 5 means row 9 - 5 = 4.
    if (gOwnPlayer->aimX() == -1 && gOwnPlayer->aimY() == -1)
        aimSprite_->setPosition(QPointF(positionX_ + 4 * cell.width() + (cell.width() - aim.width()) * 0.5,
                                        positionY_ - 5 * cell.height() + (cell.height() - aim.height()) * 0.5));
    else
        aimSprite_->setPosition(
            QPointF(positionX_ + cell.width() * gOwnPlayer->aimX() + (cell.width() - aim.width()) * 0.5 + 1,
                    positionY_ - cell.height() * (9 - gOwnPlayer->aimY()) + (cell.height() - aim.height()) * 0.5 - 3));
    // Depth 1 lifts the aim over the ships and batches, which were added at the default depth.
    board->addChild(aimSprite_, 1, kAimTag);
}

void ShipsGameLayer::selectSpriteForTouch(const QPointF& point)
{
    std::shared_ptr<game::Sprite> taken;
    if (!isCollision_) {
        // The first sprite under the finger wins, and its index becomes spritePos_, through which
        // the matching entry of shipMyObjects_ is found.
        for (std::size_t i = 0; i < movableSprites_.size(); ++i)
            if (movableSprites_[i]->boundingBox().contains(point)) {
                taken = movableSprites_[i];
                spritePos_ = int(i);
                break;
            }
        // A touch that hits no ship leaves selSprite_ and spritePos_ as they were, so the last
        // ship picked can still be dragged or turned.
        if (taken && taken != selSprite_) {
            selSprite_ = taken;
            // Each ship is listed once; dropShip and update go through this list to look for
            // collisions.
            if (std::find(movedSprites_.begin(), movedSprites_.end(), taken) == movedSprites_.end())
                movedSprites_.push_back(taken);
        }
    } else if (spriteCanBeMoved_ && spriteCanBeMoved_->boundingBox().contains(point)) {
        // During a collision only the ship that caused it can be taken. spritePos_ needs no
        // change, as it still points to that ship.
        selSprite_ = spriteCanBeMoved_;
    }
    // In battle the aim is taken wherever the finger lands, so it can be dragged without being
    // covered.
    if (gameState_ == Battle && aimSprite_)
        selSprite_ = aimSprite_;
    // The depth may be changed only for a direct child of this layer, hence the look at the
    // parent.
    if (selSprite_ && gameState_ == Setup && selSprite_->parent() == this)
        reorderChild(selSprite_.get(), kSelectedShipZ);
}

void ShipsGameLayer::buttonHelp(game::MenuItemImage*)
{
    showHelpScreen();
}

void ShipsGameLayer::showHelpScreen()
{
    // One method opens and closes the help, with helpScreen_ telling which is due.
    if (helpScreen_) {
        if (infoLayer_)
            infoLayer_->removeFromParentAndCleanup(true);
        infoLayer_.reset();
        helpScreen_ = false;
        // The earlier state is not remembered: closing leads to Battle, whatever state the help
        // was opened from.
        gameState_ = Battle;
        return;
    }
    const qreal width = boundingBox().width();
    infoLayer_ = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, width, screenHeight_ * 1.5);
    // The layer starts fully transparent and dims the game behind it to an opacity of 125 within
    // 0.6 seconds.
    infoLayer_->runAction(game::FadeTo::actionWithDurationOpacity(0.6, 125));
    auto picture = sprite(kHelpPicture);
    picture->setPosition(QPointF(width / 2, screenHeight_ / 2));
    infoLayer_->addChild(picture);
    addChild(infoLayer_, kHelpZ);
    helpScreen_ = true;
    // touchBeganWithEvent looks for Help before anything else, so the next tap on the screen comes
    // back here and closes it.
    gameState_ = Help;
}
