/*
 * Joins three streams on one game screen: messages from the server, touches by the player, and the
 * sprites drawn for both. Server news comes in through the delegate overrides, either as a whole
 * board with both players or as a single move, and always brings the turn and the legal moves with
 * it. Touches come in as events or as plain points and are about the same board and move list, so
 * the two sides share the state held in the private members. The pop-up and the answers to an
 * invitation have callbacks of their own on the same object.
 */
#pragma once

#include "games/draughts/DraughtsBoard.h"
#include "games/draughts/DraughtsGameNetworkDelegate.h"
#include "games/draughts/DraughtsPlayer.h"
#include "modules/contacts/card/QXInvitationsAPIDelegate.h"
#include "platform/game/Layer.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Forward declarations are enough here because these types appear only behind pointers and
// references; a source file that calls their methods must include the full headers.
class DraughtsGameNetwork;
class QXContextMutable;
class QXInvitationsAPI;

namespace game {
class ColorLayer;
class Sprite;
class SpriteBatchNode;
} // namespace game

// The screen of both draughts games. It draws the board turned so that the local player's
// pieces are at the bottom, offers only the moves the server allows and applies the server's
// moves to its models; the rules are all the server's. Until the first whole board arrives it
// shows a waiting picture.
class DraughtsGameLayer : public game::Layer,
                          public DraughtsGameNetworkDelegate,
                          public QXInvitationsAPIDelegate {
public:
    // The tag values must stay distinct wherever a node is looked up by tag, or a lookup could
    // find the wrong child.
    static constexpr int kPopUpTag = 100;
    static constexpr int kLastMoveTag = 1000;
    static constexpr int kHelpTag = 101;
    static constexpr int kMarkersTag = 102;
    static constexpr int kCaptureHintTag = 103;
    static constexpr int kWaitingTag = 104;
    static constexpr int kPiecesTag = 105;
    // As inline statics these texts have one definition however many sources include the header.
    // They are built during static initialisation, so another source's static initialiser must not
    // count on them being ready.
    static inline const QString kWaitingText = QStringLiteral("Czekaj... Rzeźbimy pionki...");
    static inline const QString kDrawTitle = QStringLiteral("REMIS");
    static inline const QString kDrawOffered = QStringLiteral("Proponujesz remis. Czekamy na odpowiedź przeciwnika...");
    static inline const QString kDrawAsked = QStringLiteral("Zaproponowano remis. Zgodzisz się?");
    static inline const QString kResultTitle = QStringLiteral("Koniec gry!");

    // The public constructor takes none of these four values, so a layer made with it alone still
    // has empty ids and an expired context.
    static std::shared_ptr<DraughtsGameLayer> initWithContextAppIDOppNameOppID(
        const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName,
        const QString& oppID);
    DraughtsGameLayer();
    ~DraughtsGameLayer() override;

    // Called by the scene.
    void quitGame();
    void makeSurrend();
    void makeDraw();

    // DraughtsGameNetworkDelegate.
    void goBackToIM() override;
    void loginSucceded(const QString& userName) override;
    // A QSet has no order and no duplicates, so the order of the buttons cannot be taken from this
    // argument.
    void showDialogPopUp(const QSet<QString>& buttons) override;
    void reactOnPopUp(const QString& response) override;
    // The last move is a QJsonValue, not a string, so it can also be null or undefined, as on a
    // board where nobody has moved yet.
    void setupFullBoardStateResultPlayer2AndPlayerAndLegalMovesData(const QJsonObject& first,
                                                                   const QJsonObject& second, const QString& turn,
                                                                   const QJsonArray& legalMoves,
                                                                   const QJsonValue& lastMove) override;
    // Differs from the plain move update below only in the winner and the cause, which come with a
    // move that ends the game.
    void updateBoardAndPlayerAndTurnAndLegalMovesIsEndOfGameCause(const QString& move, const QString& mover,
                                                                 const QString& turn, const QJsonArray& legalMoves,
                                                                 const QString& winner, const QString& cause) override;
    void updateBoardAndPlayerAndTurnAndLegalMoves(const QString& move, const QString& mover, const QString& turn,
                                                 const QJsonArray& legalMoves) override;

    // QXInvitationsAPIDelegate: the answers to play again.
    void inviteToGameFinishedSuccessfully() override;
    void inviteToGameAlreadySend() override;
    void inviteToGameFinishedWithError(const QString& error) override;

    // The pop-up's buttons.
    void buttonDrawPressedYES();
    void buttonDrawPressedNO();
    void buttonDrawPressedCancel();
    void buttonPopUp();
    void buttonShowOtherGamesPressed();
    void buttonClosePressed();

    // Touches.
    void registerWithTouchDispatcher() override;
    bool touchBeganWithEvent(ui::Touch* touch, ui::Event* event) override;
    void touchEndedWithEvent(ui::Touch* touch, ui::Event* event) override;
    // Takes a bare point, so a touch can be played through without building a ui::Touch or an
    // event.
    bool touchBeganAt(const QPointF& point);
    void touchEndedAt(const QPointF& point);

    // -- State (for the scene and tests)
    const std::shared_ptr<DraughtsGameNetwork>& draughtsGameNetwork() const { return network_; }
    // This accessor and the two after it hand out the live models, not copies: a change made
    // through them alters the layer's state at once but redraws nothing.
    DraughtsBoard& board() { return board_; }
    DraughtsPlayer& myDPlayer() { return me_; }
    DraughtsPlayer& oppDPlayer() { return opponent_; }
    // The reference follows later updates and dies with the layer; copy the list to keep a
    // snapshot.
    const QStringList& availableMoves() const { return availableMoves_; }
    bool pressedChecker() const { return pressedChecker_; }
    bool justChecked() const { return justChecked_; }
    bool popUpScreen() const { return popUpScreen_; }
    bool helpScreen() const { return helpScreen_; }
    bool didLoad() const { return didLoad_; }
    bool onceAgainWasPressed() const { return onceAgainWasPressed_; }
    int draughtsType() const { return draughtsType_; }
    int lastMoveX() const { return lastMoveX_; }
    int lastMoveY() const { return lastMoveY_; }
    int screenHeight() const { return screenHeight_; }
    QString appID() const { return appID_; }
    QString opponentId() const { return opponentId_; }
    QString oppName() const { return oppName_; }
    // Where the field in screen row a, column b has its lower-left corner, and its size.
    QPointF fieldCorner(int a, int b) const;
    QSizeF fieldSize() const { return fieldSize_; }
    // The field in the screen's orientation of a field in the server's.
    QPointF centreOfServerField(int row, int column) const;
    // The sprites of the local player's pieces and the target markers now shown.
    const std::vector<std::shared_ptr<game::Sprite>>& movableSprites() const { return movableSprites_; }
    const std::vector<std::shared_ptr<game::Sprite>>& availableSprites() const { return availableSprites_; }
    const std::shared_ptr<QXInvitationsAPI>& invitationsAPI() const { return invitationsAPI_; }
    // The pop-up on screen, or null.
    game::Node* popUp() const { return popUp_.get(); }
    // The image file of the game's graphics.
    QString imagePath(const QString& name) const;

private:
    // Takes the same four values as the public factory.
    void setUp(const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName,
               const QString& oppID);
    void showWaitingPicture();
    void setTurn(const QString& turn);
    void countPieces();
    void storeLegalMoves(const QJsonArray& legalMoves);
    void applyMove(const QString& move, const QString& mover);
    void drawBoard();
    void drawPlayersStrip(qreal width);
    void selectAtPoint(const QPointF& point);
    void removeMarkers();
    void showPopUp(const QString& title, const QString& message, int buttons);
    void showHelp();
    void removeEverything();
    // The caller receives shared ownership, so the sprite lasts only while the caller, a parent
    // node or a member keeps it.
    std::shared_ptr<game::Sprite> sprite(const QString& name) const;
    std::shared_ptr<DraughtsGameLayer> self();
    QString toScreen(const QString& text) const;

    // Held strongly while the layer is itself a delegate type, so a strong pointer back to the
    // layer would form a cycle and neither object would be freed.
    std::shared_ptr<DraughtsGameNetwork> network_;
    // Does not keep the context alive, although the factory is given a shared pointer. Lock it and
    // test the result for null before each use.
    std::weak_ptr<QXContextMutable> context_;
    QString appID_;
    QString opponentId_;
    QString oppName_;
    int draughtsType_ = 0;
    DraughtsBoard board_;
    DraughtsPlayer me_;
    DraughtsPlayer opponent_;
    // These are owning pointers: taking a sprite off the screen does not free it until it also
    // leaves this list, and a stale entry would still be there for code that searches the list.
    std::vector<std::shared_ptr<game::Sprite>> movableSprites_;
    QStringList availableMoves_;
    std::vector<std::shared_ptr<game::Sprite>> availableSprites_;
    std::shared_ptr<game::SpriteBatchNode> markers_;
    // popUp() returns this pointer without ownership, so a caller's copy may dangle once the
    // member is reset.
    std::shared_ptr<game::Node> popUp_;
    bool pressedChecker_ = false;
    bool justChecked_ = false;
    // Stored apart from popUp_, and popUpScreen() reads only this flag, so code that opens or
    // closes a pop-up has to keep the two in step.
    bool popUpScreen_ = false;
    bool helpScreen_ = false;
    bool didLoad_ = false;
    bool onceAgainWasPressed_ = false;
    // Whole numbers, unlike fieldSize_: an offset worked out as 16.5 would be stored as 16, while
    // a field width of 36.5 keeps its fraction.
    int positionX_ = 16;
    int positionY_ = 0;
    int screenHeight_ = 0;
    // Both coordinates start at 0, so a pair of zeros does not by itself show that a move has been
    // made.
    int lastMoveX_ = 0;
    int lastMoveY_ = 0;
    QSizeF fieldSize_{36, 36};
    std::shared_ptr<QXInvitationsAPI> invitationsAPI_;
};
