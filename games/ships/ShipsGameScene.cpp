/*
 * Builds the battleships scene around one game layer and hands quit, draw and surrender requests
 * on to it. registerScene puts the same construction into the table of scene classes under
 * kClassName, so a scene can be made there from the same four values.
 */
#include "games/ships/ShipsGameScene.h"

#include "games/ships/ShipsGameLayer.h"

std::shared_ptr<ShipsGameScene> ShipsGameScene::initWithContextAppIDWithOpponentNameOppID(
    const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& opponentName,
    const QString& oppID)
{
    auto scene = std::make_shared<ShipsGameScene>();
    scene->myShipsLayer_ = ShipsGameLayer::initWithContextAppIDOppNameOppID(context, appID, opponentName, oppID);
    // The layer may come back null. The scene is still returned, only without a child, which is
    // why each request below tests myShipsLayer_ first.
    if (scene->myShipsLayer_)
        scene->addChild(scene->myShipsLayer_);
    return scene;
}

void ShipsGameScene::registerScene()
{
    GameScene::registerSceneClass(kClassName, [](const std::shared_ptr<QXContextMutable>& context, const QString& appID,
                                                 const QString& opponentName, const QString& oppID) {
        return std::static_pointer_cast<GameScene>(
            initWithContextAppIDWithOpponentNameOppID(context, appID, opponentName, oppID));
    });
}

ShipsGameScene::~ShipsGameScene()
{
    // The link goes down with the scene, whoever still holds the screen.
    quitGame();
}

void ShipsGameScene::quitGame()
{
    if (myShipsLayer_)
        myShipsLayer_->quitGame();
}

void ShipsGameScene::makeDrawInGame()
{
    if (myShipsLayer_)
        myShipsLayer_->makeDraw();
}

void ShipsGameScene::makeSurrendInGame()
{
    if (myShipsLayer_)
        myShipsLayer_->makeSurrend();
}
