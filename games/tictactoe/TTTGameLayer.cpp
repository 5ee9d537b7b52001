/*
 * Runs one player's side of a network tic-tac-toe game: server replies become board state, turn
 * flags and drawings, and button presses become requests to the network object. The factory
 * creates that network object with the layer as its delegate and puts up a loading screen. Login
 * then supplies the player's own id, a full board state starts play, and single moves update it. A
 * result disconnects, keeps its cause and winner in members, and lets a timer open the closing
 * pop-up from them. The scene and both players are reached through weak pointers, so code that
 * needs them locks them first and skips its work when they are gone.
 */
#include "games/tictactoe/TTTGameLayer.h"

#include "games/core/GameManager.h"
#include "games/core/GameNetworkWords.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/tictactoe/TTTFieldCode.h"
#include "games/tictactoe/TTTGameNetwork.h"
#include "games/tictactoe/TTTGamePlayer.h"
#include "games/tictactoe/TTTGameScene.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "platform/foundation/StringTable.h"
#include "platform/game/Animate.h"
#include "platform/game/Animation.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Director.h"
#include "platform/game/FadeTo.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/MoveTo.h"
#include "platform/game/RepeatForever.h"
#include "platform/game/Sprite.h"
#include "platform/game/Texture2D.h"
#include "platform/game/TextureCache.h"

namespace W = GameNetworkWords;

namespace {

// These five names select the text and buttons in drawEndOfGame; they are separate from the causes
// that come with a result, which showEndOfGamePopUp translates into them.
const QString kEndOfGame = QStringLiteral("END_OF_GAME");
const QString kEndOfGameSurrender = QStringLiteral("END_OF_GAME_SURRENDER");
const QString kEndOfGameDraw = QStringLiteral("END_OF_GAME_DRAW");
const QString kEndOfGameDrawCancel = QStringLiteral("END_OF_GAME_DRAW_CANCEL");
const QString kEndOfGameDrawYesNo = QStringLiteral("END_OF_GAME_DRAW_YES_NO");
// The next three are compared with the cause of a result in parseResultWithLineDataWinnerCause and
// showEndOfGamePopUp, so they must match the received text exactly, including case.
const QString kNormal = QStringLiteral("NORMAL");
const QString kDrawCause = QStringLiteral("DRAW");
const QString kSurrenderCause = QStringLiteral("SURRENDER");
// Stands in the winner field instead of a player's id when a game ends in a draw.
const QString kDrawWinner = QStringLiteral("draw");

constexpr double kFadeDuration = 0.6;
constexpr double kSlideDuration = 2.0;
// Opacity on a scale of 0 to 255, so the game stays visible at about half brightness behind a
// pop-up.
constexpr std::uint8_t kDimmed = 125;
constexpr double kResultPopUpDelay = 1.5;
// The depths decide what covers what: help at 10 lies under a pop-up at 20 and its buttons at 21,
// and an error at 30 lies over them all. Keep these gaps when adding another overlay.
constexpr int kPopUpDepth = 20;
constexpr int kHelpDepth = 10;
constexpr int kErrorDepth = 30;

std::shared_ptr<game::ColorLayer> dimmingLayer(qreal width, qreal height)
{
    // The colour starts with alpha 0, so the layer is invisible when added and the fade brings it
    // up to kDimmed in 0.6 seconds.
    auto layer = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, width, height);
    layer->runAction(game::FadeTo::actionWithDurationOpacity(kFadeDuration, kDimmed));
    return layer;
}

std::shared_ptr<game::Label> blackText(const QString& text, const QSizeF& box, qreal size)
{
    auto label = game::Label::labelWithStringDimensionsAlignmentFontNameFontSize(text, box, ui::TextAlignment::Center,
                                                                                 TTTGameLayer::kFont, size);
    label->setColor(game::kBlack);
    return label;
}

} // namespace

std::shared_ptr<TTTGameLayer> TTTGameLayer::initWithSceneAppIDOppNameOppIDContextMyPlayerOppPlayer(
    const std::shared_ptr<TTTGameScene>& scene, const QString& appID, const QString& oppName, const QString& oppID,
    const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<TTTGamePlayer>& myPlayer,
    const std::shared_ptr<TTTGamePlayer>& oppPlayer)
{
    // The shared pointer has to exist before the rest of the setup, because the layer hands itself
    // to the network object as delegate. That is why this work is done here and not in the
    // constructor.
    std::shared_ptr<TTTGameLayer> layer(new TTTGameLayer());
    layer->setIsTouchEnabled(true);
    layer->gameState_ = Starting;
    layer->tttScene_ = scene;
    layer->myTttPlayer_ = myPlayer;
    layer->oppTttPlayer_ = oppPlayer;
    layer->appID_ = appID;
    layer->oppName_ = oppName;
    layer->opponentId_ = oppID;
    layer->context_ = context;
    layer->onceAgainWasPressed_ = false;
    const int height = int(layer->contentSize().height());
    // A content height of 460 is laid out as 480, so the vertical middle becomes 240 instead of
    // 230; other heights are used unchanged. Code that centres on screenHeight_ therefore differs
    // from code that uses contentSize().
    layer->screenHeight_ = height == 460 ? 480 : height;
    layer->tttGameNetwork_ = std::make_shared<TTTGameNetwork>();
    layer->tttGameNetwork_->initWithContextAndDelegateAppIDOppID(context, layer, appID, oppID);
    layer->showLoadingScreen();
    layer->setCameraZoom(1.0);
    return layer;
}

TTTGameLayer::~TTTGameLayer()
{
    // The delegate is cleared before the reference is dropped, since the invitations object could
    // outlive this layer if something else holds it and would then still have its old delegate
    // set.
    if (invitationsAPI_)
        invitationsAPI_->setDelegate({});
    invitationsAPI_.reset();
    if (tttGameNetwork_)
        tttGameNetwork_->disconnectFromGame();
}


std::shared_ptr<TTTGameLayer> TTTGameLayer::self()
{
    // Works only while a shared pointer owns the layer; shared_from_this throws otherwise, so this
    // must not be called from the constructor or the destructor.
    return std::static_pointer_cast<TTTGameLayer>(shared_from_this());
}

QString TTTGameLayer::imagePath(const QString& fileName) const
{
    return TTTGameScene::imagePath(fileName);
}

void TTTGameLayer::showLoadingScreen()
{
    const qreal width = contentSize().width();
    // Positions are offsets from the middle: with a screen height of 480 the picture is centred at
    // 190, the text at 140 and the spinner at 210.
    const qreal half = screenHeight_ / 2.0;
    if (auto picture = game::Sprite::spriteWithFile(imagePath(QStringLiteral("tictactoe_start.png")))) {
        picture->setPosition(QPointF(width / 2, half - 50));
        addChild(picture, 0, kLoadingPictureTag);
    }
    QSizeF box(width - 80, 100);
    // The window image is loaded only for its size, so that the text wraps inside it with a
    // margin. If it cannot be loaded, the box computed from the layer width is kept.
    if (const auto window = game::TextureCache::sharedTextureCache().addImage(imagePath(QStringLiteral("tictactoe_window.png"))))
        box = QSizeF(window->contentSize().width() - 80, window->contentSize().height() - 50);
    auto text = blackText(fnd::localizedString(kLoadingText), box, 20);
    text->setPosition(QPointF(width / 2, half - 100));
    addChild(text, 1, kLoadingTextTag);
    if (auto spinner = game::Sprite::spriteWithFile(imagePath(QStringLiteral("tictactoe_spinner1.png")))) {
        spinner->setPosition(QPointF(width / 2, half - 30));
        QStringList frames;
        // Image 1 is just the sprite's starting picture; the loop runs over images 2 to 7. Six
        // frames at 0.9 / 6 = 0.15 seconds make one round last 0.9 seconds.
        for (int i = 2; i <= 7; ++i)
            frames << imagePath(QStringLiteral("tictactoe_spinner%1.png").arg(i));
        const auto animation = game::Animation::animationWithFilesDelay(frames, 0.9 / 6);
        // Passing false keeps the animation from going back to image 1 at the end of a round,
        // which would show as a flicker on each repeat.
        spinner->runAction(game::RepeatForever::actionWithAction(
            game::Animate::actionWithAnimationRestoreOriginalFrame(animation, false)));
        addChild(spinner, 1, kSpinnerTag);
    }
}

// ---- Server replies ----------------------------------------------------------------------------

void TTTGameLayer::loginSucceded(const QString& userName)
{
    // This id is what turn, sign and winner are later compared with, so it has to be set before a
    // board state or result is handled.
    if (const auto me = myTttPlayer_.lock())
        me->setQx_id(userName);
}

void TTTGameLayer::applyTurn(const QString& turnPlayer)
{
    const auto me = myTttPlayer_.lock();
    const auto opponent = oppTttPlayer_.lock();
    if (!me || !opponent)
        return;
    // Only the player's own id is tested: any other value, even an empty one, gives the turn to
    // the opponent. The two flags therefore always end up opposite.
    const bool mine = turnPlayer == me->qx_id();
    me->setIsMyTurn(mine);
    opponent->setIsMyTurn(!mine);
    GameManager::sharedGameManager()->setTurnInfoToIM(mine);
}

void TTTGameLayer::redrawControls()
{
    // Puts the turn field, panel and help button back after the help screen is closed or a draw
    // offer is cancelled or refused. Nothing is drawn unless the scene and both players still
    // exist.
    const auto scene = tttScene_.lock();
    const auto me = myTttPlayer_.lock();
    const auto opponent = oppTttPlayer_.lock();
    if (!scene || !me || !opponent)
        return;
    scene->drawTurnFieldOppPlayer(*me, *opponent);
    scene->drawPanel();
    scene->drawHelpButton();
}

void TTTGameLayer::setupFullBoardStateOPlayerXPlayerTurnPlayerLastMove(const QString& codes, const QString& oPlayer,
                                                                        const QString& xPlayer,
                                                                        const QString& turnPlayer,
                                                                        const QString& lastMove)
{
    const auto me = myTttPlayer_.lock();
    const auto opponent = oppTttPlayer_.lock();
    if (!me || !opponent)
        return;
    gameState_ = InPlay;
    // The signs are set as a pair so that one player is X and the other is not. If the player's id
    // matches neither name, both keep the sign they had.
    if (me->qx_id() == oPlayer) {
        me->setAmIX(false);
        opponent->setAmIX(true);
    } else if (me->qx_id() == xPlayer) {
        me->setAmIX(true);
        opponent->setAmIX(false);
    }
    applyTurn(turnPlayer);

    // Starting from an empty board makes the received codes the whole truth; marks from an earlier
    // state cannot remain.
    tttBoard_ = TTTGameBoard();
    for (const TTTFieldCode& code : TTTFieldCode::readCodes(codes)) {
        tttBoard_.replaceObjectAtXAndYVal(code.x, code.y, code.sign);
        // Without an explicit last move, each code overwrites the one before, so the final code in
        // the list counts as the last move. Codes for (3,4), (5,5) and (7,2) leave 7 and 2.
        if (lastMove.isEmpty()) {
            lastMoveX_ = code.x;
            lastMoveY_ = code.y;
        }
    }
    drawSetupMarks();
    if (const auto scene = tttScene_.lock()) {
        scene->drawTurnFieldOppPlayer(*me, *opponent);
        scene->drawPanel();
        scene->drawHelpButton();
    }
    if (lastMove.isEmpty()) {
        focusViewForLastMark();
        scheduleOnce(QStringLiteral("checkIfMarkWithDelay:"), [this](double) { checkIfMarkWithDelay(); }, 0.7);
        return;
    }
    // An explicit last move takes the place of the guess from the list. If it cannot be read, the
    // earlier coordinates stay.
    if (const auto move = TTTFieldCode::readMove(lastMove)) {
        lastMoveX_ = move->x;
        lastMoveY_ = move->y;
    }
    focusViewForLastMark();
}

void TTTGameLayer::stopBlinking()
{
    if (!spriteToBlink_)
        return;
    spriteToBlink_->stopActionByTag(kBlinkActionTag);
    // The blink may be stopped halfway through a fade, so full opacity is restored by hand;
    // otherwise the mark could stay half transparent.
    spriteToBlink_->setOpacity(255);
    spriteToBlink_ = nullptr;
}

void TTTGameLayer::updateBoardStateTurnPlayer(const QString& move, const QString& turnPlayer)
{
    // A reply to a move ends the blinking that makeMoveWithData started, whether or not the move
    // text below can be read.
    stopBlinking();
    applyTurn(turnPlayer);
    const auto scene = tttScene_.lock();
    const auto me = myTttPlayer_.lock();
    const auto opponent = oppTttPlayer_.lock();
    if (scene && me && opponent)
        scene->drawTurnFieldOppPlayer(*me, *opponent);
    // The turn has already been switched and shown at this point, so an unreadable or empty move
    // changes the turn but leaves the board and last move alone.
    const auto mark = TTTFieldCode::readMove(move);
    if (!mark || !me || !opponent)
        return;
    tttBoard_.replaceObjectAtXAndYVal(mark->x, mark->y, mark->sign);
    lastMoveX_ = mark->x;
    lastMoveY_ = mark->y;
    drawMarkWithAnimationXY(mark->sign, mark->x, mark->y);
    // The view check is meant for a player about to move. parseResultWithLineDataWinnerCause sets
    // the winner flags before it calls this method, so the final mark of a game skips the check.
    if (!me->isWinner() && !opponent->isWinner() && me->isMyTurn())
        checkIfMarkIsInView();
}

void TTTGameLayer::parseResultWithLineDataWinnerCause(const QString& line, const QString& data, const QString& winner,
                                                      const QString& cause)
{
    // The connection is closed as soon as a result arrives; everything after this works from the
    // arguments alone.
    tttGameNetwork_->disconnectFromGame();
    GameManager::sharedGameManager()->resultChanded(true);
    removeArrow();
    gameState_ = Result;
    const auto me = myTttPlayer_.lock();
    const auto opponent = oppTttPlayer_.lock();
    // These flags must be set before the final move is applied and before the pop-up is built,
    // since both read them.
    if (me && opponent) {
        const bool won = winner == me->qx_id();
        me->setIsWinner(won);
        opponent->setIsWinner(!won);
    }
    // Only a normally finished game has a final mark and a winning line to draw; a draw or a
    // surrender goes straight to the delayed pop-up.
    if (cause == kNormal) {
        // The final move is applied first because it updates the last move's coordinates, which
        // are to be current when the view is focused. With empty data the view goes to the last
        // move already known.
        if (!data.isEmpty())
            updateBoardStateTurnPlayer(data, winner);
        focusViewForLastMark();
        drawMarkLineWithDataWinner(line, winner);
    }
    // The arguments are gone by the time the timer fires, so showEndOfGamePopUp reads these
    // copies. The delay of 1.5 seconds leaves the finished board in sight first.
    resultCause_ = cause;
    resultWinner_ = winner;
    resultData_ = data;
    scheduleOnce(QStringLiteral("showEndOfGamePopUp:"), [this](double) { showEndOfGamePopUp(); }, kResultPopUpDelay);
}

void TTTGameLayer::showEndOfGamePopUp()
{
    unschedule(QStringLiteral("showEndOfGamePopUp:"));
    // Translates the stored cause into a pop-up type. For a draw the winner field must also be
    // "draw", and an unknown cause opens nothing.
    if (resultCause_ == kNormal) {
        drawEndOfGame(kEndOfGame);
    } else if (resultCause_ == kDrawCause) {
        gameState_ = DrawDialog;
        if (resultWinner_ == kDrawWinner)
            drawEndOfGame(kEndOfGameDraw);
    } else if (resultCause_ == kSurrenderCause) {
        drawEndOfGame(kEndOfGameSurrender);
    }
}

void TTTGameLayer::showDialogPopUp(const QSet<QString>& buttons)
{
    gameState_ = DrawDialog;
    // Only the number of buttons is looked at, not their names: one means this player made the
    // offer and may cancel it, two means the opponent made it and a yes or no is wanted. Other
    // counts draw nothing.
    if (buttons.size() == 1)
        drawEndOfGame(kEndOfGameDrawCancel);
    else if (buttons.size() == 2)
        drawEndOfGame(kEndOfGameDrawYesNo);
}

void TTTGameLayer::closePopUp()
{
    // The window and its buttons are two separate children of this layer, so both tags have to be
    // removed. drawEndOfGame also calls this, so a new pop-up replaces an open one.
    removeChildByTagCleanup(kPopUpTag);
    removeChildByTagCleanup(kPopUpButtonsTag);
    endLayerInfo_.reset();
}

void TTTGameLayer::reactOnPopUp(const QString& response)
{
    // Cancel and no both mean that the game goes on, so play resumes and the controls come back. A
    // yes only closes the window and leaves the state as it is.
    if (response == W::kCancel || response == W::kNo) {
        closePopUp();
        // A late answer does not take back a result that has come.
        if (gameState_ != Result) {
            gameState_ = InPlay;
            redrawControls();
        }
    } else if (response == W::kYes) {
        closePopUp();
    }
}

void TTTGameLayer::goBackToIM()
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

// ---- The player's requests ---------------------------------------------------------------------

void TTTGameLayer::quitGame()
{
    tttGameNetwork_->disconnectFromGame();
}

void TTTGameLayer::makeDraw()
{
    // Only sends the offer. The waiting window is not opened here but by showDialogPopUp.
    tttGameNetwork_->makeMoveWithActionWithData(W::kDraw, W::kInit, QString());
}

void TTTGameLayer::makeSurrend()
{
    tttGameNetwork_->makeSurrender();
}

void TTTGameLayer::makeMoveWithData(const QString& move, const QString& data)
{
    // Both parts are required; if either is empty nothing is sent and the arrow and the field stay
    // as they are.
    if (move.isEmpty() || data.isEmpty())
        return;
    tttGameNetwork_->makeMoveWithData(move, data);
    removeArrow();
    // The chosen field blinks until an answer comes: updateBoardStateTurnPlayer or
    // showErrorWithText stops it. spriteToBlink_ must already point to that field when this method
    // is called.
    makeFieldBlink(spriteToBlink_);
}

// ---- Pop-ups -----------------------------------------------------------------------------------

std::shared_ptr<game::Node> TTTGameLayer::popUpButton(const QString& normal, const QString& selected,
                                                      void (TTTGameLayer::*handler)())
{
    // The layer owns the menu, the menu its items and each item its callback, so a strong pointer
    // here would form a cycle and the layer would never be freed. The callback locks the weak
    // pointer and does nothing if the layer is gone.
    std::weak_ptr<TTTGameLayer> weak = self();
    return game::MenuItemImage::itemFromNormalImageSelectedImageTargetSelector(
        imagePath(normal), imagePath(selected), weak, [weak, handler](game::MenuItemImage*) {
            if (const auto layer = weak.lock())
                ((*layer).*handler)();
        });
}

void TTTGameLayer::drawEndOfGame(const QString& type)
{
    const auto me = myTttPlayer_.lock();
    // Only the end and surrender texts depend on this flag. If the player object is gone, the
    // losing text is shown.
    const bool won = me && me->isWinner();
    QString text;
    struct Button {
        const char* normal;
        const char* selected;
        void (TTTGameLayer::*handler)();
    };
    // The three finished-game pop-ups share this set of buttons: play again, other games, close.
    static const std::vector<Button> kResultButtons = {
        {"tictactoe_button_pop_up_new.png", "tictactoe_button_pop_up_new_s.png", &TTTGameLayer::buttonOnceAgainPressed},
        {"tictactoe_button_pokazinnegry.png", "tictactoe_button_pokazinnegry_s.png",
         &TTTGameLayer::buttonShowOtherGamesPressed},
        {"tictactoe_button_zamknij.png", "tictactoe_button_zamknij_s.png", &TTTGameLayer::buttonClosePressed},
    };
    std::vector<Button> buttons;
    if (type == kEndOfGame) {
        text = won ? QStringLiteral("Sukces! 5 kropek to nie jedna :)")
                   : QStringLiteral("Przegrana. Tym razem przeciwnik był sprytniejszy.");
        buttons = kResultButtons;
    } else if (type == kEndOfGameSurrender) {
        text = won ? QStringLiteral("Twój przeciwnik się poddał!") : QStringLiteral("Poddałeś się!");
        buttons = kResultButtons;
    } else if (type == kEndOfGameDraw) {
        text = QStringLiteral("Remis. Może dogrywka?");
        buttons = kResultButtons;
    } else if (type == kEndOfGameDrawCancel) {
        text = QStringLiteral("Proponujesz remis. Czekamy na odpowiedź przeciwnika...");
        // The draw buttons have no separate pressed picture, so the same file is given for both
        // states.
        buttons = {{"tictactoe_button_cancel.png", "tictactoe_button_cancel.png", &TTTGameLayer::buttonDrawPressedCancel}};
    } else if (type == kEndOfGameDrawYesNo) {
        text = QStringLiteral("Zaproponowano remis. Zgodzisz się?");
        buttons = {{"tictactoe_button_yes.png", "tictactoe_button_yes.png", &TTTGameLayer::buttonDrawPressedYES},
                   {"tictactoe_button_no.png", "tictactoe_button_no.png", &TTTGameLayer::buttonDrawPressedNO}};
    } else {
        // An unknown type leaves before anything is removed, so a pop-up already open stays.
        return;
    }
    if (const auto scene = tttScene_.lock())
        scene->removeLayerForEndOFGame();
    closePopUp();

    const qreal width = contentSize().width();
    const qreal height = contentSize().height();
    const qreal middle = screenHeight_ / 2.0;
    endLayerInfo_ = dimmingLayer(width, screenHeight_);
    QSizeF box(width - 50, 100);
    if (auto window = game::Sprite::spriteWithFile(imagePath(QStringLiteral("tictactoe_window.png")))) {
        box = QSizeF(window->contentSize().width() - 50, window->contentSize().height() - 50);
        // The window starts outside the screen and slides in within two seconds. With a content
        // height of 460 it goes from 920 to the middle at 240, and the text makes the same journey
        // so that the two move together.
        window->setPosition(QPointF(width / 2, 2 * height));
        window->runAction(game::MoveTo::actionWithDurationPosition(kSlideDuration, QPointF(width / 2, middle)));
        endLayerInfo_->addChild(window, 0, kPopUpWindowTag);
    }
    auto label = blackText(fnd::localizedString(text), box, 20);
    label->setPosition(QPointF(width / 2, 2 * height));
    label->runAction(game::MoveTo::actionWithDurationPosition(kSlideDuration, QPointF(width / 2, middle)));
    endLayerInfo_->addChild(label, 1, kPopUpTextTag);
    addChild(endLayerInfo_, kPopUpDepth, kPopUpTag);

    std::vector<std::shared_ptr<game::MenuItemImage>> items;
    // The cast back is valid because popUpButton builds nothing but MenuItemImage objects and
    // merely returns them as Node.
    for (const Button& button : buttons)
        items.push_back(std::static_pointer_cast<game::MenuItemImage>(
            popUpButton(QString::fromLatin1(button.normal), QString::fromLatin1(button.selected), button.handler)));
    auto menu = game::Menu::menuWithItems(items);
    menu->alignItemsVerticallyWithPadding(5);
    // The buttons come from the opposite side: with a screen height of 480 they travel from -240
    // to 90 while the window slides towards them.
    menu->setPosition(QPointF(width / 2, -middle));
    menu->runAction(game::MoveTo::actionWithDurationPosition(kSlideDuration, QPointF(width / 2, middle - 150)));
    addChild(menu, kPopUpDepth + 1, kPopUpButtonsTag);
}

void TTTGameLayer::buttonOnceAgainPressed()
{
    // The flag is set before the request goes out and stays set, so repeated taps send a single
    // invitation in the lifetime of this layer.
    if (onceAgainWasPressed_)
        return;
    onceAgainWasPressed_ = true;
    invitationsAPI_ = QXInvitationsAPI::initWithContextAndDelegate(
        context_.lock(), std::static_pointer_cast<QXInvitationsAPIDelegate>(self()));
    // The id is kept as text and converted here; toLongLong gives 0 if the text is not a number.
    invitationsAPI_->inviteToGameRequestWithUserAndGame(opponentId_.toLongLong(), appID_);
}

void TTTGameLayer::inviteToGameFinishedSuccessfully()
{
    GameManager::sharedGameManager()->runSceneWithID(TTTGameScene::kGameId);
}

void TTTGameLayer::inviteToGameAlreadySend()
{
    // An invitation that was sent earlier counts as success: both answers start this game's scene
    // anew.
    GameManager::sharedGameManager()->runSceneWithID(TTTGameScene::kGameId);
}

void TTTGameLayer::inviteToGameFinishedWithError(const QString&)
{
    // The error text is not shown; the player just goes to the same scene as with the close
    // button.
    GameManager::sharedGameManager()->runSceneWithID(1);
}

void TTTGameLayer::buttonShowOtherGamesPressed()
{
    tttGameNetwork_->disconnectFromGame();
    GameManager::sharedGameManager()->runSceneWithID(2);
}

void TTTGameLayer::buttonClosePressed()
{
    // By way of parseResultWithLineDataWinnerCause the connection was already closed, and the
    // destructor closes it again, so disconnectFromGame has to bear repeated calls.
    tttGameNetwork_->disconnectFromGame();
    GameManager::sharedGameManager()->runSceneWithID(1);
}

void TTTGameLayer::buttonDrawPressedCancel()
{
    // The pop-up is not closed here. That happens in reactOnPopUp, once the response reaches it.
    tttGameNetwork_->makeFinalMoveForDrawCANCEL();
    gameState_ = InPlay;
}

void TTTGameLayer::buttonDrawPressedNO()
{
    tttGameNetwork_->makeFinalMoveForDrawNO();
    gameState_ = InPlay;
}

void TTTGameLayer::buttonDrawPressedYES()
{
    // Unlike the other two answers, this one leaves the state at DrawDialog, since accepting the
    // draw does not resume play.
    tttGameNetwork_->makeFinalMoveForDrawYES();
}

void TTTGameLayer::showHelpScreen()
{
    // The same call opens and closes the help: helpScreen_ remembers which is due. Closing also
    // redraws the controls, as opening clears a layer of the scene.
    if (helpScreen_) {
        removeChildByTagCleanup(kHelpScreenTag);
        helpScreen_ = false;
        redrawControls();
        return;
    }
    if (const auto scene = tttScene_.lock())
        scene->removeLayerForEndOFGame();
    const qreal width = contentSize().width();
    const qreal height = contentSize().height();
    auto dark = dimmingLayer(width, height);
    if (height == 480)
        dark->setPosition(QPointF(0, -20));
    if (auto help = game::Sprite::spriteWithFile(imagePath(QStringLiteral("tictactoe_help.png")))) {
        help->setPosition(QPointF(width / 2, height / 2));
        // As a child of the dark layer the picture moves with its offset and disappears with it,
        // so closing needs just the one tag.
        dark->addChild(help);
    }
    addChild(dark, kHelpDepth, kHelpScreenTag);
    helpScreen_ = true;
}

void TTTGameLayer::showErrorWithText(const QString& text)
{
    // The server refused the chosen field: it stops blinking and the player chooses again.
    stopBlinking();
    // Clears an error that is still showing, so two never overlap. The loop relies on the error
    // tags being consecutive, with the layer's first and the button's last; a new error element
    // needs a tag inside this range.
    for (int tag = kErrorLayerTag; tag <= kErrorButtonTag; ++tag)
        removeChildByTagCleanup(tag);
    const qreal width = contentSize().width();
    const qreal height = screenHeight_;
    const qreal middle = height / 2;
    auto balloonImage = [](const char* name) {
        // The error window borrows its pictures from another game's resources, so they are looked
        // up under that game's id and not through imagePath.
        return QXGamesGraphicsController::getPathForResourceFileName(kBalloonGameId, QString::fromLatin1(name));
    };
    addChild(dimmingLayer(width, height), kErrorDepth, kErrorLayerTag);
    // Used when the window picture cannot be loaded. For a width of 320 it gives 280, and the text
    // box becomes 220 wide.
    qreal windowWidth = width - 40;
    if (auto window = game::Sprite::spriteWithFile(balloonImage("baloons_window.png"))) {
        windowWidth = window->contentSize().width();
        window->setPosition(QPointF(width / 2, 2 * height));
        // With a screen height of 480 the window stops at 265, the text at 180 and the button at
        // 75.
        window->runAction(game::MoveTo::actionWithDurationPosition(kSlideDuration, QPointF(width / 2, middle + 25)));
        addChild(window, kErrorDepth, kErrorWindowTag);
    }
    auto label = blackText(fnd::localizedString(text), QSizeF(windowWidth - 60, 80), 16);
    label->setPosition(QPointF(width / 2, 2 * height));
    label->runAction(game::MoveTo::actionWithDurationPosition(kSlideDuration, QPointF(width / 2, middle - 60)));
    addChild(label, kErrorDepth, kErrorTextTag);
    std::weak_ptr<TTTGameLayer> weak = self();
    auto ok = game::MenuItemImage::itemFromNormalImageSelectedImageTargetSelector(
        balloonImage("baloons_button_ok.png"), balloonImage("baloons_button_ok_s.png"), weak,
        [weak](game::MenuItemImage*) {
            if (const auto layer = weak.lock())
                layer->buttonOKPressed();
        });
    auto menu = game::Menu::menuWithItems({ok});
    menu->setPosition(QPointF(width / 2, -middle));
    menu->runAction(game::MoveTo::actionWithDurationPosition(kSlideDuration, QPointF(width / 2, middle - 165)));
    addChild(menu, kErrorDepth, kErrorButtonTag);
}

void TTTGameLayer::buttonOKPressed()
{
    // Removes the error elements only; the game state and any pop-up underneath are left as they
    // were.
    for (int tag = kErrorLayerTag; tag <= kErrorButtonTag; ++tag)
        removeChildByTagCleanup(tag);
}
