/*
 * Takes replies, typed text and taps in through its delegate interfaces and keeps the outcome in
 * two FallerGamePlayer objects, a board and a current and previous state number. FallerGameNetwork
 * turns server replies into calls on the parse methods here, and sendWord and the touch handlers
 * cover the way out. The scene passes quit, draw and surrender requests in from outside. What is
 * on screen is held as shared pointers to layers, sprites and batches, which stay null until
 * something is put in them.
 */
#pragma once

#include "games/faller/FallerGameBoard.h"
#include "games/faller/FallerGameNetworkDelegate.h"
#include "games/faller/FallerGamePlayer.h"
#include "modules/contacts/card/QXInvitationsAPIDelegate.h"
#include "platform/game/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// Pointers are all this header needs of these classes, so their headers stay out; code that calls
// through network() has to include the full type itself.
class FallerGameNetwork;
class QXContextMutable;
class QXInvitationsAPI;

namespace game {
class ColorLayer;
class Sprite;
class SpriteBatchNode;
} // namespace game

namespace ui {
class TextField;
}

// The balloon word game's screen: each player chooses a secret word, then both take turns
// guessing the other's word letter by letter on an alphabet; every wrong letter bursts one of
// the guesser's own ten balloons. The server decides hits, turns and the end; the screen sends
// the word and the letters and shows what the replies say, with the draw, surrender, error and
// end pop-ups. Make it with initWithContextAppIDOppNameOppID.
class FallerGameLayer : public game::Layer,
                        public FallerGameNetworkDelegate,
                        public ui::TextFieldDelegate,
                        public QXInvitationsAPIDelegate {
public:
    // Unscoped, so the values convert to the plain int that gameState_ and previousState_ store.
    // Zero is Guessing, a real state, so a zeroed number must not be read as "not set".
    enum State { Guessing = 0, WordEntry = 1, Starting = 2, Waiting = 3, Finished = 4, Draw = 5, Surrendered = 6 };

    // kHintText tells the player this same limit as literal text, so the two numbers have to
    // change together.
    static constexpr int kMaxWordLength = 26;
    static constexpr int kKeyTag = 200;
    static constexpr int kLetterTextTag = 300;
    static constexpr int kHintTag = 345;
    static constexpr int kTitleTag = 400;
    static constexpr int kSpinnerTag = 401;
    static constexpr int kStartTextTag = 402;
    static constexpr int kWaitingTag = 600;
    static constexpr int kBackLayerTag = 666; // also each burst
    static constexpr int kWordToGuessTag = 768;
    static constexpr int kErrorDimTag = 780;
    static constexpr int kErrorWindowTag = 781;
    static constexpr int kErrorTextTag = 782;
    static constexpr int kErrorButtonTag = 783;
    static constexpr int kFallTag = 1000;
    static constexpr int kBackgroundTag = 1001; // in a player's group: the figure
    static constexpr int kCloudTags[4] = {1003, 1004, 1005, 1006};
    static constexpr int kPopUpDimTag = 8999;
    static constexpr int kPopUpWindowTag = 9000;
    static constexpr int kPopUpPictureTag = 9001;
    static constexpr int kPopUpMenuTag = 9002;
    static constexpr int kPopUpTextTag = 9003;
    static constexpr int kOpponentBalloonTag = 20;
    static constexpr int kOpponentBatchTag = 10;
    static constexpr int kBurstDy = -200;

    // This text is the beginning of the four that follow, so a pop-up type has to be compared as a
    // whole: a startsWith test for it would also match surrender and every draw type.
    inline static const QString kEndOfGame = QStringLiteral("END_OF_GAME");
    inline static const QString kEndOfGameSurrender = QStringLiteral("END_OF_GAME_SURRENDER");
    inline static const QString kEndOfGameDraw = QStringLiteral("END_OF_GAME_DRAW");
    inline static const QString kEndOfGameDrawCancel = QStringLiteral("END_OF_GAME_DRAW_CANCEL");
    inline static const QString kEndOfGameDrawYesNo = QStringLiteral("END_OF_GAME_DRAW_YES_NO");

    // These literals hold Polish letters and are turned into UTF-16 when compiled, so the file
    // must stay saved as UTF-8.
    inline static const QString kStartText = QStringLiteral("Pompujemy balony... Chwila cierpliwości");
    inline static const QString kHintText = QStringLiteral("Wpisz hasło, które ma odgadnąć przeciwnik (max 26 znaków):");
    inline static const QString kWaitingText = QStringLiteral("Poczekaj na wysłanie słowa przez przeciwnika.");
    inline static const QString kMyTurnText = QStringLiteral("TWÓJ RUCH");
    inline static const QString kOpponentTurnText = QStringLiteral("RUCH PRZECIWNIKA");
    inline static const QString kDrawOfferedText = QStringLiteral("Proponujesz remis. Czekamy na odpowiedź przeciwnika...");
    inline static const QString kDrawQuestionText = QStringLiteral("Zaproponowano remis. Zgodzisz się?");
    inline static const QString kOpponentSurrenderedText = QStringLiteral("Twój przeciwnik się poddał!");
    inline static const QString kSurrenderedText = QStringLiteral("Poddałeś się!");
    // The marks a word may hold besides letters and single spaces.
    inline static const QString kMarks = QStringLiteral(".,;:[]{}()\"-!?");

    // Building takes two steps because self() and target() work only once a shared pointer owns
    // the object. Anything that needs them belongs after construction, in start(), not in the
    // constructor.
    static std::shared_ptr<FallerGameLayer> initWithContextAppIDOppNameOppID(
        const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName,
        const QString& oppID);
    // By the time this runs no shared pointer owns the layer, so shared_from_this would throw:
    // neither self() nor target() may be used from here.
    ~FallerGameLayer() override;

    // -- Sent by the scene
    void quitGame();
    void makeDraw();
    void makeSurrend();

    // -- FallerGameNetworkDelegate
    void loginSucceded(const QString& userName) override;
    // When a reply has no "bs" list, handOverReply passes just turn and type and leaves the other
    // five arguments empty. An empty player object then means "nothing was said", not that the
    // words and guesses are gone.
    void parseTurnTypeMoveDataPlayerOfMovePlayer1Player2(const QString& turn, const QString& type, const QString& move,
                                                         const QString& data, const QString& playerOfMove,
                                                         const QJsonObject& player1,
                                                         const QJsonObject& player2) override;
    // The winner comes through textOf, so a numeric 7 arrives as "7" and can be compared directly
    // with a player's qx_id by checkMyWin.
    void parseResultWithPlayer1Player2WinnerCause(const QJsonObject& player1, const QJsonObject& player2,
                                                  const QString& winner, const QString& cause) override;
    void setupFullBoardState() override;
    // handOverReply calls this for a single kind of refused move, the one for illegal characters,
    // and passes its own Polish text instead of the server's.
    void showErrorWithText(const QString& text) override;
    // A QSet has no fixed order, so the layout of the buttons cannot be taken from walking through
    // it.
    void showDialogPopUp(const QSet<QString>& buttons) override;
    void reactOnPopUp(const QString& response) override;
    void goBackToIM() override;

    // -- The word entry
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field, const ui::Range& range,
                                                                 const QString& replacement) override;
    // The return key arrives as the "\n" replacement.
    bool textFieldShouldReturn(ui::TextField* field) override;

    // -- Touches
    void registerWithTouchDispatcher() override;
    bool touchBeganWithEvent(ui::Touch* touch, ui::Event* event) override;
    void touchEndedWithEvent(ui::Touch* touch, ui::Event* event) override;

    // -- Buttons of the pop-ups
    void buttonOKPressed();
    void buttonDrawPressedCancel();
    void buttonDrawPressedYES();
    void buttonDrawPressedNO();
    void buttonOnceAgainPressed();
    void buttonShowOtherGamesPressed();
    void buttonClosePressed();

    // -- QXInvitationsAPIDelegate
    void inviteToGameFinishedWithError(const QString& error) override;
    void inviteToGameAlreadySend() override;
    void inviteToGameFinishedSuccessfully() override;

    // -- Drawing
    void showPopUpWithType(const QString& type);
    // Day pictures before 18:00 local time, night ones from 18:00 on.
    static bool isDayAt(const QDateTime& time);
    // Where the key of letter i stands (its lower-left corner) for a window width and key size.
    static QPointF keyPosition(int index, qreal width, const QSizeF& key);
    // The local word split into what shows white (letters not found) and red (found ones).
    static std::pair<QString, QString> wordWithProgress(const QString& word, const QString& opponentHits);

    // -- State, for the host and the tests
    int gameState() const { return gameState_; }
    int previousState() const { return previousState_; }
    bool isDay() const { return isDay_; }
    bool didOneSpace() const { return didOneSpace_; }
    bool onceAgainWasPressed() const { return onceAgainWasPressed_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    const FallerGamePlayer& myPlayer() const { return myFallerPlayer_; }
    const FallerGamePlayer& oppPlayer() const { return oppFallerPlayer_; }
    const FallerGameBoard& board() const { return fallerBoard_; }
    // Can be null, both before a field exists and after it has been destroyed, so test the result
    // before use.
    ui::TextField* inputForText() const { return inputForText_.data(); }
    bool isWordEntryShown() const;
    const std::shared_ptr<FallerGameNetwork>& network() const { return fallerGameNetwork_; }
    // Left belongs to the local player and right to the opponent. The pointer carries no ownership
    // and is null until that layer has been made.
    game::ColorLayer* playerLayer(bool local) const { return local ? playerLeftLayer_.get() : playerRightLayer_.get(); }
    game::ColorLayer* letterLayer() const { return bgLetterLayer_.get(); }
    // The strings as drawn this frame: start and end of each, local player's first.
    struct StringLine {
        QPointF from;
        QPointF to;
    };
    // Returned by value: the list is a snapshot and does not follow balloons that move afterwards.
    std::vector<StringLine> balloonStrings() const;

protected:
    // Protected, so std::make_shared<FallerGameLayer> cannot reach it, not even from the static
    // factory; creation has to go through the class itself or a derived type.
    FallerGameLayer();

private:
    void start(const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName,
               const QString& oppID);
    // A strong pointer to this layer. Stored in a callback that the layer itself owns, it would
    // form a cycle and the layer would never be freed; target() gives a weak pointer for such
    // cases.
    std::shared_ptr<FallerGameLayer> self() { return std::static_pointer_cast<FallerGameLayer>(shared_from_this()); }
    // Expires together with the layer and hides its type, so a holder can tell whether the layer
    // still lives but cannot call it.
    std::weak_ptr<const void> target() { return shared_from_this(); }
    QString path(const QString& fileName) const;
    static QString text(const QString& key);
    void assignWords(const QJsonObject& player1, const QJsonObject& player2);
    // player1 and player2 keep the order of the server's list, which does not say who is local, so
    // ownership has to be settled for each entry before its word or letters are stored.
    bool isOwn(const QJsonObject& entry) const;
    void sendWord();
    void burstBalloonOf(bool local);
    void openWordEntry();
    void fieldLeavesView();
    void removePopUp();

    // Drawing (FallerGameLayer+Drawing.cpp).
    void drawStartScreen();
    void drawSetupBackground();
    void drawWordEntry();
    void drawWaiting();
    void drawGuessingBackground();
    void drawPlayers();
    // The flag runs opposite to the arrays indexed by [opponent]: local true means index 0, local
    // false means index 1.
    void drawBalloons(bool local);
    void drawAlphabet();
    // The painter is borrowed from the caller and is of use only while its paint pass is active,
    // so it must not be kept.
    void drawStrings(QPainter& painter);
    void playBurst(bool local, int index, const QPointF& at);
    void blinkKey(game::Sprite* key);
    void playEndOfGame();
    void drawBareBackground();
    void addSky();
    void addCloudBand(const QString& image, qreal y, double period, int firstTag);
    void floatPopUp(const std::vector<int>& tags);
    std::shared_ptr<game::Sprite> sprite(const QString& fileName) const;

    std::shared_ptr<FallerGameNetwork> fallerGameNetwork_;
    std::shared_ptr<QXContextMutable> context_;
    std::shared_ptr<QXInvitationsAPI> invitationsAPI_;
    // Held by value, so both players start with ten whole balloons. FallerGamePlayer has no method
    // to refill them; assigning a newly built player does, but it also clears number, nick, word,
    // letters and flags.
    FallerGamePlayer myFallerPlayer_;
    FallerGamePlayer oppFallerPlayer_;
    // Both numbers begin at Starting, so until the first change the previous state equals the
    // current one.
    int gameState_ = Starting;
    int previousState_ = Starting;
    bool firstTime_ = true;
    bool onceAgainWasPressed_ = false;
    bool didOneSpace_ = false;
    FallerGameBoard fallerBoard_;
    // Shares ownership of its sprites, so an entry stays alive here even after its node has been
    // taken off the screen; the list has to be emptied along with the keys.
    std::vector<std::shared_ptr<game::Sprite>> touchableFields_;
    // Does not own the field. QPointer turns null by itself when the field is deleted, where a raw
    // pointer would be left dangling.
    QPointer<ui::TextField> inputForText_;
    QString appID_;
    QString opponentId_;
    QString oppName_;

    // Drawing.
    bool isDay_ = true;
    int screenWidth_ = 320;
    int screenHeight_ = 480;
    std::shared_ptr<game::Sprite> bg_;
    std::shared_ptr<game::Sprite> animationSpinner_;
    std::shared_ptr<game::ColorLayer> bgIntroLayer_;
    std::shared_ptr<game::ColorLayer> bgHousesLayer_;
    std::shared_ptr<game::ColorLayer> bgCloudLayer_;
    std::shared_ptr<game::ColorLayer> bgCloudLayer2_;
    std::shared_ptr<game::ColorLayer> bgLetterLayer_;
    std::shared_ptr<game::ColorLayer> playerLeftLayer_;
    std::shared_ptr<game::ColorLayer> playerRightLayer_;
    std::shared_ptr<game::ColorLayer> endLayerInfo_;
    // Colour codes run from "1" to "4", so the opponent's balloon 6, coded "3", belongs to [1][2].
    // A burst balloon is coded "0" and would give index -1, so it must be skipped before the
    // lookup.
    std::shared_ptr<game::SpriteBatchNode> balloonBatches_[2][4]; // [opponent][colour - 1]
    std::shared_ptr<game::SpriteBatchNode> activeLetter_;
    std::shared_ptr<game::SpriteBatchNode> inActiveLetter_;
    std::shared_ptr<game::Sprite> playerSprite_;
    int leftPlayerX_ = 0;
    int rightPlayerX_ = 0;
    int playerWidth_ = 0;
    int playersHeightConst_ = 0;
    int distanceBetweenPlayerAndBaloons_ = 40;
    // The offsets are kept as text and need converting before any arithmetic. Each list must reach
    // the balloon's index, since reading a QStringList past its end is not allowed.
    QStringList xDiff_[2]; // [opponent][balloon]
    QStringList yDiff_[2];
    bool canDrawLineFromPLayerToBaloons_ = false;
};
