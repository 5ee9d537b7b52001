#pragma once

#include "games/core/GameScene.h"

#include <QString>

#include <memory>

class QXContextMutable;
class TTTGameLayer;
class TTTGamePlayer;

namespace game {
class ColorLayer;
class Node;
}

// The scene of five in a row (game id 15): the two players, the game layer under everything,
// and over it the turn field at the lower left, the zoom and focus panel at the lower right
// and the help button near the top right.
class TTTGameScene : public GameScene {
public:
    static constexpr int kGameId = 15;
    static constexpr int kTurnFieldTag = 20;
    static constexpr int kPanelTag = 30;
    static constexpr int kHelpButtonTag = 40;
    static constexpr int kControlsDepth = 3;
    inline static const QString kClassName = QStringLiteral("TTTGameScene");

    // Registers the scene class with the game manager's table.
    static void registerScene();
    // Makes the players and the game layer, which opens the network link at once.
    static std::shared_ptr<TTTGameScene> initWithContextAppIDWithOpponentNameOppID(
        const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName,
        const QString& oppID);

    void quitGame() override;
    void makeDrawInGame() override;
    void makeSurrendInGame() override;

    const std::shared_ptr<TTTGamePlayer>& myPlayer() const { return myTttPlayer_; }
    const std::shared_ptr<TTTGamePlayer>& oppPlayer() const { return oppTttPlayer_; }
    const std::shared_ptr<TTTGameLayer>& layer() const { return myTttLayer_; }
    const QString& appID() const { return appID_; }
    const QString& opponentId() const { return opponentId_; }
    const QString& oppName() const { return oppName_; }

    void zoomOutPressed();
    void zoomInPressed();
    void focusPressed();
    void helpPressed();

    void drawTurnFieldOppPlayer(const TTTGamePlayer& myPlayer, const TTTGamePlayer& oppPlayer);
    void drawPanel();
    void drawHelpButton();
    // The controls go, so that a pop-up or the help screen stands alone over the board.
    void removeLayerForEndOFGame();

    // The image of the turn field for the two players.
    static QString turnFieldImage(const TTTGamePlayer& myPlayer, const TTTGamePlayer& oppPlayer);
    // A file of the game's graphics folder.
    static QString imagePath(const QString& fileName);

private:
    std::shared_ptr<TTTGameLayer> myTttLayer_;
    std::weak_ptr<game::ColorLayer> infoWindow_;
    std::weak_ptr<game::Node> panelLayer_;
    std::shared_ptr<TTTGamePlayer> myTttPlayer_;
    std::shared_ptr<TTTGamePlayer> oppTttPlayer_;
    QString appID_;
    QString opponentId_;
    QString oppName_;
};
