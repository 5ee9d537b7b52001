/*
 * Wraps the poker table screen in a scene: the factory builds the screen and attaches it as a
 * child, and registration hands that factory to the scene base under the class name. Game commands
 * go straight to the screen, so they need a scene the factory made.
 */
#include "games/poker/PokerGameScene.h"

#include "games/poker/PokerGameLayer.h"

std::shared_ptr<PokerGameScene> PokerGameScene::initWithContextAppIDWithOpponentNameOppID(
    const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& opponentName,
    const QString& oppID)
{
    auto scene = std::make_shared<PokerGameScene>();
    scene->myPokerLayer_ = PokerGameLayer::initWithContextAppIDOppNameOppID(context, appID, opponentName, oppID);
    scene->addChild(scene->myPokerLayer_);
    return scene;
}

void PokerGameScene::registerScene()
{
    GameScene::registerSceneClass(kClassName, [](const std::shared_ptr<QXContextMutable>& context, const QString& appID,
                                                 const QString& opponentName, const QString& oppID) {
        return std::static_pointer_cast<GameScene>(
            initWithContextAppIDWithOpponentNameOppID(context, appID, opponentName, oppID));
    });
}

PokerGameScene::~PokerGameScene()
{
    // A scene made without the factory has no screen to quit, hence the test.
    if (myPokerLayer_)
        myPokerLayer_->quitGame();
}

void PokerGameScene::makeSurrendInGame()
{
    myPokerLayer_->makeSurrend();
}

void PokerGameScene::quitGame()
{
    myPokerLayer_->quitGame();
}

void PokerGameScene::makeDrawInGame()
{
    myPokerLayer_->makeDraw();
}
