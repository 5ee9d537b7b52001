#pragma once

#include "games/core/GameScene.h"

#include <memory>

class FallerGameLayer;

// The scene the game manager runs for the balloon word game (id 14): it holds the screen.
class FallerGameScene : public GameScene {
public:
    inline static const QString kClassName = QStringLiteral("FallerGameScene");

    static std::shared_ptr<FallerGameScene> initWithContextAppIDWithOpponentNameOppID(
        const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& opponentName,
        const QString& oppID);
    // Registers the scene with the game manager's table.
    static void registerScene();
    ~FallerGameScene() override;

    void quitGame() override;
    void makeDrawInGame() override;
    void makeSurrendInGame() override;

    const std::shared_ptr<FallerGameLayer>& myFallerLayer() const { return myFallerLayer_; }

private:
    std::shared_ptr<FallerGameLayer> myFallerLayer_;
};
