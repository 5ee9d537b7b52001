/*
 * Draws the strip under the board. During the setup it shows the piles of unplaced ships with
 * their counts, and the start panel once the fleet is laid; afterwards it shows the mini map, the
 * turn panel with names and ship counts, and the help and boja buttons. initBottomArea picks
 * between the two by gameState_, which updateBottomAreaIntro itself moves between Setup and
 * ReadyToStart. The in-game parts hang under fixed tags, so a redraw removes the earlier ones by
 * tag before adding its own. The help item has to exist before the boja item, which is placed
 * above it.
 */
#include "games/ships/ShipsGameLayer.h"

#include "platform/game/ColorLayer.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/game/TextureCache.h"

#include <algorithm>

namespace {

constexpr int kMiniMapZ = 5;
constexpr int kMenuZ = 6;
constexpr std::uint8_t kMiniMapMissOpacity = 60;

// The place of one ship size in the pool: the corner its pictures stand on, and the spot and
// alignment of its count.
struct StockClass {
    QPointF picture;
    QPointF label; // the centre, before the label's width is taken off x
    ui::TextAlignment alignment;
};

// By size - 1.
const StockClass kStock[4] = {
    {{200, 17}, {205, 22}, ui::TextAlignment::Left},
    {{65, 50}, {70, 55}, ui::TextAlignment::Left},
    {{150, 50}, {155, 55}, ui::TextAlignment::Center},
    {{62, 17}, {70, 22}, ui::TextAlignment::Left},
};

const QString kBottomAreaIntro = QStringLiteral("bottom_area_intro.png");
const QString kStartPanel = QStringLiteral("start_game_panel.png");
const QString kWater = QStringLiteral("minimap_panel_water.png");
const QString kPanel = QStringLiteral("minimap_panel.png");
const QString kMiniMiss = QStringLiteral("minimap_miss.png");
const QString kMiniHit = QStringLiteral("minimap_hit.png");
const QString kMiniSink = QStringLiteral("minimap_sink.png");
const QString kMiniLastMove = QStringLiteral("ostatniruch_minimapa.png");
const QString kMyTurn = QStringLiteral("my_turn_panel.png");
const QString kOppTurn = QStringLiteral("opp_turn_panel.png");
const QString kHelp = QStringLiteral("help.png");
const QString kBojaOn = QStringLiteral("boja_on.png");
const QString kBojaOff = QStringLiteral("boja_off.png");
const QString kAreaAim = QStringLiteral("aim.png");
const QString kAreaAimBoja = QStringLiteral("aim_boja.png");

// The size slot ranges of the fleet: the first slot and the count of each size.
int firstSlotOfSize(int size)
{
    // These starts must agree with ShipsBoard::sizeForSlot, since the sprites' tags are its slots.
    // The size must be 1 to 4, as it indexes the array directly.
    static constexpr int kFirst[4] = {0, 4, 7, 9};
    return kFirst[size - 1];
}

int slotsOfSize(int size)
{
    // The fleet has four ships of size 1, three of size 2, two of size 3 and one of size 4.
    return 5 - size;
}

} // namespace

void ShipsGameLayer::initBottomArea(bool swapMiniMap)
{
    // Only Setup itself shows the pool; every other state, ReadyToStart included, gets the in-game
    // strip.
    if (gameState_ == Setup)
        initBottomAreaIntro();
    else
        initBottomAreaInGameOnlyBojaShouldChangeMapView(
            ownPlayer() && !ownPlayer()->isMyTurn() && !viewMyMap_, false, swapMiniMap);
}

game::Label* ShipsGameLayer::countLabel(int size) const
{
    // The pointer does not own the label, and a redraw of the pool replaces it, so fetch it anew
    // each time. It is null for a size outside 1 to 4, and after updateBottomAreaIntro has found
    // the whole fleet laid.
    return size >= 1 && size <= 4 ? lShip_[size - 1].get() : nullptr;
}

void ShipsGameLayer::addStockClass(int size, bool withPicture)
{
    const StockClass& stock = kStock[size - 1];
    QString count = shipsBoard_.getShipsCountLeft(QString::number(size));
    // A used-up size shows no number rather than a zero.
    if (count == QLatin1String("0"))
        count.clear();
    auto label = game::Label::labelWithStringDimensionsAlignmentFontNameFontSize(count, QSizeF(15, 50), stock.alignment,
                                                                                  fontForTexts_, 24);
    label->setPosition(QPointF(stock.label.x() - label->contentSize().width(), stock.label.y()));
    addChild(label);
    lShip_[size - 1] = label;
    if (!withPicture)
        return;
    const int first = firstSlotOfSize(size);
    // Each ship gets its own sprite, all on the same spot, with its slot as the tag. Size 2 makes
    // tags 4, 5 and 6, so a sprite that is picked up leads straight back to its entry in
    // shipsBoard_.
    for (int slot = first; slot < first + slotsOfSize(size); ++slot) {
        auto picture = sprite(sShipsImages_.value(size - 1));
        picture->setAnchorPoint(QPointF(0, 0));
        picture->setPosition(stock.picture);
        addChild(picture, 1, slot);
        movableSprites_.push_back(picture);
    }
}

void ShipsGameLayer::initBottomAreaIntro()
{
    // The pool is filled before the counts are read from it below, so every call starts the
    // placing over with all ten ships.
    shipsBoard_ = ShipsBoard::initWithShips();
    sBottomAreaIntro_ = sprite(kBottomAreaIntro);
    sBottomAreaIntro_->setAnchorPoint(QPointF(0, 0));
    sBottomAreaIntro_->setPosition(QPointF(20, 0));
    addChild(sBottomAreaIntro_);
    // Both lists are emptied before addStockClass fills the movable one, or sprites of an earlier
    // setup would remain among the new ones.
    movableSprites_.clear();
    movedSprites_.clear();
    for (int size = 1; size <= 4; ++size)
        addStockClass(size, true);
    // The piles keep fleet order: the sprite on top of a pile is the last of its class.
    std::sort(movableSprites_.begin(), movableSprites_.end(),
              [](const auto& a, const auto& b) { return a->tag() < b->tag(); });
}

void ShipsGameLayer::updateBottomAreaIntro()
{
    // Nothing below takes earlier children off the layer, so the old strip must be gone before
    // this runs or it would stay under the new one.
    sBottomAreaIntro_ = sprite(kBottomAreaIntro);
    sBottomAreaIntro_->setAnchorPoint(QPointF(0, 0));
    sBottomAreaIntro_->setPosition(QPointF(20, 0));
    addChild(sBottomAreaIntro_);
    // Dropped first because the ready branch makes no labels, and countLabel must not then hand
    // out old ones.
    for (auto& label : lShip_)
        label.reset();
    sStartGamePanel_.reset();
    // An empty pool is not enough: while ships collide the state stays Setup and the start panel
    // is held back.
    if (shipsBoard_.areAllShipsReady() && !isCollision_) {
        gameState_ = ReadyToStart;
        sStartGamePanel_ = sprite(kStartPanel);
        sStartGamePanel_->setAnchorPoint(QPointF(0, 0));
        sStartGamePanel_->setPosition(QPointF(35, 15));
        addChild(sStartGamePanel_);
    } else {
        gameState_ = Setup;
        for (int size = 1; size <= 4; ++size) {
            const StockClass& stock = kStock[size - 1];
            QString count = shipsBoard_.getShipsCountLeft(QString::number(size));
            const bool left = count != QLatin1String("0");
            if (!left)
                count.clear();
            auto label = game::Label::labelWithStringDimensionsAlignmentFontNameFontSize(
                count, QSizeF(15, 50), stock.alignment, fontForTexts_, 24);
            label->setPosition(QPointF(stock.label.x() - label->contentSize().width(), stock.label.y()));
            addChild(label);
            lShip_[size - 1] = label;
            if (left) {
                // One picture stands for the whole pile, without a slot tag and without joining
                // movableSprites_, unlike the sprites made by addStockClass.
                auto picture = sprite(sShipsImages_.value(size - 1));
                picture->setAnchorPoint(QPointF(0, 0));
                picture->setPosition(stock.picture);
                addChild(picture, 1);
            }
        }
    }
    // Ships that lost their parent when the layer was cleared return with their slot tag. Those
    // still attached are skipped, as a node must not be added twice.
    for (const auto& ship : movableSprites_)
        if (!ship->parent())
            addChild(ship, 1, ship->tag());
}

QPointF ShipsGameLayer::miniMapCell(int column, int row) const
{
    // The water starts 5 above the layer's bottom, so its upper edge is 5 plus its height. Without
    // the water sprite the height counts as 0.
    const qreal top = 5 + (sMiniMapPanelWater_ ? sMiniMapPanelWater_->contentSize().height() : 0);
    // Rows run downwards while y runs upwards, and a cell is placed by its lower corner, hence row
    // + 1. With water 100 high, row 0 lies at 105.5 less one pitch, and column 0 starts at 5.5.
    return QPointF(kMiniMapPitch * column + 5.5, top + 0.5 - kMiniMapPitch * (row + 1));
}

void ShipsGameLayer::initBottomAreaInGameOnlyBojaShouldChangeMapView(bool, bool, bool swapMiniMap)
{
    // Map and panel are rebuilt whole on each call. The menu is left standing here and is replaced
    // only in the swap branch at the end.
    removeChildByTagCleanup(kMiniMapTag);
    removeChildByTagCleanup(kPanelTag);
    const qreal width = boundingBox().width();

    auto miniMap = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, width, screenHeight_);
    // Made before any cell is drawn, because miniMapCell measures from its height.
    sMiniMapPanelWater_ = sprite(kWater);
    sMiniMapPanelWater_->setAnchorPoint(QPointF(0, 0));
    sMiniMapPanelWater_->setPosition(QPointF(5, 5));
    miniMap->addChild(sMiniMapPanelWater_);

    // The shown player, the flag and the fleet pointer change together; otherwise one player's
    // shots would be drawn over the other's ships. From false, the first swap shows the own sea
    // and the next one the opponent's.
    if (swapMiniMap) {
        if (myShipsMap_) {
            setMiniMapPlayer(oppPlayer());
            myShipsMap_ = false;
            tempShipObj_ = &shipOppObjects_;
        } else {
            setMiniMapPlayer(ownPlayer());
            myShipsMap_ = true;
            tempShipObj_ = &shipMyObjects_;
        }
    }

    // One batch per picture. The sink batch is added last so that its marks lie over the ship
    // cells and the hits.
    auto missBatch = batch(kMiniMiss);
    auto hitBatch = batch(kMiniHit);
    auto sinkBatch = batch(kMiniSink);
    miniMap->addChild(missBatch);
    miniMap->addChild(hitBatch);
    miniMap->addChild(sinkBatch);
    const auto cell = [&](const std::shared_ptr<game::Node>& into, const QString& image, int column, int row,
                          std::uint8_t opacity) {
        // The local variable has the same name as the method, so the call needs this->.
        auto sprite = this->sprite(image);
        sprite->setAnchorPoint(QPointF(0, 0));
        sprite->setPosition(miniMapCell(column, row));
        sprite->setOpacity(opacity);
        into->addChild(sprite);
    };

    if (const auto shown = miniMapPlayer()) {
        const ShipsGamePlayer::Sea& sea = shown->getMyMap();
        // The sea is indexed column first. Only "2" and "4" leave a mark: "2" the sink picture
        // made faint, "4" the hit picture at full strength. Cells with another text stay bare
        // water.
        for (int c = 0; c < ShipsGamePlayer::kSea; ++c)
            for (int r = 0; r < ShipsGamePlayer::kSea; ++r) {
                const QString& value = sea[std::size_t(c)][std::size_t(r)];
                if (value == QLatin1String("2"))
                    cell(sinkBatch, kMiniSink, c, r, kMiniMapMissOpacity);
                else if (value == QLatin1String("4"))
                    cell(hitBatch, kMiniHit, c, r, 255);
            }
    }
    // Ship cells use the miss picture at full strength. A vertical ship of three beginning at (3,
    // 5) covers (3, 5), (3, 6) and (3, 7); a horizontal one covers (3, 5), (4, 5) and (5, 5).
    if (tempShipObj_) {
        for (const ShipsGameObjects& ship : *tempShipObj_)
            for (int k = 0; k < ship.placedSize(); ++k)
                cell(missBatch, kMiniMiss, ship.isVertical() ? ship.beginX() : ship.beginX() + k,
                     ship.isVertical() ? ship.beginY() + k : ship.beginY(), 255);
        // Sunk ships are drawn a second time, now in the sink batch, which covers the marks
        // already put on their cells.
        for (const ShipsGameObjects& ship : *tempShipObj_)
            if (ship.isSink())
                for (int k = 0; k < ship.placedSize(); ++k)
                    cell(sinkBatch, kMiniSink, ship.isVertical() ? ship.beginX() : ship.beginX() + k,
                         ship.isVertical() ? ship.beginY() + k : ship.beginY(), 255);
    }

    const bool ownMovedLast = ownPlayer() && ownPlayer()->myLastMove();
    // The mark belongs on the sea that was shot at: the opponent's after the own move, the own one
    // after the opponent's. On the other sea it is left out, and a column of -1 means there is no
    // shot to mark yet.
    if (lastMoveX_ != -1 && ((ownMovedLast && !myShipsMap_) || (!ownMovedLast && myShipsMap_))) {
        auto last = sprite(kMiniLastMove);
        // This sprite is made only to be measured. The mark is placed by its centre, unlike the
        // cells, so half a cell picture is added to the corner that miniMapCell would give.
        const QSizeF mini = sprite(kMiniSink)->contentSize();
        const qreal top = 5 + sMiniMapPanelWater_->contentSize().height();
        last->setPosition(QPointF(kMiniMapPitch * lastMoveX_ + 5.5 + mini.width() / 2,
                                  top + 0.5 + mini.height() / 2 - kMiniMapPitch * (lastMoveY_ + 1)));
        miniMap->addChild(last);
    }
    addChild(miniMap, kMiniMapZ, kMiniMapTag);

    auto panel = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, width, screenHeight_);
    sMiniMapPanel_ = sprite(kPanel);
    sMiniMapPanel_->setAnchorPoint(QPointF(0, 0));
    sMiniMapPanel_->setPosition(QPointF(0, 0));
    panel->addChild(sMiniMapPanel_);
    // The picture depends on the turn, so setTurn has to run before this redraw. Without an own
    // player the opponent's panel is shown.
    sTurnInfoPanel_ = sprite(ownPlayer() && ownPlayer()->isMyTurn() ? kMyTurn : kOppTurn);
    sTurnInfoPanel_->setAnchorPoint(QPointF(0, 0));
    const QRectF mp = sMiniMapPanel_->boundingBox();
    sTurnInfoPanel_->setPosition(QPointF(mp.x() + mp.width() * 0.5 - 32, mp.height() * 0.5 - 3));
    panel->addChild(sTurnInfoPanel_);

    const QRectF tp = sTurnInfoPanel_->boundingBox();
    // The four texts share height, font and parent. Names get a width of 90 and are cut at the end
    // when longer; counts get 30.
    const auto label = [&](const QString& text, qreal labelWidth, ui::LineBreakMode mode, QPointF at) {
        auto made = game::Label::labelWithStringDimensionsAlignmentLineBreakModeFontNameFontSize(
            text, QSizeF(labelWidth, 30), ui::TextAlignment::Center, mode, fontForTexts_, 14);
        made->setAnchorPoint(QPointF(0, 0));
        made->setPosition(at);
        panel->addChild(made);
        return made;
    };
    const auto own = ownPlayer();
    const auto opp = oppPlayer();
    // The own line stands at 21 and the opponent's at 1. A missing player gives an empty name and
    // a count of 0.
    myUserText_ = label(own ? own->nick() : QString(), 90, ui::LineBreakMode::TailTruncation, QPointF(tp.x() + 10, 21));
    myUserCount_ = label(QString::number(own ? own->shipsLeft() : 0), 30, ui::LineBreakMode::WordWrap,
                         QPointF(tp.x() + tp.width() - 38, 21));
    oppUserText_ = label(opp ? opp->nick() : QString(), 90, ui::LineBreakMode::TailTruncation, QPointF(tp.x() + 10, 1));
    oppUserCount_ = label(QString::number(opp ? opp->shipsLeft() : 0), 30, ui::LineBreakMode::WordWrap,
                          QPointF(tp.x() + tp.width() - 38, 1));
    addChild(panel, kMiniMapZ, kPanelTag);

    // The layer holds the items, so a strong pointer to the layer in a handler would make a cycle
    // and keep both alive. The handler locks the weak one and does nothing once the layer is gone.
    const std::weak_ptr<const void> target = std::static_pointer_cast<const void>(shared_from_this());
    const std::weak_ptr<ShipsGameLayer> self = std::static_pointer_cast<ShipsGameLayer>(shared_from_this());
    const QString help = imagePath(kHelp);
    helpItem_ = game::MenuItemImage::itemFromNormalImageSelectedImageDisabledImageTargetSelector(
        help, help, help, target, [self](game::MenuItemImage* sender) {
            if (const auto layer = self.lock())
                layer->buttonHelp(sender);
        });
    helpItem_->setAnchorPoint(QPointF(0, 0));
    helpItem_->setPosition(QPointF(width - helpItem_->contentSize().width() - 5, 0));

    if (swapMiniMap) {
        // Made here rather than earlier because it takes its place from the help item's box.
        bojaItem_ = makeBojaItem();
        removeChildByTagCleanup(kMenuTag);
        bottomAreaMenu_ = game::Menu::menuWithItems({bojaItem_, helpItem_});
        // A menu at the origin lets the items' positions count as positions in the layer.
        bottomAreaMenu_->setPosition(QPointF(0, 0));
        addChild(bottomAreaMenu_, kMenuZ, kMenuTag);
    }
}

std::shared_ptr<game::MenuItemImage> ShipsGameLayer::makeBojaItem() const
{
    const QString on = imagePath(kBojaOn);
    const QString off = imagePath(kBojaOff);
    // In a const method shared_from_this gives a pointer to const, but the press handler changes
    // the layer, so the const is cast away for the weak pointers.
    const std::weak_ptr<const void> target = std::static_pointer_cast<const void>(
        std::const_pointer_cast<game::Node>(shared_from_this()));
    const std::weak_ptr<ShipsGameLayer> self = std::static_pointer_cast<ShipsGameLayer>(
        std::const_pointer_cast<game::Node>(shared_from_this()));
    auto item = game::MenuItemImage::itemFromNormalImageSelectedImageDisabledImageTargetSelector(
        isBojaOn_ ? on : off, off, isBojaOn_ ? on : off, target, [self](game::MenuItemImage* sender) {
            if (const auto layer = self.lock())
                layer->buttonChangeBoja(sender);
        });
    item->setAnchorPoint(QPointF(0, 0));
    // With a help item 40 high at y 0 the button lands at y 45. Without one the empty box puts it
    // at (0, 5).
    const QRectF help = helpItem_ ? helpItem_->boundingBox() : QRectF();
    item->setPosition(QPointF(help.x(), help.y() + help.height() + 5));
    return item;
}

void ShipsGameLayer::buttonChangeBoja(game::MenuItemImage*)
{
    // The flag turns over even when there is no menu, so the aim below still follows it.
    isBojaOn_ = !isBojaOn_;
    if (auto* menu = getChildByTag(kMenuTag)) {
        // Only an item that hangs in this very menu is taken out. The replacement then goes to the
        // same place with the picture of the new state.
        if (bojaItem_ && bojaItem_->parent() == menu)
            menu->removeChildAndCleanup(bojaItem_.get());
        const QString image = imagePath(isBojaOn_ ? kBojaOn : kBojaOff);
        const std::weak_ptr<const void> target = std::static_pointer_cast<const void>(shared_from_this());
        const std::weak_ptr<ShipsGameLayer> self = std::static_pointer_cast<ShipsGameLayer>(shared_from_this());
        bojaItem_ = game::MenuItemImage::itemFromNormalImageSelectedImageDisabledImageTargetSelector(
            image, image, image, target, [self](game::MenuItemImage* sender) {
                if (const auto layer = self.lock())
                    layer->buttonChangeBoja(sender);
            });
        bojaItem_->setAnchorPoint(QPointF(0, 0));
        const QRectF help = helpItem_ ? helpItem_->boundingBox() : QRectF();
        bojaItem_->setPosition(QPointF(help.x(), help.y() + help.height() + 5));
        menu->addChild(bojaItem_);
    }
    updateAimImage();
}

void ShipsGameLayer::updateAimImage()
{
    // The aim is looked up below the board node. Without a board or an aim there is nothing to
    // change, and the flag alone carries the choice to the next aim made.
    auto* board = getChildByTag(kBoardTag);
    auto* aim = board ? dynamic_cast<game::Sprite*>(board->getChildByTag(kAimTag)) : nullptr;
    if (!aim)
        return;
    // Only the texture is exchanged, so the aim keeps its position. If the picture cannot be
    // loaded, the old one stays.
    if (auto texture = game::TextureCache::sharedTextureCache().addImage(imagePath(isBojaOn_ ? kAreaAimBoja : kAreaAim)))
        aim->setTexture(std::move(texture));
}

game::Label* ShipsGameLayer::userLabel(bool own, bool count) const
{
    // These pointers do not own the labels, and each in-game redraw makes new ones, so callers
    // must not keep them.
    if (own)
        return count ? myUserCount_.get() : myUserText_.get();
    return count ? oppUserCount_.get() : oppUserText_.get();
}
