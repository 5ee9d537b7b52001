#pragma once

#include "games/core/GameScene.h"

#include <memory>

class ShipsGameLayer;

// The scene of battleships: the screen is its only child.
class ShipsGameScene : public GameScene {
public:
    inline static const QString kClassName = QStringLiteral("ShipsGameScene");

    static std::shared_ptr<ShipsGameScene> initWithContextAppIDWithOpponentNameOppID(
        const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& opponentName,
        const QString& oppID);
    // Makes the game manager's table know the scene.
    static void registerScene();
    ~ShipsGameScene() override;

    void quitGame() override;
    void makeDrawInGame() override;
    void makeSurrendInGame() override;

    const std::shared_ptr<ShipsGameLayer>& myShipsLayer() const { return myShipsLayer_; }

private:
    std::shared_ptr<ShipsGameLayer> myShipsLayer_;
};
