#pragma once

#include "games/tictactoe/TTTGameBoard.h"
#include "games/tictactoe/TTTGameNetworkDelegate.h"
#include "modules/contacts/card/QXInvitationsAPIDelegate.h"
#include "platform/game/Layer.h"

#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

class QXContextMutable;
class QXInvitationsAPI;
class TTTGameNetwork;
class TTTGamePlayer;
class TTTGameScene;

namespace game {
class ColorLayer;
class Sprite;
class SpriteBatchNode;
}

// The game layer of five in a row. Its board view shows the 37 × 47 fields of paper through a
// window that scrolls with one finger and zooms with two or with the panel; its game flow opens
// the network link, turns the server's replies into marks, turns and pop-ups, and sends the
// player's marks, draw answers and surrender. The scene owns it and the two players.
class TTTGameLayer : public game::Layer,
                     public TTTGameNetworkDelegate,
                     public QXInvitationsAPIDelegate {
public:
    enum GameState : qint32 { InPlay = 0, Starting = 2, Result = 4, DrawDialog = 5 };

    // Tags of the layer's parts.
    static constexpr int kLoadingTextTag = 2;
    static constexpr int kSpinnerTag = 401;
    static constexpr int kLoadingPictureTag = 402;
    static constexpr int kBoardLayerTag = 10;
    static constexpr int kFrameLayerTag = 100;
    static constexpr int kCellsLayerTag = 500;
    static constexpr int kCellsTag = 505;
    static constexpr int kMarksLayerTag = 600;
    static constexpr int kSetupOGroupTag = 1;
    static constexpr int kSetupXGroupTag = 2;
    static constexpr int kLineTag = 700;
    static constexpr int kArrowTag = 300;
    static constexpr int kHelpScreenTag = 250;
    static constexpr int kPopUpTag = 9998;
    static constexpr int kPopUpButtonsTag = 9999;
    static constexpr int kPopUpWindowTag = 1;
    static constexpr int kPopUpTextTag = 2;
    static constexpr int kErrorLayerTag = 780;
    static constexpr int kErrorWindowTag = 781;
    static constexpr int kErrorTextTag = 782;
    static constexpr int kErrorButtonTag = 783;
    static constexpr int kBlinkActionTag = 77;

    // Board geometry in points.
    static constexpr qreal kCell = 35;
    static constexpr qreal kMinZoom = 0.3;
    static constexpr qreal kMaxZoom = 1.0;
    static constexpr int kBalloonGameId = 14;

    inline static const QString kLoadingText = QStringLiteral("Czekaj... Rysujemy kratki w zeszycie...");
    inline static const QString kFont = QStringLiteral("Courier");

    // Starts the link at once and shows the loading screen.
    static std::shared_ptr<TTTGameLayer> initWithSceneAppIDOppNameOppIDContextMyPlayerOppPlayer(
        const std::shared_ptr<TTTGameScene>& scene, const QString& appID, const QString& oppName, const QString& oppID,
        const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<TTTGamePlayer>& myPlayer,
        const std::shared_ptr<TTTGamePlayer>& oppPlayer);
    ~TTTGameLayer() override;

    // ---- Game flow ----
    void loginSucceded(const QString& userName) override;
    void setupFullBoardStateOPlayerXPlayerTurnPlayerLastMove(const QString& codes, const QString& oPlayer,
                                                              const QString& xPlayer, const QString& turnPlayer,
                                                              const QString& lastMove) override;
    void updateBoardStateTurnPlayer(const QString& move, const QString& turnPlayer) override;
    void parseResultWithLineDataWinnerCause(const QString& line, const QString& data, const QString& winner,
                                            const QString& cause) override;
    void showDialogPopUp(const QSet<QString>& buttons) override;
    void showErrorWithText(const QString& text) override;
    void reactOnPopUp(const QString& response) override;
    void goBackToIM() override;

    void quitGame();
    void makeDraw();
    void makeSurrend();
    void makeMoveWithData(const QString& move, const QString& data);

    void buttonOnceAgainPressed();
    void buttonShowOtherGamesPressed();
    void buttonClosePressed();
    void buttonDrawPressedYES();
    void buttonDrawPressedNO();
    void buttonDrawPressedCancel();
    void buttonOKPressed();

    void inviteToGameFinishedSuccessfully() override;
    void inviteToGameAlreadySend() override;
    void inviteToGameFinishedWithError(const QString& error) override;

    void showHelpScreen();
    void drawEndOfGame(const QString& type);
    void showEndOfGamePopUp();

    // ---- Board view ----
    void drawSetupMarks();
    void drawMainArea();
    void drawMarkWithAnimationXY(const QString& mark, int x, int y);
    void drawMarkLineWithDataWinner(const QString& line, const QString& winner);
    // The move text of the field under a point of the window, which becomes the cell to blink;
    // "" when no field is there.
    QString getDataToSendForPositionY(const QPointF& point);
    void makeFieldBlink(game::Sprite* cell);
    void setCameraZoom(qreal zoom);
    void allowToPinch();
    void zoomIn();
    void zoomOut();
    void focusViewForLastMark();
    void checkIfMarkIsInView();
    void checkIfMarkWithDelay();
    void checkScroll();

    void touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMovedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;

    // ---- State ----
    qint32 gameState() const { return gameState_; }
    bool isHelpScreenOpen() const { return helpScreen_; }
    qreal cameraZoom() const { return cameraZoom_; }
    const TTTGameBoard& board() const { return tttBoard_; }
    game::ColorLayer* gameLayer() const { return gameLayer_.get(); }
    const std::shared_ptr<TTTGameNetwork>& network() const { return tttGameNetwork_; }
    int lastMoveX() const { return lastMoveX_; }
    int lastMoveY() const { return lastMoveY_; }
    game::Sprite* spriteToBlink() const { return spriteToBlink_; }
    qreal cornerX() const { return cornerX_; }
    qreal cornerY() const { return cornerY_; }
    int screenHeight() const { return screenHeight_; }
    QString resultCause() const { return resultCause_; }
    // A field's cell (its tag is column × 47 + row), null before the board is drawn.
    game::Sprite* cellAt(int x, int y) const;
    // The centre of a field's cell in the window at the present scroll and zoom.
    QPointF screenPointOfField(int x, int y) const;

    static int fieldTag(int x, int y) { return x * TTTGameBoard::kRows + y; }

private:
    TTTGameLayer() = default;
    void showLoadingScreen();
    void applyTurn(const QString& turnPlayer);
    void redrawControls();
    void stopBlinking();
    void closePopUp();
    void removeArrow();
    QString imagePath(const QString& fileName) const;
    QPointF cellOrigin(int x, int y) const;
    game::Sprite* cellUnder(const QPointF& point) const;
    void zoomBy(qreal step);
    game::Node* marksLayer() const;
    game::Node* markSprite(int x, int y) const;
    // Moves the board layer by `delta` points of the window.
    void moveBoardBy(const QPointF& delta);
    QPointF worldPositionOf(const game::Node* node) const;
    std::shared_ptr<game::Node> popUpButton(const QString& normal, const QString& selected,
                                            void (TTTGameLayer::*handler)());
    std::shared_ptr<TTTGameLayer> self();

    std::shared_ptr<TTTGameNetwork> tttGameNetwork_;
    std::weak_ptr<QXContextMutable> context_;
    qint32 gameState_ = Starting;
    bool helpScreen_ = false;
    bool onceAgainWasPressed_ = false;
    std::weak_ptr<TTTGameScene> tttScene_;
    std::weak_ptr<TTTGamePlayer> myTttPlayer_;
    std::weak_ptr<TTTGamePlayer> oppTttPlayer_;
    std::shared_ptr<QXInvitationsAPI> invitationsAPI_;
    std::shared_ptr<game::ColorLayer> endLayerInfo_;
    QString appID_;
    QString opponentId_;
    QString oppName_;
    QString resultCause_;
    QString resultWinner_;
    QString resultData_;

    TTTGameBoard tttBoard_;
    std::shared_ptr<game::ColorLayer> gameLayer_;
    game::SpriteBatchNode* cellsSprite_ = nullptr;
    std::vector<game::Sprite*> touchableFields_;
    qreal cornerX_ = 0;
    qreal cornerY_ = 0;
    qreal cameraZoom_ = 1.0;
    qreal lastMultiTouchZoomDistance_ = 0;
    bool wasMoved_ = false;
    game::Sprite* middleSprite_ = nullptr;
    QPointF middlePos_;
    qint32 lastMoveX_ = 0;
    qint32 lastMoveY_ = 0;
    game::Sprite* spriteToBlink_ = nullptr;
    qint32 screenHeight_ = 480;
};
