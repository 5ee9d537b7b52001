#pragma once

#include "games/core/GameScene.h"

#include <memory>

class DraughtsGameLayer;

// The scene the game manager runs for both draughts games: it holds the draughts screen.
class DraughtsGameScene : public GameScene {
public:
    inline static const QString kClassName = QStringLiteral("DraughtsGameScene");

    static std::shared_ptr<DraughtsGameScene> initWithContextAppIDWithOpponentNameOppID(
        const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& opponentName,
        const QString& oppID);
    // Makes the game manager find this scene for the games 12 and 13.
    static void registerScene();

    ~DraughtsGameScene() override;

    void quitGame() override;
    void makeSurrendInGame() override;
    void makeDrawInGame() override;

    const std::shared_ptr<DraughtsGameLayer>& myDraughtsLayer() const { return layer_; }

private:
    std::shared_ptr<DraughtsGameLayer> layer_;
};
