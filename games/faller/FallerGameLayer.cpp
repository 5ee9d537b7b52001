/*
 * Runs a two-player game in which both sides enter a word, then guess letters, and a missed letter
 * costs the guesser a balloon. The network object reports back to the layer: setup and move
 * messages choose gameState_, fill the two player objects and lead to setupFullBoardState, and a
 * result message ends the game. Input goes the other way, from the text field, the letter keys and
 * the dialogue buttons to fallerGameNetwork_. start must run before the other methods, since it
 * creates that object, and loginSucceded must deliver the own id before message entries can be
 * told apart.
 */
#include "games/faller/FallerGameLayer.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "games/core/GameManager.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/faller/FallerGameNetwork.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/StringTable.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/game/TouchDispatcher.h"
#include "platform/ui/TextField.h"

namespace {

QString entryText(const QJsonObject& entry, const char* key)
{
    return FallerGameNetwork::textOf(entry.value(QString::fromLatin1(key)));
}

} // namespace

FallerGameLayer::FallerGameLayer()
{
    // Where each balloon floats from the hand; a burst one's string hangs down (dy -200).
    for (int side = 0; side < 2; ++side) {
        // Both lists are indexed by balloon, with side 0 for the local player and side 1 for the
        // opponent. Each side has its own copy because burstBalloonOf overwrites single entries of
        // yDiff_.
        xDiff_[side] = QStringList{"-1", "40", "-25", "15", "1", "10", "25", "-25", "-25", "1"};
        yDiff_[side] = QStringList{"-1", "-30", "5", "-20", "-20", "15", "-5", "-40", "-15", "1"};
    }
}

std::shared_ptr<FallerGameLayer> FallerGameLayer::initWithContextAppIDOppNameOppID(
    const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName, const QString& oppID)
{
    // start hands out self(), a shared pointer to this layer, so the layer must already belong to
    // a shared_ptr. That is why this work is not done in the constructor.
    std::shared_ptr<FallerGameLayer> layer(new FallerGameLayer());
    layer->start(context, appID, oppName, oppID);
    return layer;
}

void FallerGameLayer::start(const std::shared_ptr<QXContextMutable>& context, const QString& appID,
                            const QString& oppName, const QString& oppID)
{
    context_ = context;
    fallerGameNetwork_ = std::make_shared<FallerGameNetwork>();
    fallerGameNetwork_->initWithContextAndDelegateAppIDOppID(context, self(), appID, oppID);
    appID_ = appID;
    opponentId_ = oppID;
    oppName_ = oppName;
    // Makes the first "MOVE" replay the misses made so far instead of looking at the latest letter
    // alone.
    firstTime_ = true;
    if (context && context->profile())
        myFallerPlayer_.setNick(context->profile()->name());
    setIsTouchEnabled(true);
    const QSizeF size = boundingBox().size();
    screenWidth_ = int(size.width());
    // The layout follows the view's own height: a 460-point view taken as 480 points high
    // pushed the title and the balloons up under the host's bar.
    screenHeight_ = int(size.height());
    isDay_ = isDayAt(fnd::Clock::shared()->now());
    gameState_ = Starting;
    onceAgainWasPressed_ = false;
    didOneSpace_ = false;
    drawStartScreen();
}

FallerGameLayer::~FallerGameLayer()
{
    // The API object can outlive the layer if someone else holds it, so it must not keep a
    // delegate that is going away.
    if (invitationsAPI_)
        invitationsAPI_->setDelegate({});
    // The field was made with a plain new in openWordEntry and sits in the engine's view, so the
    // layer has to take it out and delete it itself. The delegate is cleared first so that removal
    // cannot call back into a layer under destruction.
    if (inputForText_) {
        inputForText_->setDelegate({});
        if (inputForText_->superview())
            inputForText_->removeFromSuperview();
        delete inputForText_.data();
    }
    // quitGame and the result handler disconnect too, so disconnectFromGame has to cope with being
    // called more than once.
    if (fallerGameNetwork_)
        fallerGameNetwork_->disconnectFromGame();
}

QString FallerGameLayer::text(const QString& key)
{
    return fnd::localizedString(key);
}

QString FallerGameLayer::path(const QString& fileName) const
{
    return QXGamesGraphicsController::getPathForResourceFileName(14, fileName);
}

// ---- Sent by the scene ----------------------------------------------------------------------

void FallerGameLayer::quitGame()
{
    // The field is a subview of the engine's view and not a child of this layer, so it would stay
    // on screen when the scene goes.
    fieldLeavesView();
    fallerGameNetwork_->disconnectFromGame();
}

void FallerGameLayer::makeDraw()
{
    fallerGameNetwork_->makeMoveWithActionWithData(QStringLiteral("DRAW"), QStringLiteral("INIT"), QString());
}

void FallerGameLayer::makeSurrend()
{
    fallerGameNetwork_->makeSurrender();
}

void FallerGameLayer::goBackToIM()
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

// ---- Replies --------------------------------------------------------------------------------

void FallerGameLayer::loginSucceded(const QString& userName)
{
    myFallerPlayer_.setQx_id(userName);
}

// Tells whether an entry belongs to the local player. Before loginSucceded the own id is empty and
// the answer is false for any entry; without that check an entry whose "pn" reads as empty would
// match.
bool FallerGameLayer::isOwn(const QJsonObject& entry) const
{
    return !entry.isEmpty() && !myFallerPlayer_.qx_id().isEmpty() && entryText(entry, "pn") == myFallerPlayer_.qx_id();
}

// Fills both players from the two entries, which may come in either order. The letters are crossed
// over: a player's word comes from the own entry, the hits and misses from the other one. If the
// own entry holds w "TREE", h "E" and m "X", then my word is TREE while the opponent has hit E and
// missed X. The balloon code relies on this when it looks up a mover's letter in that mover's
// misLet.
void FallerGameLayer::assignWords(const QJsonObject& player1, const QJsonObject& player2)
{
    const QJsonObject* own = nullptr;
    const QJsonObject* other = nullptr;
    if (isOwn(player1)) {
        own = &player1;
        other = &player2;
    } else if (isOwn(player2)) {
        own = &player2;
        other = &player1;
    } else {
        // With no own entry, both players keep the words and letters they had.
        return;
    }
    myFallerPlayer_.setPlayerWord(entryText(*own, "w"));
    myFallerPlayer_.setHitLet(entryText(*other, "h"));
    myFallerPlayer_.setMisLet(entryText(*other, "m"));
    oppFallerPlayer_.setPlayerWord(entryText(*other, "w"));
    oppFallerPlayer_.setHitLet(entryText(*own, "h"));
    oppFallerPlayer_.setMisLet(entryText(*own, "m"));
}

// Handles setup and move messages and ignores other types. A setup message decides between
// entering a word and waiting; a move message brings words, turn and balloons up to date before
// the board is set up again.
void FallerGameLayer::parseTurnTypeMoveDataPlayerOfMovePlayer1Player2(const QString& turn, const QString& type,
                                                                      const QString&, const QString& data,
                                                                      const QString& playerOfMove,
                                                                      const QJsonObject& player1,
                                                                      const QJsonObject& player2)
{
    if (type != FallerGameNetwork::kSetup && type != QStringLiteral("MOVE"))
        return;
    const QString& me = myFallerPlayer_.qx_id();
    // The opponent is whichever entry is not the own one. The id is settled before the type is
    // looked at, because the burst check below compares it with playerOfMove.
    if (isOwn(player1)) {
        const QString second = entryText(player2, "pn");
        if (!player2.isEmpty() && second != me)
            oppFallerPlayer_.setQx_id(second);
    } else if (!player1.isEmpty()) {
        oppFallerPlayer_.setQx_id(entryText(player1, "pn"));
    }

    if (type == FallerGameNetwork::kSetup) {
        // No entries means that nobody has sent a word, so the player is asked for one. The own
        // entry alone means that the opponent's word is still awaited.
        if (player1.isEmpty() && player2.isEmpty()) {
            gameState_ = WordEntry;
            setupFullBoardState();
        } else if ((isOwn(player1) && player2.isEmpty()) || (isOwn(player2) && player1.isEmpty())) {
            gameState_ = Waiting;
            setupFullBoardState();
        } else if (isOwn(player1)) {
            // Both words are in; the guessing starts with the first "MOVE".
        } else if (gameState_ != WordEntry) {
            // The test above keeps a repeated setup message from setting up the word entry a
            // second time while the player is in it.
            gameState_ = WordEntry;
            setupFullBoardState();
        }
        return;
    }

    // Must come before the board parsing and the bursts, which both read the letters stored here.
    assignWords(player1, player2);
    oppFallerPlayer_.setNick(oppName_);
    const bool mine = myFallerPlayer_.checkMyTurn(turn);
    myFallerPlayer_.setIsMyTurn(mine);
    GameManager::sharedGameManager()->setTurnInfoToIM(mine);
    oppFallerPlayer_.setIsMyTurn(!mine);
    fallerBoard_.parseHitsAndMissesAndOpp(myFallerPlayer_, oppFallerPlayer_);
    gameState_ = Guessing;
    if (firstTime_) {
        // One balloon goes for each missed letter, so an opponent misLet of "QX" bursts two. This
        // runs before setupFullBoardState, so the board is set up with the changed offsets and
        // balloon values; burstBalloonOf copes with sprites that do not exist yet.
        for (qsizetype i = 0; i < oppFallerPlayer_.misLet().size(); ++i)
            burstBalloonOf(false);
        for (qsizetype i = 0; i < myFallerPlayer_.misLet().size(); ++i)
            burstBalloonOf(true);
    } else if (!data.isEmpty()) {
        // The mover loses a balloon only if the letter is among the mover's own misses; a hit
        // leaves the balloons alone. The size test matters because a longer piece of text could
        // also be found inside misLet.
        if (!oppFallerPlayer_.qx_id().isEmpty() && playerOfMove == oppFallerPlayer_.qx_id()
            && oppFallerPlayer_.misLet().contains(data) && data.size() == 1)
            burstBalloonOf(false);
        else if (myFallerPlayer_.checkMyTurn(playerOfMove) && myFallerPlayer_.misLet().contains(data)
                 && data.size() == 1)
            burstBalloonOf(true);
    }
    setupFullBoardState();
}

// Takes one balloon from a player, both on screen and in the player's data. shotBallon picks the
// index, and the value there is a batch number counted from 1. For the opponent, value "3" at
// index 4 means the sprite tagged kOpponentBalloonTag + 4 in balloonBatches_[1][2].
void FallerGameLayer::burstBalloonOf(bool local)
{
    FallerGamePlayer& player = local ? myFallerPlayer_ : oppFallerPlayer_;
    const int index = player.shotBallon();
    // This must precede the conversion below, as kBurst is not a batch number and must not be used
    // to index balloonBatches_.
    if (player.getBalloonValueAtIndex(index) == FallerGamePlayer::kBurst)
        return; // all ten are gone already
    const int code = player.getBalloonValueAtIndex(index).toInt();
    QPointF at;
    if (auto* batch = balloonBatches_[local ? 0 : 1][code - 1].get()) {
        if (auto balloon = batch->childByTag(local ? index : kOpponentBalloonTag + index)) {
            // The position is copied before the sprite is removed, since the burst is played at
            // that spot afterwards.
            at = balloon->position();
            balloon->removeFromParentAndCleanup(true);
            playBurst(local, index, at);
        }
    }
    // Done even when no sprite was found, so that a board set up later shows this string hanging.
    yDiff_[local ? 0 : 1][index] = QString::number(kBurstDy);
    player.removeBallon(index);
}

// Ends the game. The cause selects the closing screen; a cause not listed here changes no state,
// but the turn is still taken away and the connection closed.
void FallerGameLayer::parseResultWithPlayer1Player2WinnerCause(const QJsonObject& player1, const QJsonObject& player2,
                                                               const QString& winner, const QString& cause)
{
    // Keeps the layer alive until the method returns, even if one of the calls below drops the
    // last other reference; members are still used on the final line.
    const auto keep = self();
    auto manager = GameManager::sharedGameManager();
    manager->resultChanded(true);
    assignWords(player1, player2);
    myFallerPlayer_.checkMyWin(winner);
    oppFallerPlayer_.checkMyWin(winner);
    myFallerPlayer_.setIsMyTurn(false);
    manager->setTurnInfoToIM(false);
    if (cause == QStringLiteral("NORMAL")) {
        fallerBoard_.parseHitsAndMissesAndOpp(myFallerPlayer_, oppFallerPlayer_);
        gameState_ = Finished;
        setupFullBoardState();
        playEndOfGame();
    } else if (cause == QStringLiteral("DRAW")) {
        gameState_ = Draw;
        setupFullBoardState();
        if (winner == QStringLiteral("draw"))
            showPopUpWithType(kEndOfGameDraw);
    } else if (cause == QStringLiteral("SURRENDER")) {
        gameState_ = Surrendered;
        myFallerPlayer_.checkMyWin(winner);
        oppFallerPlayer_.checkMyWin(winner);
        showPopUpWithType(kEndOfGameSurrender);
    }
    fallerGameNetwork_->disconnectFromGame();
}

// ---- Draw dialogues -------------------------------------------------------------------------

void FallerGameLayer::removePopUp()
{
    // The pop-up's tags must stay a contiguous range for this loop. The inner while clears several
    // children sharing a tag, where a single call would leave some behind.
    for (int tag = kPopUpDimTag; tag <= kPopUpTextTag; ++tag)
        while (getChildByTag(tag))
            removeChildByTagCleanup(tag);
}

// Shows the draw dialogue over a running game. The number of buttons picks the kind: one gives the
// cancel dialogue, two give the yes/no one.
void FallerGameLayer::showDialogPopUp(const QSet<QString>& buttons)
{
    removePopUp();
    if (bgIntroLayer_) {
        bgIntroLayer_->removeFromParentAndCleanup(true);
        bgIntroLayer_.reset();
    }
    removeChildByTagCleanup(kHintTag);
    // Saved before gameState_ is overwritten, because reactOnPopUp returns to this state when the
    // draw is cancelled or refused.
    previousState_ = gameState_;
    gameState_ = Draw;
    if (buttons.size() == 1)
        showPopUpWithType(kEndOfGameDrawCancel);
    else if (buttons.size() == 2)
        showPopUpWithType(kEndOfGameDrawYesNo);
}

void FallerGameLayer::reactOnPopUp(const QString& response)
{
    if (response == QStringLiteral("CANCEL") || response == QStringLiteral("NO")) {
        removePopUp();
        gameState_ = previousState_;
        setupFullBoardState();
    } else if (response == QStringLiteral("YES")) {
        // The state stays Draw here, as an accepted draw does not resume the guessing.
        removePopUp();
    }
}

// ---- The word entry -------------------------------------------------------------------------

bool FallerGameLayer::isWordEntryShown() const
{
    return inputForText_ && inputForText_->superview();
}

// Takes the field off the view but keeps the object, which openWordEntry then reuses.
void FallerGameLayer::fieldLeavesView()
{
    if (inputForText_ && inputForText_->superview()) {
        if (inputForText_->isFirstResponder())
            inputForText_->resignFirstResponder();
        inputForText_->removeFromSuperview();
    }
}

void FallerGameLayer::openWordEntry()
{
    if (!inputForText_) {
        // At a width of 320 the field starts at y 215 and is 318 wide, so it reaches the right
        // edge.
        inputForText_ = new ui::TextField(QRectF(2, screenWidth_ / 2 + 55, screenWidth_ - 2, 26));
        inputForText_->setOpaque(false);
        inputForText_->setTextAlignment(ui::TextAlignment::Center);
        inputForText_->setReturnKeyType(ui::ReturnKeyType::Go);
        inputForText_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        inputForText_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
    }
    inputForText_->setEnabled(true);
    // The text and didOneSpace_ are reset together, because the flag describes what has been typed
    // so far.
    inputForText_->setText(QString());
    didOneSpace_ = false;
    if (auto* view = game::Director::sharedDirector().view(); view && inputForText_->superview() != view)
        view->addSubview(inputForText_);
    inputForText_->becomeFirstResponder();
}

bool FallerGameLayer::textFieldShouldReturn(ui::TextField* field)
{
    // The return key is passed on as a typed "\n", so that sending a word has a single path with
    // its checks in the change handler.
    if (field)
        textFieldShouldChangeCharactersInRangeReplacementString(field, ui::Range{field->text().size(), 0},
                                                                 QStringLiteral("\n"));
    return false;
}

void FallerGameLayer::sendWord()
{
    const QString word = inputForText_->text();
    inputForText_->resignFirstResponder();
    // The field accepts small letters too, so the word is put into upper case before it leaves.
    fallerGameNetwork_->sendWordForSetup(word.toUpper());
    // Stops further editing once the word is sent; openWordEntry enables the field again.
    inputForText_->setEnabled(false);
}

// Decides on each edit before it is applied: true lets it through, false drops it. A "\n" is never
// inserted; it sends the word if the field is not empty.
bool FallerGameLayer::textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field,
                                                                              const ui::Range& range,
                                                                              const QString& replacement)
{
    const QString current = field ? field->text() : QString();
    if (replacement == QStringLiteral("\n")) {
        if (!current.isEmpty() && field == inputForText_.data())
            sendWord();
        return false;
    }
    // Only pure insertions are stopped at the limit. An edit that replaces existing characters has
    // a range length above 0 and can still pass in a full field.
    if (current.size() >= kMaxWordLength && range.length == 0)
        return false;
    if (FallerGameBoard::letters().contains(replacement))
        return true;
    if (FallerGameBoard::lettersSmall().contains(replacement) || replacement.isEmpty()
        || (replacement.size() == 1 && kMarks.contains(replacement))) {
        // A small letter or mark allows the next space. In "a b c" the b clears the flag set by
        // the first space, so the second is accepted, while two spaces in a row are refused.
        didOneSpace_ = false;
        return true;
    }
    if (replacement == QStringLiteral(" ")) {
        if (didOneSpace_)
            return false;
        didOneSpace_ = true;
        return true;
    }
    return false;
}

// ---- Guessing -------------------------------------------------------------------------------

void FallerGameLayer::registerWithTouchDispatcher()
{
    game::Director::sharedDirector().touchDispatcher().addTargetedDelegate(targetedDelegate(), 0, true);
}

bool FallerGameLayer::touchBeganWithEvent(ui::Touch*, ui::Event*)
{
    return myFallerPlayer_.isMyTurn();
}

void FallerGameLayer::touchEndedWithEvent(ui::Touch* touch, ui::Event*)
{
    // Checked again because the turn can end between finger down and finger up, for instance when
    // a result arrives.
    if (!myFallerPlayer_.isMyTurn())
        return;
    for (const auto& key : touchableFields_) {
        const game::Node* parent = key->parent();
        // A bounding box is given in the parent's coordinates, so the touch is converted to that
        // space before the comparison.
        if (!parent || !key->boundingBox().contains(parent->convertTouchToNodeSpace(touch)))
            continue;
        // Key tags are kKeyTag plus the board position, so the key tagged kKeyTag + 4 stands for
        // the letter at position 4.
        const int index = key->tag() - kKeyTag;
        fallerBoard_.setUsed(index);
        blinkKey(key.get());
        fallerGameNetwork_->guessLetter(fallerBoard_.getLetterAtPosition(index));
        // Ends the turn at once instead of waiting for the reply, so a quick second tap cannot
        // send another letter. The next "MOVE" message sets the turn anew.
        myFallerPlayer_.setIsMyTurn(false);
        return;
    }
}

// ---- Buttons --------------------------------------------------------------------------------

void FallerGameLayer::buttonOKPressed()
{
    for (int tag = kErrorDimTag; tag <= kErrorButtonTag; ++tag)
        removeChildByTagCleanup(tag);
    // The field comes back empty, so the player types the word from scratch.
    openWordEntry();
}

void FallerGameLayer::buttonDrawPressedCancel()
{
    fallerGameNetwork_->makeFinalMoveForDrawCANCEL();
}

void FallerGameLayer::buttonDrawPressedYES()
{
    fallerGameNetwork_->makeFinalMoveForDrawYES();
}

void FallerGameLayer::buttonDrawPressedNO()
{
    fallerGameNetwork_->makeFinalMoveForDrawNO();
}

void FallerGameLayer::buttonOnceAgainPressed()
{
    // One invitation per layer: the flag is cleared in start alone, so repeated taps do nothing.
    if (onceAgainWasPressed_)
        return;
    onceAgainWasPressed_ = true;
    invitationsAPI_ = QXInvitationsAPI::initWithContextAndDelegate(context_, std::static_pointer_cast<QXInvitationsAPIDelegate>(self()));
    // The id must be numeric text, as toLongLong gives 0 for anything else.
    invitationsAPI_->inviteToGameRequestWithUserAndGame(opponentId_.toLongLong(), appID_);
}

void FallerGameLayer::buttonShowOtherGamesPressed()
{
    GameManager::sharedGameManager()->runSceneWithID(2);
}

void FallerGameLayer::buttonClosePressed()
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

void FallerGameLayer::inviteToGameFinishedWithError(const QString&)
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

void FallerGameLayer::inviteToGameAlreadySend()
{
    // An invitation that is already out serves the same purpose as a new one, so it counts as
    // success.
    inviteToGameFinishedSuccessfully();
}

void FallerGameLayer::inviteToGameFinishedSuccessfully()
{
    // Removing the children and changing the scene may release the layer, so this reference holds
    // it until the method is done.
    const auto keep = self();
    removeAllChildrenWithCleanup(true);
    GameManager::sharedGameManager()->runSceneWithID(14);
}
