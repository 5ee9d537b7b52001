/*
 * Runs a ships match between the scene, the network link and the screen. The scene's commands and
 * the pop-up buttons go out through shipsGameNetwork_; the server's replies come back as full
 * states, single moves, turns and the final result. A reply first updates the players and fleets,
 * then the turn, and only then redraws, because the drawing reads all of these. gameState_ decides
 * which replies count and which strip is drawn. At most one pop-up is kept, in popUpLayer_, and it
 * is added after the board so that clearing the layer does not remove it.
 */
#include "games/ships/ShipsGameLayer.h"

#include "games/core/GameManager.h"
#include "games/core/GameNetworkWords.h"
#include "games/ships/ShipsGameNetwork.h"
#include "games/ships/ShipsSeaReading.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/DelayTime.h"
#include "platform/game/FadeTo.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/RepeatForever.h"
#include "platform/game/Sequence.h"
#include "platform/game/Sprite.h"
#include "platform/ui/AlertView.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QString kFlowShoot = QStringLiteral("SHOOT");
const QString kFlowSetup = QStringLiteral("SETUP");
const QString kPopUpPicture = QStringLiteral("ships_popup.png");
const QString kPendingMove = QStringLiteral("field_missed.png");
constexpr std::uint8_t kPendingOpacity = 70;
// The gap the pop-up's message keeps to the title and the buttons, and its smallest font.
constexpr qreal kPopUpMargin = 4;
constexpr qreal kPopUpSmallestFont = 12;

// One ending, found by whether the own player won and by the server's cause. A draw stands in both
// halves, so its text is found whether or not a winner is named.
struct EndTexts {
    bool won;
    const char* cause;
    const char* title;
    const char* message;
};

// The Polish texts stand as the players know them, "poszył" included.
const EndTexts kEndTexts[] = {
    {true, "NORMAL", "Wygrałeś!", "Zwycięstwo! Wszystkie okręty wroga poszły na dno :)"},
    {true, "DRAW", "Remis!", "Tym razem tylko remis!"},
    {true, "SURRENDER", "Wygrana!", "Twój przeciwnik poddał się!"},
    {false, "NORMAL", "Przegrana!", "Klęska! Wszystkie Twoje okręty poszył na dno :("},
    {false, "DRAW", "Remis!", "Tym razem tylko remis!"},
    {false, "SURRENDER", "Przegrana!", "Poddałeś się!"},
};

} // namespace

std::shared_ptr<ShipsGameLayer> ShipsGameLayer::self()
{
    // Works only while a shared pointer owns the layer, so it must not be called from the
    // constructor.
    return std::static_pointer_cast<ShipsGameLayer>(shared_from_this());
}

// ---- The scene's interface ------------------------------------------------------------------

void ShipsGameLayer::quitGame()
{
    // Without a link this command and the ones below do nothing.
    if (shipsGameNetwork_)
        shipsGameNetwork_->disconnectFromGame();
}

void ShipsGameLayer::makeDraw()
{
    // This only opens the offer; the answers and the cancelling go through the
    // makeFinalMoveForDraw calls further down.
    if (shipsGameNetwork_)
        shipsGameNetwork_->makeMoveWithActionWithData(GameNetworkWords::kDraw, GameNetworkWords::kInit, QString());
}

void ShipsGameLayer::makeSurrend()
{
    if (shipsGameNetwork_)
        shipsGameNetwork_->makeSurrender();
}

void ShipsGameLayer::makeMoveWithData(const QString& move, const QString& cell)
{
    if (shipsGameNetwork_)
        shipsGameNetwork_->makeMoveWithData(move, cell);
}

// ---- The link's calls -----------------------------------------------------------------------

void ShipsGameLayer::goBackToIM()
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

void ShipsGameLayer::loginSucceded(const QString& userName)
{
    // This id decides which sea, move and victory count as the own ones, so it has to be set
    // before those replies are read.
    ownPlayer()->setQx_id(userName);
}

void ShipsGameLayer::setTurn(const QString& playerId)
{
    // Both players' flags and the host's badge follow from this one test, so they cannot
    // contradict each other.
    const bool mine = ownPlayer()->checkMyTurn(playerId);
    oppPlayer()->setIsMyTurn(!mine);
    GameManager::sharedGameManager()->setTurnInfoToIM(mine);
}

void ShipsGameLayer::setupBoardState()
{
    // A repeated request during the setup must not start it over, or ships already laid would be
    // lost.
    if (gameState_ == Setup || gameState_ == ReadyToStart)
        return;
    // Set before drawing, because initBottomArea shows the pool only in this state.
    gameState_ = Setup;
    initMainElements();
}

void ShipsGameLayer::startGameAfterSetup(const QString& firstPlayer)
{
    // The turn comes first: the drawing and the choice between aim and map below depend on it.
    setTurn(firstPlayer);
    // The fleets are in: the waiting pop-up would otherwise stay over the battle.
    removePopUp();
    initMainElements();
    if (ownPlayer()->isMyTurn()) {
        aimSprite_ = sprite(isBojaOn_ ? QStringLiteral("aim_boja.png") : QStringLiteral("aim.png"));
        aimSprite_->setAnchorPoint(QPointF(0, 0));
        const QSizeF cell = cellSize();
        // One coordinate other than -1 counts as aimed. Without an aim it starts at column 4, row
        // 4.
        const bool aimed = ownPlayer()->aimX() != -1 || ownPlayer()->aimY() != -1;
        const int c = aimed ? ownPlayer()->aimX() : 4;
        const int r = aimed ? ownPlayer()->aimY() : 4;
        // Aim coordinates count from 1, hence the - 1, and the picture is shifted by 2. With cells
        // 30 wide, column 4 starts at positionX_ + 88.
        aimSprite_->setPosition(QPointF(positionX_ + (c - 1) * cell.width() - 2, 100 + (r - 1) * cell.height() - 2));
        addChild(aimSprite_, 1, kAimTag);
    } else {
        repaintMap(true);
    }
    // Changed only after the drawing, so the calls above still see the earlier state.
    gameState_ = Battle;
}

void ShipsGameLayer::readLastMove(const QString& lastMoveData, const QString& lastMove, const QString& lastMovePlayer)
{
    // Other moves leave the last shot's mark where it was.
    if (lastMove != kFlowShoot)
        return;
    const auto cell = ShipsGameTexts::parseCell(lastMoveData);
    // A cell that cannot be read changes nothing, so the coordinates and the mover's flags always
    // describe the same shot.
    if (!cell)
        return;
    lastMoveX_ = cell->x;
    lastMoveY_ = cell->y;
    // A missing mover id counts as the opponent's move. The mini map uses these flags to choose
    // the sea that gets the mark.
    const bool mine = !lastMovePlayer.isEmpty() && lastMovePlayer == ownPlayer()->qx_id();
    ownPlayer()->setMyLastMove(mine);
    oppPlayer()->setMyLastMove(!mine);
}

void ShipsGameLayer::setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(
    const QJsonObject& firstSea, const QJsonObject& secondSea, const QString& turn, const QString& state,
    const QString& lastMoveData, const QString& lastMove, const QString& lastMovePlayer)
{
    // Clearing the layer takes the pop-up off as well, so its pointer is dropped to match.
    removeAllChildrenWithCleanup(true);
    popUpLayer_.reset();
    myShipsMap_ = false;
    const auto own = ownPlayer();
    const auto opp = oppPlayer();
    const QString ownId = own->qx_id();
    const QString firstOwner = firstSea.value(QLatin1String("p")).toString();
    const QString secondOwner = secondSea.value(QLatin1String("p")).toString();
    // The opponent's id is learnt from the sea that is not the own one. With own id "7" and owners
    // "7" and "9" it becomes "9", in whichever order they come. An empty owner leaves the known id
    // alone.
    if (!ownId.isEmpty() && firstOwner == ownId) {
        if (!secondOwner.isEmpty() && secondOwner != ownId)
            opp->setQx_id(secondOwner);
    } else if (!firstOwner.isEmpty()) {
        opp->setQx_id(firstOwner);
    }
    createShips();
    readLastMove(lastMoveData, lastMove, lastMovePlayer);
    // A sea that comes is read afresh, fleet and all: a second full state (a rejoin) must not
    // count its hits twice nor find the slots of its ships taken. A sea that does not come
    // keeps what was known of it, the opponent's revealed sunk ships above all.
    const auto read = [&](const QJsonObject& sea, ShipsGamePlayer& player, std::vector<ShipsGameObjects>& fleet) {
        player.cleanArray();
        player.setShipsLeft(ShipsGamePlayer::kFleetCells);
        // The ships are made anew after the clearing, so that readSea finds a whole unplaced fleet
        // to fill.
        fleet.clear();
        createShips();
        ShipsSeaReading::readSea(sea, player, fleet);
    };
    // Seas are matched by owner, not by order. No match gives null and the sea is then not read.
    // An empty own id matches nothing, since a sea without an owner would otherwise pass as the
    // own one.
    const QJsonObject* ownSea = !ownId.isEmpty() && firstOwner == ownId ? &firstSea
                                : !ownId.isEmpty() && secondOwner == ownId ? &secondSea
                                                                           : nullptr;
    const QJsonObject* oppSea = !opp->qx_id().isEmpty() && firstOwner == opp->qx_id() ? &firstSea
                                : !opp->qx_id().isEmpty() && secondOwner == opp->qx_id() ? &secondSea
                                                                                        : nullptr;
    if (ownSea && !ownSea->isEmpty())
        read(*ownSea, *own, shipMyObjects_);
    // Comparing the pointers keeps one sea from being read into both players if their ids should
    // be equal.
    if (oppSea && oppSea != ownSea && !oppSea->isEmpty())
        read(*oppSea, *opp, shipOppObjects_);
    setTurn(turn);
    initMainElements();
    repaintMap(false);
    // The own fleet is in but the battle has not begun. The pop-up has no buttons;
    // startGameAfterSetup takes it away.
    if (state == kFlowSetup) {
        gameState_ = WaitingForOpponent;
        showCustomAlertViewMessage(kSetupTitle, kSetupMessage);
    } else {
        gameState_ = Battle;
    }
}

void ShipsGameLayer::applyResult(const QString& resultText, const QString& seaOwner)
{
    const auto result = ShipsGameTexts::parseResult(resultText);
    // A text that cannot be parsed leaves both seas as they were.
    if (!result)
        return;
    // The owner is the player whose sea was shot at, not the one who shot. An empty owner counts
    // as the opponent.
    const bool ownSea = !seaOwner.isEmpty() && seaOwner == ownPlayer()->qx_id();
    // Player and fleet are chosen by the same flag; mixing them would mark one player's hit on the
    // other's ships.
    ShipsSeaReading::applyResult(*result, ownSea ? *ownPlayer() : *oppPlayer(), ownSea ? shipMyObjects_ : shipOppObjects_,
                                 ownSea);
}

void ShipsGameLayer::updateBoardAndPlayerAndTurnDataMoveLastMPlayer(const QString& result, const QString& seaOwner,
                                                                    const QString& turn, const QString& lastMoveData,
                                                                    const QString& lastMove,
                                                                    const QString& lastMovePlayer)
{
    // During the setup there is no battle board to update, so the reply is dropped whole, its turn
    // included.
    if (gameState_ == Setup)
        return;
    // An open help screen gives way to the new move.
    if (helpScreen_) {
        if (infoLayer_)
            infoLayer_->removeFromParentAndCleanup(true);
        infoLayer_.reset();
        helpScreen_ = false;
    }
    // The blinking mark stood for a shot awaiting its answer, which has now come. Its action
    // repeats forever and has to be stopped explicitly.
    if (auto blink = childByTag(kBlinkTag)) {
        blink->stopAllActions();
        blink->setOpacity(250);
        blink->setPosition(QPointF(-50, -50));
        blink->removeFromParentAndCleanup(true);
    }
    spriteToWait_.reset();
    // After these two states the marks in both batches are emptied, and repaintMap at the end
    // draws the board again.
    if (gameState_ == Waiting || gameState_ == ReadyToStart) {
        if (missedBatch_)
            missedBatch_->removeAllChildrenWithCleanup(true);
        if (occBatch_)
            occBatch_->removeAllChildrenWithCleanup(true);
    }
    // Remembered before it is overwritten, because the mini map below depends on the state the
    // reply arrived in.
    const int before = gameState_;
    gameState_ = Battle;
    readLastMove(lastMoveData, lastMove, lastMovePlayer);
    applyResult(result, seaOwner);
    // The turn is set before the strip is built, as the turn panel picks its picture by it.
    setTurn(turn);
    // The mini map changes to the other sea only when the reply ends a Waiting state. In the other
    // cases it is redrawn for the same sea.
    initBottomArea(before == Waiting);
    repaintMap(lastViewMyMap_);
}

void ShipsGameLayer::resultAndPlayerAndWinnerAndTurnCause(const QString& result, const QString& seaOwner,
                                                          const QString& winner, const QString& turn,
                                                          const QString& cause)
{
    // The final board is built from nothing, and the result pop-up is added only after it.
    removeAllChildrenWithCleanup(true);
    popUpLayer_.reset();
    GameManager::sharedGameManager()->resultChanded(true);
    // A null text means no result came along, and the seas stay as last known. An empty but
    // non-null text goes on to the parser.
    if (!result.isNull())
        applyResult(result, seaOwner);
    setTurn(turn);
    initMainElements();
    repaintMap(!(ownPlayer()->isMyTurn()));
    // Without a winner the game counts as not won, so a draw finds its text in the second half of
    // the table.
    const bool won = !winner.isEmpty() && winner == ownPlayer()->qx_id();
    // A cause that is not in the table shows no pop-up, though the board is still drawn and the
    // link closed.
    for (const EndTexts& texts : kEndTexts)
        if (texts.won == won && cause == QLatin1String(texts.cause))
            showCustomAlertViewMessageButtons(QString::fromUtf8(texts.title), QString::fromUtf8(texts.message),
                                              {QStringLiteral("again"), QStringLiteral("games"), QStringLiteral("close")});
    // The link is closed last. The buttons of the end pop-up do not need it: a new game is asked
    // for through the invitations.
    if (shipsGameNetwork_)
        shipsGameNetwork_->disconnectFromGame();
}

void ShipsGameLayer::receiveMoveAndPlayer(const QJsonValue&, const QString& player)
{
    ownPlayer()->checkMyTurn(player);
}

void ShipsGameLayer::showDialogPopUp(const QSet<QString>& buttons)
{
    QStringList names(buttons.begin(), buttons.end());
    // A set has no fixed order, so the names are sorted to give the same list each time.
    names.sort();
    // The number of buttons tells the cases apart: one for the own offer, which can only be
    // cancelled, two for the opponent's, which wants yes or no. Any other number shows nothing.
    if (buttons.size() == 1)
        showCustomAlertViewMessageButtons(kDrawTitle, kOwnDrawOffer, names);
    else if (buttons.size() == 2)
        showCustomAlertViewMessageButtons(kDrawTitle, kDrawOffered, names);
}

void ShipsGameLayer::reactOnPopUp(const QString& response)
{
    // Each of the three answers ends the draw talk, whichever side gave it.
    if (response == GameNetworkWords::kCancel || response == GameNetworkWords::kYes || response == GameNetworkWords::kNo)
        removePopUp();
}

void ShipsGameLayer::remakeBoard()
{
    auto* alert = new ui::AlertView(kRemakeTitle, kRemakeMessage, self(), QStringLiteral("OK"), {});
    // Kept so that the click handler can recognise this alert.
    remakeBoardAlertView_ = alert;
    alert->show();
}

void ShipsGameLayer::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype)
{
    // The state returns to Setup only once the player has confirmed, and a click on another alert
    // must not cause it. The index does not matter, as there is just one button.
    if (alert && alert == remakeBoardAlertView_.data())
        gameState_ = Setup;
}

void ShipsGameLayer::parseError(const QString&)
{
}

// ---- Pop-ups --------------------------------------------------------------------------------

void ShipsGameLayer::removePopUp()
{
    if (popUpLayer_)
        popUpLayer_->removeFromParentAndCleanup(true);
    popUpLayer_.reset();
    // The layer's own pointers to the buttons would keep them alive after their pop-up has gone.
    btn1_.reset();
    btn2_.reset();
}

std::shared_ptr<game::MenuItemImage> ShipsGameLayer::popUpButton(const QString& normal, const QString& selected,
                                                                 void (ShipsGameLayer::*action)(game::MenuItemImage*))
{
    // The layer keeps these buttons as members, so the handler holds it weakly; a strong pointer
    // would close a circle. The member pointer lets one function serve every button.
    const std::weak_ptr<ShipsGameLayer> weak = self();
    return game::MenuItemImage::itemFromNormalImageSelectedImageTargetSelector(
        imagePath(normal), imagePath(selected), std::static_pointer_cast<const void>(shared_from_this()),
        [weak, action](game::MenuItemImage* sender) {
            if (const auto layer = weak.lock())
                ((*layer).*action)(sender);
        });
}

void ShipsGameLayer::showCustomAlertViewMessage(const QString& title, const QString& message)
{
    showCustomAlertViewMessageButtons(title, message, {});
}

void ShipsGameLayer::showCustomAlertViewMessageButtons(const QString& title, const QString& message,
                                                       const QStringList& buttons)
{
    // A new pop-up replaces the one that is open, so two never lie over each other.
    removePopUp();
    const qreal width = boundingBox().width();
    popUpLayer_ = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, width, screenHeight_ + 20);
    popUpLayer_->setPosition(QPointF(0, 0));
    // The layer starts fully transparent and darkens to 125 within 0.6 seconds.
    popUpLayer_->runAction(game::FadeTo::actionWithDurationOpacity(0.6, 125));
    auto picture = sprite(kPopUpPicture);
    const QPointF centre(width / 2, screenHeight_ / 2 + 50);
    picture->setPosition(centre);
    popUpLayer_->addChild(picture);
    const qreal top = centre.y() + picture->contentSize().height() / 2;

    std::vector<std::shared_ptr<game::MenuItemImage>> items;
    // The title chooses the layout, so callers have to pass the constants kSetupTitle and
    // kDrawTitle themselves and not a similar text.
    const bool setup = title == kSetupTitle;
    if (title == kDrawTitle) {
        if (buttons.size() == 1) {
            btn1_ = popUpButton(QStringLiteral("ships_anuluj.png"), QStringLiteral("ships_anuluj_s.png"),
                                &ShipsGameLayer::buttonDrawPressedCancel);
            btn1_->setPosition(QPointF(width / 2, centre.y() - 25));
            items = {btn1_};
        } else if (buttons.size() == 2) {
            btn1_ = popUpButton(QStringLiteral("ships_button_yes.png"), QStringLiteral("ships_button_yes.png"),
                                &ShipsGameLayer::buttonDrawPressedYES);
            btn2_ = popUpButton(QStringLiteral("ships_button_no.png"), QStringLiteral("ships_button_no.png"),
                                &ShipsGameLayer::buttonDrawPressedNO);
            // Each button moves half its width plus half the gap from the middle. Buttons 60 wide
            // stand 32.5 to either side, leaving 5 between them.
            const qreal half = (btn1_->contentSize().width() + 5) / 2;
            btn1_->setPosition(QPointF(width / 2 - half, centre.y() - 25));
            btn2_->setPosition(QPointF(width / 2 + half, centre.y() - 25));
            items = {btn1_, btn2_};
        }
    } else if (!setup) {
        // The list of names is not read here: every title other than the setup's and the draw's
        // gets these same three buttons.
        btn1_ = popUpButton(QStringLiteral("ships_popup_btn.png"), QStringLiteral("ships_popup_btn.png"),
                            &ShipsGameLayer::buttonPopUp);
        auto others = popUpButton(QStringLiteral("ships_pokazinnegry.png"), QStringLiteral("ships_pokazinnegry.png"),
                                  &ShipsGameLayer::buttonShowOtherGamesPressed);
        auto close = popUpButton(QStringLiteral("ships_zamknij.png"), QStringLiteral("ships_zamknij.png"),
                                 &ShipsGameLayer::buttonClosePressed);
        qreal y = centre.y() - 25;
        // Stacked downwards with a gap of 5. With equal buttons 40 high they stand at 25, 70 and
        // 115 below the picture's centre.
        for (const auto& item : {btn1_, others, close}) {
            item->setPosition(QPointF(width / 2, y));
            y -= item->contentSize().height() + 5;
        }
        items = {btn1_, others, close};
    }
    if (!items.empty()) {
        auto menu = game::Menu::menuWithItems(items);
        menu->setPosition(QPointF(0, 0));
        popUpLayer_->addChild(menu);
    }
    // The message takes the room between the title's lines and the buttons (or the picture's
    // lower edge), so that a long one neither climbs into the title nor runs into the buttons.
    qreal roomTop = top - kPopUpMargin;
    qreal roomBottom = centre.y() - picture->contentSize().height() / 2 + kPopUpMargin;
    // The highest upper edge among the buttons sets the floor. A button from y 155 to 195 raises
    // it to 199; without buttons the picture's edge stays the limit.
    for (const auto& item : items)
        roomBottom = std::max(roomBottom, item->boundingBox().y() + item->boundingBox().height() + kPopUpMargin);
    if (!setup) {
        auto titleLabel = game::Label::labelWithStringDimensionsAlignmentFontNameFontSize(
            title, QSizeF(180, 50), ui::TextAlignment::Center, fontBoldForTexts_, 22);
        titleLabel->setColor(game::kBlack);
        titleLabel->setPosition(QPointF(width / 2, top - 30));
        popUpLayer_->addChild(titleLabel);
        // Measured from the written lines rather than the label's fixed height of 50, so a title
        // of one line leaves more room.
        roomTop = titleLabel->textBoundingBox().y() - kPopUpMargin;
    }
    auto messageLabel = game::Label::labelWithStringDimensionsAlignmentFontNameFontSize(
        message, QSizeF(140, 100), ui::TextAlignment::Center, fontForTexts_, 18);
    messageLabel->setColor(game::kBlack);
    // The setup message has neither title nor buttons to avoid and takes a fixed place.
    if (setup) {
        messageLabel->setPosition(QPointF(width / 2, screenHeight_ / 2 + 35));
    } else {
        messageLabel->setPosition(QPointF(width / 2, 0));
        // The height is settled here from the room worked out above, and the font may shrink no
        // further than the given smallest size.
        messageLabel->fitBetween(roomTop, roomBottom, kPopUpSmallestFont);
    }
    popUpLayer_->addChild(messageLabel);
    addChild(popUpLayer_, kPopUpZ, kPopUpTag);
}

void ShipsGameLayer::buttonPopUp(game::MenuItemImage*)
{
    // One rematch invitation is enough, so further presses are ignored.
    if (onceAgainWasPressed_)
        return;
    // Held in a member so that the request outlives this call; its outcome comes back to the
    // inviteToGame methods below.
    invitationsAPI_ = QXInvitationsAPI::initWithContextAndDelegate(context_, self());
    invitationsAPI_->inviteToGameRequestWithUserAndGame(opponentId_.toLongLong(), appID_);
    removePopUp();
    onceAgainWasPressed_ = true;
}

void ShipsGameLayer::buttonShowOtherGamesPressed(game::MenuItemImage*)
{
    GameManager::sharedGameManager()->runSceneWithID(2);
}

void ShipsGameLayer::buttonClosePressed(game::MenuItemImage*)
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

void ShipsGameLayer::buttonDrawPressedYES(game::MenuItemImage*)
{
    // The pop-up stays open after this press and after the two below; reactOnPopUp closes it when
    // the answer is reported.
    if (shipsGameNetwork_)
        shipsGameNetwork_->makeFinalMoveForDrawYES();
}

void ShipsGameLayer::buttonDrawPressedNO(game::MenuItemImage*)
{
    if (shipsGameNetwork_)
        shipsGameNetwork_->makeFinalMoveForDrawNO();
}

void ShipsGameLayer::buttonDrawPressedCancel(game::MenuItemImage*)
{
    if (shipsGameNetwork_)
        shipsGameNetwork_->makeFinalMoveForDrawCANCEL();
}

void ShipsGameLayer::inviteToGameFinishedSuccessfully()
{
    GameManager::sharedGameManager()->runSceneWithID(kGameId);
}

void ShipsGameLayer::inviteToGameAlreadySend()
{
    // An invitation that is already waiting serves as well as a new one, so both outcomes open the
    // same scene.
    GameManager::sharedGameManager()->runSceneWithID(kGameId);
}

void ShipsGameLayer::inviteToGameFinishedWithError(const QString&)
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

void ShipsGameLayer::prepareSpriteToBlinkY(int x, int r)
{
    spriteToWait_ = sprite(kPendingMove);
    spriteToWait_->setOpacity(kPendingOpacity);
    spriteToWait_->setAnchorPoint(QPointF(0, 0));
    // Positions count from row 9, which lies at positionY_. Row 0 is nine pitches lower, so here
    // higher rows stand higher.
    spriteToWait_->setPosition(QPointF(positionX_ + kCellPitch * x, positionY_ - kCellPitch * (9 - r)));
    // The tag is how updateBoardAndPlayerAndTurnDataMoveLastMPlayer finds and removes the mark
    // when the answer arrives.
    addChild(spriteToWait_, 5, kBlinkTag);
    // From opacity 70 the mark fades to 40, rises to 125 and rests briefly, a round of 1.1 seconds
    // that goes on until it is stopped.
    spriteToWait_->runAction(game::RepeatForever::actionWithAction(
        game::Sequence::actions({game::FadeTo::actionWithDurationOpacity(0.5, 40),
                                 game::FadeTo::actionWithDurationOpacity(0.5, 125),
                                 game::DelayTime::actionWithDuration(0.1)})));
}
