/*
 * Puts the whole battleships game of one player behind a single layer. Server replies arrive
 * through the ShipsGameNetworkDelegate overrides, which ShipsGameNetwork calls; taps and drags
 * arrive through the touch overrides; alert and invitation answers arrive through the other two
 * delegate bases. These entry points share the private fields at the end of the class, above all
 * gameState_, the two ship lists, shipsBoard_ and the current selection. A layer comes from the
 * static factory, whose result must be checked for null before use. The players are reached
 * through static functions and so do not belong to one layer.
 */
#pragma once

#include "games/ships/ShipsBoard.h"
#include "games/ships/ShipsGameObjects.h"
#include "games/ships/ShipsGameNetworkDelegate.h"
#include "games/ships/ShipsGamePlayer.h"
#include "games/ships/ShipsGameTexts.h"
#include "modules/contacts/card/QXInvitationsAPIDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/game/Layer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"

#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Pointers to these types are all that is used below, so their names are enough here; a source
// that calls into them needs their full headers.
class QXContextMutable;
class QXInvitationsAPI;
class ShipsGameNetwork;

namespace game {
class ColorLayer;
class Label;
class Menu;
class MenuItemImage;
class Node;
class Sprite;
} // namespace game

// The battleships screen: the waiting screen, then the setup with its stock of ships, then the
// battle with both seas, the mini-map and the turn panel. The drawing is rebuilt from the
// models, never updated in place.
class ShipsGameLayer : public game::Layer,
                       public ShipsGameNetworkDelegate,
                       public QXInvitationsAPIDelegate,
                       public ui::AlertViewDelegate {
public:
    static constexpr int kGameId = 11;
    static constexpr int kCellPitch = 31;
    static constexpr int kMiniMapPitch = 10;
    static constexpr int kBoardTag = 150;
    // Equal to kBoardTag, so the number 150 alone does not tell the aim from the board.
    static constexpr int kAimTag = 150;
    static constexpr int kMiniMapTag = 130;
    static constexpr int kPanelTag = 120;
    static constexpr int kMenuTag = 100;
    static constexpr int kBlinkTag = 1000;

    // The numbers have gaps: 1 and 6 stand for no state here. gameState_ holds the value as a
    // plain int, so a new state must take a number that is still free and must not renumber the
    // others.
    enum State { Waiting = 0, Setup = 2, ReadyToStart = 3, Battle = 4, Help = 5, WaitingForOpponent = 7 };

    static constexpr int kPopUpTag = 101;
    static constexpr int kPopUpZ = 7;
    // A second tap on the aimed cell within this time fires.
    static constexpr double kQuickTap = 0.5;

    // Inline lets these texts be defined in the header, with one object shared by every source
    // that includes it. The Polish letters rely on the file being read as UTF-8.
    inline static const QString kSetupTitle = QStringLiteral("SETUP");
    inline static const QString kSetupMessage = QStringLiteral("Czekaj na rozstawienie statków przeciwnika...");
    inline static const QString kDrawTitle = QStringLiteral("REMIS");
    inline static const QString kOwnDrawOffer = QStringLiteral("Proponujesz remis. Czekamy na odpowiedź przeciwnika...");
    inline static const QString kDrawOffered = QStringLiteral("Zaproponowano remis. Zgodzisz się?");
    inline static const QString kRemakeTitle = QStringLiteral("Niepoprawne ustawienie");
    inline static const QString kRemakeMessage = QStringLiteral("Ustaw statki ponownie.");
    inline static const QString kFont = QStringLiteral("Helvetica");
    inline static const QString kBoldFont = QStringLiteral("Helvetica-Bold");

    // Null when the layer cannot be made.
    static std::shared_ptr<ShipsGameLayer> initWithContextAppIDOppNameOppID(
        const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName,
        const QString& oppID);
    ~ShipsGameLayer() override;

    // The play area's height for a window height: 80 points less, 380 counted as 400.
    static int screenHeightForWindowHeight(qreal windowHeight);
    // The image of the battleships graphics.
    static QString imagePath(const QString& name);

    // -- Drawing
    void createShips();
    void initMainElements();
    void initBattleField();
    void repaintMap(bool own);
    void selectSpriteForTouch(const QPointF& point);

    // -- The scene's interface
    void quitGame();
    void makeDraw();
    void makeSurrend();

    // -- The link's calls
    void goBackToIM() override;
    void loginSucceded(const QString& userName) override;
    // ShipsGameNetwork calls this during setup when nobody has the turn and the server holds no
    // fleet: either it sent no seas, or the first sea has no ship text that passes the check.
    void setupBoardState() override;
    // Called when the battle state arrives without seas and with an explicit null update. The
    // argument is the turn field of that reply, so it names whoever shoots first.
    void startGameAfterSetup(const QString& firstPlayer) override;
    // Restores a whole game from one reply. Each sea that was built has checked lists of hits,
    // marks, misses, ships and sunk ships, but secondSea is an empty object unless the reply held
    // exactly two seas. During setup the three last-move texts come in empty, so they must not be
    // read as a shot.
    void setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(
        const QJsonObject& firstSea, const QJsonObject& secondSea, const QString& turn, const QString& state,
        const QString& lastMoveData, const QString& lastMove, const QString& lastMovePlayer) override;
    // Brings a single change during battle, when the reply has an update but no seas. An empty
    // result means that the server's text failed the check, not that nothing happened; the turn
    // and last move still come with it.
    void updateBoardAndPlayerAndTurnDataMoveLastMPlayer(const QString& result, const QString& seaOwner,
                                                        const QString& turn, const QString& lastMoveData,
                                                        const QString& lastMove, const QString& lastMovePlayer) override;
    // Here a null result means that the reply had no update, while an empty one means that its
    // text was rejected. Test with isNull() to keep the two apart, since isEmpty() is true for
    // both.
    void resultAndPlayerAndWinnerAndTurnCause(const QString& result, const QString& seaOwner, const QString& winner,
                                              const QString& turn, const QString& cause) override;
    // The move comes as raw JSON, without the check that sea and result texts get. It can also be
    // undefined when the server's pair is too short, so its type has to be tested before use.
    void receiveMoveAndPlayer(const QJsonValue& move, const QString& player) override;
    void showDialogPopUp(const QSet<QString>& buttons) override;
    void reactOnPopUp(const QString& response) override;
    // ShipsGameNetwork calls this when the server refuses the fleet because of collisions, so the
    // ships have to be placed again.
    void remakeBoard() override;
    // For a refused shot at an occupied field the argument is the fixed kFieldError text, not the
    // server's own wording.
    void parseError(const QString& error) override;
    // Not an override: it takes the same move and cell texts, in the same order, as
    // ShipsGameNetwork::makeMoveWithData.
    void makeMoveWithData(const QString& move, const QString& cell);

    // -- Pop-ups and buttons
    void showCustomAlertViewMessageButtons(const QString& title, const QString& message, const QStringList& buttons);
    void showCustomAlertViewMessage(const QString& title, const QString& message);
    // The button handlers share this signature because popUpButton takes its action as a member
    // pointer of exactly this type. A handler with other parameters could not be passed to it.
    void buttonPopUp(game::MenuItemImage* sender);
    void buttonShowOtherGamesPressed(game::MenuItemImage* sender);
    void buttonClosePressed(game::MenuItemImage* sender);
    void buttonDrawPressedYES(game::MenuItemImage* sender);
    void buttonDrawPressedNO(game::MenuItemImage* sender);
    void buttonDrawPressedCancel(game::MenuItemImage* sender);
    void inviteToGameFinishedSuccessfully() override;
    void inviteToGameAlreadySend() override;
    void inviteToGameFinishedWithError(const QString& error) override;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;
    // The blinking marker of a move waiting for its answer: column, row from the bottom.
    void prepareSpriteToBlinkY(int x, int r);

    // -- Touches
    void registerWithTouchDispatcher() override;
    bool touchBeganWithEvent(ui::Touch* touch, ui::Event* event) override;
    void touchMovedWithEvent(ui::Touch* touch, ui::Event* event) override;
    void touchEndedWithEvent(ui::Touch* touch, ui::Event* event) override;
    void update(double dt) override;
    // Writes the value over the selected ship's zone: column, row from the bottom.
    void highlightSpriteDiffYValue(int c, int r, const QString& value);
    bool checkIfAllShipsWereMoved() const;

    // -- Bottom areas
    void initBottomArea(bool swapMiniMap);
    void initBottomAreaIntro();
    void updateBottomAreaIntro();
    void initBottomAreaInGameOnlyBojaShouldChangeMapView(bool oppTurnOnOppSea, bool onlyBoja, bool swapMiniMap);
    void buttonChangeBoja(game::MenuItemImage* sender);
    void buttonHelp(game::MenuItemImage* sender);
    // Opens the help overlay, or closes it when open.
    void showHelpScreen();
    bool helpScreen() const { return helpScreen_; }

    // -- The players of the one game running
    static std::shared_ptr<ShipsGamePlayer> ownPlayer();
    static std::shared_ptr<ShipsGamePlayer> oppPlayer();
    // The player whose sea the mini-map shows; null until the first swap.
    static std::shared_ptr<ShipsGamePlayer> miniMapPlayer();
    // Set without a layer, so the choice is not held per screen: a value left by one layer is what
    // the next one reads until it is replaced.
    static void setMiniMapPlayer(std::shared_ptr<ShipsGamePlayer> player);

    // -- State
    const std::shared_ptr<ShipsGameNetwork>& shipsGameNetwork() const { return shipsGameNetwork_; }
    int screenHeight() const { return screenHeight_; }
    int positionX() const { return positionX_; }
    int positionY() const { return positionY_; }
    QSizeF cellSize() const;
    bool viewMyMap() const { return viewMyMap_; }
    bool lastViewMyMap() const { return lastViewMyMap_; }
    // Hands out the list itself, not a copy, so callers change the layer's ships directly.
    // References to single ships go stale once the vector grows or is refilled.
    std::vector<ShipsGameObjects>& shipMyObjects() { return shipMyObjects_; }
    std::vector<ShipsGameObjects>& shipOppObjects() { return shipOppObjects_; }
    ShipsBoard& shipsBoard() { return shipsBoard_; }
    int gameState() const { return gameState_; }
    // Stores the number as given: there is no check against State and nothing is redrawn or sent.
    // Whatever a change of state needs has to be done by the caller.
    void setGameState(int state) { gameState_ = state; }
    bool isBojaOn() const { return isBojaOn_; }
    void setIsBojaOn(bool on) { isBojaOn_ = on; }
    bool isCollision() const { return isCollision_; }
    void setIsCollision(bool collision) { isCollision_ = collision; }
    bool myShipsMap() const { return myShipsMap_; }
    void setMyShipsMap(bool own) { myShipsMap_ = own; }
    int lastMoveX() const { return lastMoveX_; }
    int lastMoveY() const { return lastMoveY_; }
    // Column and row are set together so that they never describe two different moves. Both start
    // at -1, which is no cell, so test for it before using them as an index.
    void setLastMove(int x, int y)
    {
        lastMoveX_ = x;
        lastMoveY_ = y;
    }
    // A view of the live list, valid only while the layer exists. Copy it before doing anything
    // that may add or remove sprites during a loop.
    const std::vector<std::shared_ptr<game::Sprite>>& movableSprites() const { return movableSprites_; }
    const std::vector<std::shared_ptr<game::Sprite>>& movedSprites() const { return movedSprites_; }
    // This and the other raw pointers returned here are borrowed: the layer keeps the ownership.
    // The result is null while no sprite is set, and must not be kept past a change of selection.
    game::Sprite* selSprite() const { return selSprite_.get(); }
    int spritePos() const { return spritePos_; }
    void setSpriteCanBeMoved(std::shared_ptr<game::Sprite> sprite) { spriteCanBeMoved_ = std::move(sprite); }
    game::Sprite* aimSprite() const { return aimSprite_.get(); }
    game::Sprite* startGamePanel() const { return sStartGamePanel_.get(); }
    game::Sprite* miniMapWater() const { return sMiniMapPanelWater_.get(); }
    // Takes a ship's size, not an index into lShip_.
    game::Label* countLabel(int size) const;
    game::Label* userLabel(bool own, bool count) const;
    // Null when no such alert was made, and null again once the alert is destroyed, because the
    // field is a QPointer and does not keep it alive.
    ui::AlertView* remakeBoardAlertView() const { return remakeBoardAlertView_.data(); }
    game::ColorLayer* popUp() const { return popUpLayer_.get(); }
    bool onceAgainWasPressed() const { return onceAgainWasPressed_; }
    bool move() const { return move_; }
    bool onlyRotate() const { return onlyRotate_; }
    const QString& appID() const { return appID_; }
    const QString& opponentId() const { return opponentId_; }
    const QString& oppName() const { return oppName_; }

    // The ship pictures by size, indexed by size - 1.
    static QStringList shipImages(bool vertical, bool sunk);

private:
    // Private, so outside code cannot put a layer on the stack or make one without going through
    // the factory, which returns it already owned by a shared_ptr.
    ShipsGameLayer();
    std::shared_ptr<ShipsGameLayer> self();
    void setTurn(const QString& playerId);
    // The three texts stand in the same order as at the end of both board calls above, so they can
    // be passed straight on.
    void readLastMove(const QString& lastMoveData, const QString& lastMove, const QString& lastMovePlayer);
    // A checked result text onto the sea of its owner.
    void applyResult(const QString& result, const QString& seaOwner);
    std::shared_ptr<game::MenuItemImage> popUpButton(const QString& normal, const QString& selected,
                                                     void (ShipsGameLayer::*action)(game::MenuItemImage*));
    void removePopUp();
    bool inMiniMapArea(const QPointF& p) const;
    bool inCornerSquare(const QPointF& p) const;
    bool inRotateButton(const QPointF& p) const;
    void switchSea(bool clearSelection);
    void dropShip();
    void aimEnded();
    void drawZoneMarks();
    // The size follows from the slot number in the board's own table. spritePos_ is -1 until a
    // ship is picked, so this is meant for use with a selection in place.
    int slotSize() const { return ShipsBoard::sizeForSlot(spritePos_); }
    std::shared_ptr<game::Sprite> sprite(const QString& name) const;
    std::shared_ptr<game::Node> batch(const QString& name) const;
    QPointF cellPosition(int column, int row) const;
    QPointF miniMapCell(int column, int row) const;
    std::shared_ptr<game::MenuItemImage> makeBojaItem() const;
    void addStockClass(int size, bool withPicture);
    void updateAimImage();

    std::shared_ptr<QXContextMutable> context_;
    // A share of its own keeps this player alive as long as the screen, even if the static one is
    // replaced meanwhile.
    std::shared_ptr<ShipsGamePlayer> ownPlayer_; // the one this screen made
    std::shared_ptr<ShipsGameNetwork> shipsGameNetwork_;
    QString appID_;
    QString opponentId_;
    QString oppName_;

    // Holds the 400 to which a height of 380 is also raised, so code that reads it early gets a
    // usable value.
    int screenHeight_ = 400;
    int positionX_ = 0;
    int positionY_ = 0;
    std::shared_ptr<game::Sprite> tempS_;
    bool viewMyMap_ = true;
    bool lastViewMyMap_ = true;
    std::vector<ShipsGameObjects> shipMyObjects_;
    std::vector<ShipsGameObjects> shipOppObjects_;
    QStringList sShipsImages_, sShipsImagesP_, sShipsImagesSink_, sShipsImagesSinkP_;
    std::shared_ptr<game::Sprite> aimSprite_;
    std::shared_ptr<game::Sprite> bg_;
    std::shared_ptr<game::Sprite> animationSpinner_;
    // Per-layer copies of the font constants: changing one affects this screen only.
    QString fontForTexts_ = kFont;
    QString fontBoldForTexts_ = kBoldFont;
    std::shared_ptr<game::Node> missedBatch_;
    std::shared_ptr<game::Node> occBatch_;

    std::vector<std::shared_ptr<game::Sprite>> movableSprites_;
    std::vector<std::shared_ptr<game::Sprite>> movedSprites_;
    std::shared_ptr<game::Sprite> selSprite_;
    // Slot of the selected ship and the input of slotSize(); -1 stands for no slot.
    int spritePos_ = -1;
    std::shared_ptr<game::Sprite> spriteCanBeMoved_;
    bool isCollision_ = false;
    // An int rather than State, to match the getter and setter.
    int gameState_ = Waiting;
    bool isBojaOn_ = false;
    bool myShipsMap_ = false;
    bool onlyRotate_ = false;
    bool move_ = false;
    bool onceAgainWasPressed_ = false;
    int lastMoveX_ = -1;
    int lastMoveY_ = -1;

    // Held by value, so each layer starts with a fresh board and shipsBoard() returns a reference
    // into this layer.
    ShipsBoard shipsBoard_ = ShipsBoard::initWithShips();
    std::shared_ptr<game::Sprite> sBottomAreaIntro_;
    std::shared_ptr<game::Sprite> sStartGamePanel_;
    // Four labels, so valid indexes run from 0 to 3; each is null until it is made.
    std::shared_ptr<game::Label> lShip_[4];
    // Borrowed and null at first: it owns no list, so the vector it points to must outlive its
    // use.
    std::vector<ShipsGameObjects>* tempShipObj_ = nullptr;
    std::shared_ptr<game::Sprite> sMiniMapPanelWater_;
    std::shared_ptr<game::Sprite> sMiniMapPanel_;
    std::shared_ptr<game::Sprite> sTurnInfoPanel_;
    std::shared_ptr<game::Label> myUserText_, myUserCount_, oppUserText_, oppUserCount_;
    std::shared_ptr<game::MenuItemImage> helpItem_;
    std::shared_ptr<game::MenuItemImage> bojaItem_;
    std::shared_ptr<game::Menu> bottomAreaMenu_;
    bool helpScreen_ = false;
    // The touch under way only closed the help: its end aims and fires nothing.
    bool touchClosedHelp_ = false;
    std::shared_ptr<game::ColorLayer> infoLayer_;
    std::shared_ptr<game::ColorLayer> popUpLayer_;
    std::shared_ptr<game::MenuItemImage> btn1_, btn2_;
    // Does not own the alert. It turns null by itself when the alert goes away, so a late
    // comparison in alertViewClickedButtonAtIndex cannot meet a dangling pointer.
    QPointer<ui::AlertView> remakeBoardAlertView_;
    std::shared_ptr<QXInvitationsAPI> invitationsAPI_;
    std::shared_ptr<game::Sprite> spriteToWait_;
    fnd::Duration now_{0};
    int shipsType_ = 0;
    bool selSpriteRemoved_ = false;
};
