/*
 * Puts the game together and draws the controls that lie over the board. The init makes both
 * players and then the layer, which receives them along with the scene; after that the panel and
 * help buttons call the scene, which passes each press on to the layer. Each draw method first
 * removes the node with its own tag, so it can be called again at any time without stacking
 * copies. Passing calls on relies on the layer being set, so a scene has to come from the init and
 * not from a bare constructor.
 */
#include "games/tictactoe/TTTGameScene.h"

#include "games/core/QXGamesGraphicsController.h"
#include "games/tictactoe/TTTGameLayer.h"
#include "games/tictactoe/TTTGamePlayer.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Director.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/Sprite.h"
#include "platform/game/Texture2D.h"

namespace {

constexpr qreal kPanelButtonGap = 20;

std::shared_ptr<game::MenuItemImage> panelButton(const QString& image, const std::shared_ptr<TTTGameScene>& scene,
                                                 void (TTTGameScene::*handler)())
{
    // One picture serves the normal, selected and disabled states, so a press does not change the
    // button's look.
    const QString path = TTTGameScene::imagePath(image);
    // The scene owns the menu and, through it, this callback; a strong pointer here would close a
    // ring and keep the scene alive for good. A press after the scene is gone does nothing.
    std::weak_ptr<TTTGameScene> weak = scene;
    return game::MenuItemImage::itemFromNormalImageSelectedImageDisabledImageTargetSelector(
        path, path, path, weak, [weak, handler](game::MenuItemImage*) {
            if (const auto target = weak.lock())
                ((*target).*handler)();
        });
}

} // namespace

void TTTGameScene::registerScene()
{
    GameScene::registerSceneClass(kClassName, [](const std::shared_ptr<QXContextMutable>& context, const QString& appID,
                                                 const QString& oppName, const QString& oppID) {
        return initWithContextAppIDWithOpponentNameOppID(context, appID, oppName, oppID);
    });
}

std::shared_ptr<TTTGameScene> TTTGameScene::initWithContextAppIDWithOpponentNameOppID(
    const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName,
    const QString& oppID)
{
    // The order matters: the layer's init takes the scene and both players, so they must exist and
    // be filled in before it runs.
    auto scene = std::make_shared<TTTGameScene>();
    scene->appID_ = appID;
    scene->opponentId_ = oppID;
    scene->oppName_ = oppName;
    scene->myTttPlayer_ = std::make_shared<TTTGamePlayer>();
    scene->oppTttPlayer_ = std::make_shared<TTTGamePlayer>();
    scene->myTttLayer_ = TTTGameLayer::initWithSceneAppIDOppNameOppIDContextMyPlayerOppPlayer(
        scene, appID, oppName, oppID, context, scene->myTttPlayer_, scene->oppTttPlayer_);
    scene->addChild(scene->myTttLayer_, 0);
    return scene;
}

void TTTGameScene::quitGame()
{
    myTttLayer_->quitGame();
}

void TTTGameScene::makeDrawInGame()
{
    myTttLayer_->makeDraw();
}

void TTTGameScene::makeSurrendInGame()
{
    myTttLayer_->makeSurrend();
}

void TTTGameScene::zoomOutPressed()
{
    myTttLayer_->zoomOut();
}

void TTTGameScene::zoomInPressed()
{
    myTttLayer_->zoomIn();
}

void TTTGameScene::focusPressed()
{
    myTttLayer_->focusViewForLastMark();
}

void TTTGameScene::helpPressed()
{
    myTttLayer_->showHelpScreen();
}

QString TTTGameScene::imagePath(const QString& fileName)
{
    return QXGamesGraphicsController::getPathForResourceFileName(kGameId, fileName);
}

QString TTTGameScene::turnFieldImage(const TTTGamePlayer& myPlayer, const TTTGamePlayer& oppPlayer)
{
    // Only the player's own turn flag decides; whenever it is false the opponent's picture is
    // chosen, even if the opponent's flag is not set either.
    if (myPlayer.isMyTurn())
        return myPlayer.amIX() ? QStringLiteral("tictactoe_move_youx.png") : QStringLiteral("tictactoe_move_youo.png");
    return oppPlayer.amIX() ? QStringLiteral("tictactoe_move_opx.png") : QStringLiteral("tictactoe_move_opo.png");
}

void TTTGameScene::drawTurnFieldOppPlayer(const TTTGamePlayer& myPlayer, const TTTGamePlayer& oppPlayer)
{
    removeChildByTagCleanup(kTurnFieldTag);
    // A fully transparent layer carries the picture and is added even when the picture cannot be
    // loaded, so the tag is present either way.
    auto field = game::ColorLayer::layerWithColor(game::Color4B{0, 0, 0, 0});
    if (auto image = game::Sprite::spriteWithFile(imagePath(turnFieldImage(myPlayer, oppPlayer)))) {
        image->setAnchorPoint(QPointF(0, 0));
        image->setPosition(QPointF(0, 0));
        field->addChild(image);
    }
    addChild(field, kControlsDepth, kTurnFieldTag);
    // A weak reference: the scene's child list keeps the field alive, and removing it by tag is
    // enough to let it go.
    infoWindow_ = field;
}

void TTTGameScene::drawPanel()
{
    removeChildByTagCleanup(kPanelTag);
    const QSizeF win = game::Director::sharedDirector().winSize();
    auto panel = game::Node::node();
    // Stays zero when the panel picture is missing; the menu is then centred on the window's lower
    // right corner.
    QSizeF size(0, 0);
    if (auto image = game::Sprite::spriteWithFile(imagePath(QStringLiteral("tictactoe_panel.png")))) {
        size = image->contentSize();
        // Anchoring at the lower right corner lets the picture sit flush with the window's edge
        // whatever its size.
        image->setAnchorPoint(QPointF(1, 0));
        image->setPosition(QPointF(win.width(), 0));
        panel->addChild(image, 0);
    }
    const auto self = std::static_pointer_cast<TTTGameScene>(shared_from_this());
    auto menu = game::Menu::menuWithItems({
        panelButton(QStringLiteral("tictactoe_button_magglass.png"), self, &TTTGameScene::focusPressed),
        panelButton(QStringLiteral("tictactoe_button_plus.png"), self, &TTTGameScene::zoomInPressed),
        panelButton(QStringLiteral("tictactoe_button_minus.png"), self, &TTTGameScene::zoomOutPressed),
    });
    menu->alignItemsHorizontallyWithPadding(kPanelButtonGap);
    // Centres the buttons on the picture: for a 160 × 40 panel in a window 320 wide the menu
    // stands at (240, 20).
    menu->setPosition(QPointF(win.width() - size.width() / 2, size.height() / 2));
    panel->addChild(menu, 1);
    addChild(panel, kControlsDepth, kPanelTag);
    panelLayer_ = panel;
}

void TTTGameScene::drawHelpButton()
{
    removeChildByTagCleanup(kHelpButtonTag);
    const QSizeF win = game::Director::sharedDirector().winSize();
    // A height of 460 counts as 480, so the button gets the same y in both windows: with a button
    // 30 high, 480 − 4 × 30 = 360.
    const qreal top = win.height() == 460 ? 480 : win.height();
    const auto self = std::static_pointer_cast<TTTGameScene>(shared_from_this());
    auto item = panelButton(QStringLiteral("tictactoe_button_help.png"), self, &TTTGameScene::helpPressed);
    const QSizeF button = item->contentSize();
    auto menu = game::Menu::menuWithItems({item});
    menu->setPosition(QPointF(win.width() - 2 * button.width(), top - 4 * button.height()));
    addChild(menu, kControlsDepth, kHelpButtonTag);
}

void TTTGameScene::removeLayerForEndOFGame()
{
    // Tags that have no child at the moment are in the list too, since any of the controls may not
    // have been drawn yet.
    for (const int tag : {kTurnFieldTag, kPanelTag, kHelpButtonTag})
        removeChildByTagCleanup(tag);
}
