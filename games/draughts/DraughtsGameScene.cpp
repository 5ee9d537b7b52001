/*
 * Wraps the draughts layer as a scene and passes quitting, surrender and draw requests on to it.
 * registerScene hands the class name and a factory to the base; the factory builds a scene,
 * creates its layer and adds it as a child. layer_ is null until then, hence the checks before
 * each call.
 */
#include "games/draughts/DraughtsGameScene.h"

#include "games/draughts/DraughtsGameLayer.h"

std::shared_ptr<DraughtsGameScene> DraughtsGameScene::initWithContextAppIDWithOpponentNameOppID(
    const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& opponentName,
    const QString& oppID)
{
    auto scene = std::make_shared<DraughtsGameScene>();
    scene->layer_ = DraughtsGameLayer::initWithContextAppIDOppNameOppID(context, appID, opponentName, oppID);
    scene->addChild(scene->layer_);
    return scene;
}

void DraughtsGameScene::registerScene()
{
    registerSceneClass(kClassName, [](const std::shared_ptr<QXContextMutable>& context, const QString& appID,
                                      const QString& opponentName, const QString& oppID) -> std::shared_ptr<GameScene> {
        return initWithContextAppIDWithOpponentNameOppID(context, appID, opponentName, oppID);
    });
}

DraughtsGameScene::~DraughtsGameScene()
{
    // The link goes first: nothing the server still sends may reach a screen on its way out.
    if (layer_)
        layer_->quitGame();
}

void DraughtsGameScene::quitGame()
{
    // The destructor calls quitGame on the layer again after this, so the layer gets the call
    // twice.
    if (layer_)
        layer_->quitGame();
}

void DraughtsGameScene::makeSurrendInGame()
{
    if (layer_)
        layer_->makeSurrend();
}

void DraughtsGameScene::makeDrawInGame()
{
    if (layer_)
        layer_->makeDraw();
}
