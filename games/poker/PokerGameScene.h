#pragma once

#include "games/core/GameScene.h"

#include <memory>

class PokerGameLayer;

// The scene of the poker game: it holds the table screen and passes the game manager's
// commands on to it.
class PokerGameScene : public GameScene {
public:
    inline static const QString kClassName = QStringLiteral("PokerGameScene");

    static std::shared_ptr<PokerGameScene> initWithContextAppIDWithOpponentNameOppID(
        const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& opponentName,
        const QString& oppID);
    // Makes the scene class known to the game manager.
    static void registerScene();
    ~PokerGameScene() override;

    void makeSurrendInGame() override;
    void quitGame() override;
    void makeDrawInGame() override;

    const std::shared_ptr<PokerGameLayer>& myPokerLayer() const { return myPokerLayer_; }

private:
    std::shared_ptr<PokerGameLayer> myPokerLayer_;
};
