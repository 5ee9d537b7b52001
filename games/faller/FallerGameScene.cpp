/*
 * Wraps the game layer as a child of a scene and passes quit, draw and surrender on to it;
 * registration supplies the factory by class name.
 */
#include "games/faller/FallerGameScene.h"

#include "games/faller/FallerGameLayer.h"

std::shared_ptr<FallerGameScene> FallerGameScene::initWithContextAppIDWithOpponentNameOppID(
    const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& opponentName,
    const QString& oppID)
{
    auto scene = std::make_shared<FallerGameScene>();
    scene->myFallerLayer_ = FallerGameLayer::initWithContextAppIDOppNameOppID(context, appID, opponentName, oppID);
    scene->addChild(scene->myFallerLayer_);
    return scene;
}

void FallerGameScene::registerScene()
{
    GameScene::registerSceneClass(kClassName, [](const std::shared_ptr<QXContextMutable>& context, const QString& appID,
                                                 const QString& opponentName, const QString& oppID) {
        return initWithContextAppIDWithOpponentNameOppID(context, appID, opponentName, oppID);
    });
}

FallerGameScene::~FallerGameScene()
{
    // The layer is assigned after the scene is built, so it can still be null here. If quitGame
    // was called earlier, the layer receives it a second time.
    if (myFallerLayer_)
        myFallerLayer_->quitGame();
}

void FallerGameScene::quitGame()
{
    myFallerLayer_->quitGame();
}

void FallerGameScene::makeDrawInGame()
{
    myFallerLayer_->makeDraw();
}

void FallerGameScene::makeSurrendInGame()
{
    myFallerLayer_->makeSurrend();
}
