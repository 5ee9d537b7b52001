/*
 * Sets up the poker table screen, ties its life to the shared game state and provides the touch,
 * help and image helpers for drawing. Making a screen puts fresh players and a fresh table in
 * PokerGameModule, and the full set-up adds a new link, to which the screen keeps only a weak
 * reference. That reference decides the ending: quitting and destruction act on the module only
 * while it still holds this screen's link, so an old screen freed late cannot end its successor's
 * game.
 */
#include "games/poker/PokerGameLayer.h"

#include "accounts/QXContextMutable.h"
#include "games/core/GameManager.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/poker/CCSliderControl.h"
#include "games/poker/PokerGameModule.h"
#include "games/poker/PokerGameNetwork.h"
#include "games/poker/PokerPlayer.h"
#include "games/poker/PokerTable.h"
#include "platform/game/Animate.h"
#include "platform/game/Animation.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Director.h"
#include "platform/game/FadeTo.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/RepeatForever.h"
#include "platform/game/Sprite.h"

namespace {

// Seconds for one round of the spinner, shared equally by its frames: 0.6 / 7 shows each picture
// for about 0.086 s.
constexpr double kSpinnerRound = 0.6;
constexpr int kSpinnerFrames = 7;
// The help picture covers the whole table: above every group of it (the background lies at 1,
// the next-round button at 10).
constexpr int kHelpZ = 11;

} // namespace

PokerGameLayer::PokerGameLayer() = default;

std::shared_ptr<PokerGameLayer> PokerGameLayer::makeWithoutLink(const QString& oppName)
{
    auto layer = std::make_shared<PokerGameLayer>();
    PokerGameModule& module = PokerGameModule::shared();
    module.firstDeal = true;
    module.pokerTable = PokerTable::init();
    module.myPlayer = PokerPlayer::init();
    module.oppPlayer = PokerPlayer::init();
    // From here an earlier screen no longer owns the module, so its destructor leaves the new
    // players and table alone.
    module.pokerNetwork.reset();
    module.gameState = 0;
    layer->opponentName_ = oppName;
    // Whole units left after taking 80 off the layer's height, used to centre pictures: a height
    // of 480 gives 400.
    layer->screenHeight = int(layer->contentSize().height()) - 80;
    return layer;
}

std::shared_ptr<PokerGameLayer> PokerGameLayer::initWithContextAppIDOppNameOppID(
    const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName,
    const QString& oppID)
{
    auto layer = makeWithoutLink(oppName);
    PokerGameModule& module = PokerGameModule::shared();
    layer->opponentId_ = oppID;
    layer->context = context;
    layer->appID_ = appID;
    layer->helpScreen = false;
    layer->canSendLg = false;
    layer->clickedSendInv = false;

    auto network = std::make_shared<PokerGameNetwork>();
    module.pokerNetwork = network;
    layer->ownNetwork_ = network;
    // The link starts only after the module and ownNetwork_ both hold it, so ownership checks
    // already work when its first replies arrive.
    network->initWithContextAndDelegateAppIDOppID(context, layer->networkDelegate(), appID, oppID);

    module.gameState = 0;
    layer->setIsTouchEnabled(true);
    layer->shouldAnimateCards = false;

    // The waiting picture with its spinner, until the first turn clears the screen.
    auto intro = spriteFrom(QStringLiteral("intro_poker.png"));
    // Anchored at its corner rather than its centre, the picture starts exactly at the layer's
    // origin.
    intro->setAnchorPoint(QPointF(0, 0));
    intro->setPosition(QPointF(0, 0));
    layer->addChild(intro);
    auto spinner = spriteFrom(QStringLiteral("spinner_poker_1.png"));
    spinner->setPosition(QPointF(layer->contentSize().width() / 2, 15 + layer->screenHeight / 2.0));
    layer->addChild(spinner);
    QStringList frames;
    // The sprite itself shows picture 1; the animation runs through pictures 2 to 8, seven in all.
    for (int frame = 2; frame <= kSpinnerFrames + 1; ++frame)
        frames << imagePath(QStringLiteral("spinner_poker_%1.png").arg(frame));
    const game::Animation animation = game::Animation::animationWithFilesDelay(frames, kSpinnerRound / kSpinnerFrames);
    // Without any loaded frame the spinner just stands still, as there is nothing to repeat.
    if (!animation.frames().empty())
        spinner->runAction(game::RepeatForever::actionWithAction(
            game::Animate::actionWithAnimationRestoreOriginalFrame(animation, true)));
    return layer;
}

PokerGameLayer::~PokerGameLayer()
{
    PokerGameModule& module = PokerGameModule::shared();
    if (ownsNetwork()) {
        // Moving the link out empties the module's pointer before disconnecting, so code reached
        // from the disconnect finds no current link. The local pointer keeps the link alive until
        // the players and table are released.
        const auto network = std::move(module.pokerNetwork);
        network->disconnectFromGame();
        module.myPlayer.reset();
        module.oppPlayer.reset();
        module.pokerTable.reset();
    }
}

// ---- Ending -------------------------------------------------------------------------------------

void PokerGameLayer::quitGame()
{
    // A scene being replaced quits after the next poker screen has made its link: only this
    // screen's own link is ended.
    if (ownsNetwork())
        PokerGameModule::shared().pokerNetwork->disconnectFromGame();
}

bool PokerGameLayer::ownsNetwork() const
{
    const auto& network = PokerGameModule::shared().pokerNetwork;
    // A null link counts as not owned. Without the first test, a screen made without a link would
    // match an empty module, since its weak reference also locks to null.
    return network && network == ownNetwork_.lock();
}

void PokerGameLayer::makeDraw()
{
    // Sends nothing when the module has no link, as on a screen made by makeWithoutLink.
    if (const auto& network = PokerGameModule::shared().pokerNetwork)
        network->makeMoveWithActionWithData(QStringLiteral("DRAW"), QStringLiteral("INIT"), QString());
}

void PokerGameLayer::makeSurrend()
{
    if (const auto& network = PokerGameModule::shared().pokerNetwork)
        network->makeSurrender();
}

void PokerGameLayer::goBackToIM()
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

// ---- Touches and help ---------------------------------------------------------------------------

void PokerGameLayer::registerWithTouchDispatcher()
{
    // Priority 0, with claimed touches swallowed; touchBeganWithEvent claims every touch it is
    // offered.
    game::Director::sharedDirector().touchDispatcher().addTargetedDelegate(targetedDelegate(), 0, true);
}

bool PokerGameLayer::touchBeganWithEvent(ui::Touch* touch, ui::Event*)
{
    const QPointF point = convertTouchToNodeSpace(touch);
    const QSizeF size = contentSize();
    // The helpScreen test matters because showHelpScreen is a toggle: without it, a tap on the
    // bare table would open the help instead of only closing it.
    if (point.x() >= 0 && point.x() <= size.width() && point.y() >= 0 && point.y() <= size.height() && helpScreen)
        showHelpScreen();
    return true;
}

void PokerGameLayer::touchEndedWithEvent(ui::Touch*, ui::Event*) {}

// Opens the help when it is closed and closes it when it is open; helpScreen records which, and
// infoLayer keeps the layer so that the second call can remove it.
void PokerGameLayer::showHelpScreen()
{
    if (!helpScreen) {
        const QSizeF size = contentSize();
        // Starts fully transparent and fades to solid black in 0.6 s, hiding the table behind the
        // picture.
        infoLayer = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, size.width(), size.height());
        infoLayer->setPosition(QPointF(0, 0));
        infoLayer->runAction(game::FadeTo::actionWithDurationOpacity(0.6, 255));
        auto picture = spriteFrom(QStringLiteral("poker_info.png"));
        picture->setPosition(QPointF(size.width() / 2, screenHeight / 2.0 + 10));
        infoLayer->addChild(picture);
        addChild(infoLayer, kHelpZ);
        helpScreen = true;
    } else {
        if (infoLayer)
            infoLayer->removeFromParentAndCleanup(true);
        infoLayer.reset();
        helpScreen = false;
    }
}

void PokerGameLayer::buttonHelp()
{
    showHelpScreen();
}

// ---- Images -------------------------------------------------------------------------------------

QString PokerGameLayer::imagePath(const QString& name)
{
    return QXGamesGraphicsController::getPathForResourceFileName(PokerTable::kGameId, name);
}

// The result is never null, so callers can position and add it without a check.
std::shared_ptr<game::Sprite> PokerGameLayer::spriteFrom(const QString& name)
{
    // A missing image shows nothing but keeps its place in the layout.
    auto sprite = game::Sprite::spriteWithFile(imagePath(name));
    return sprite ? sprite : std::make_shared<game::Sprite>();
}

std::shared_ptr<game::MenuItemImage> PokerGameLayer::itemFrom(const QString& normal, const QString& selected,
                                                              const QString& disabled,
                                                              void (PokerGameLayer::*handler)())
{
    // The layer keeps its menu items, so a strong pointer in the callback would form a cycle and
    // the layer would never be freed. shared_from_this also means that the layer must already be
    // held by a shared_ptr, so this cannot be called from the constructor.
    std::weak_ptr<PokerGameLayer> weak = std::static_pointer_cast<PokerGameLayer>(shared_from_this());
    return game::MenuItemImage::itemFromNormalImageSelectedImageDisabledImageTargetSelector(
        imagePath(normal), imagePath(selected), imagePath(disabled), weak, [weak, handler](game::MenuItemImage*) {
            // Locking keeps the layer alive while the handler runs; a press after the layer is
            // gone does nothing.
            if (const auto self = weak.lock())
                ((*self).*handler)();
        });
}

// Returns the group untagged and not yet attached; the caller must do both for it to be drawn and
// later found by tag.
std::shared_ptr<game::ColorLayer> PokerGameLayer::group(qreal width, qreal height) const
{
    auto layer = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, width, height);
    layer->setPosition(QPointF(0, 0));
    return layer;
}
