// The player's decisions: which buttons a turn allows, what each press sends.
#include "games/poker/PokerGameLayer.h"

#include "accounts/QXContextMutable.h"
#include "games/core/GameManager.h"
#include "games/poker/CCSliderControl.h"
#include "games/poker/PokerGameModule.h"
#include "games/poker/PokerGameNetwork.h"
#include "games/poker/PokerPlayer.h"
#include "games/poker/PokerValues.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "platform/foundation/StringTable.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/Sprite.h"

namespace {

qint64 chipsOf(const PokerPlayer& player)
{
    // The stack is held as text, the form its labels show, and has to become a number before it
    // can be compared with the call or the minimum.
    return PokerValues::amountValue(QJsonValue(player.chips));
}

void showItem(game::MenuItemImage* item, bool visible, bool enabled)
{
    if (!item)
        return;
    item->setVisible(visible);
    item->setIsEnabled(enabled);
}

} // namespace

// Builds a new set of buttons, then shows those that fit the turn. The menu goes into the bottom
// area on the player's own turn; otherwise the info line takes its place. In state 2 the hand's
// pieces are cleared away afterwards, so that step has the last word over both branches.
void PokerGameLayer::updateButtons()
{
    PokerGameModule& module = PokerGameModule::shared();
    if (!module.myPlayer)
        return;
    PokerPlayer& me = *module.myPlayer;
    // This must come first: it replaces the button members, the menu and the info line, and the
    // visibility set below would be lost on the old ones.
    initBottomButtons(true);
    game::Node* bottom = getChildByTag(kTagBottomArea);
    if (me.isMyTurn) {
        if (me.askPlayerIfShowCards) {
            showItem(buttonShowCards.get(), true, true);
            showItem(buttonDontShowCards.get(), true, true);
            for (auto* item : {buttonCheck.get(), buttonWait.get(), buttonRaise.get(), buttonFold.get(),
                               buttonBet.get(), buttonNext.get()})
                showItem(item, false, false);
        } else {
            showItem(buttonShowCards.get(), false, false);
            showItem(buttonDontShowCards.get(), false, false);
            showItem(buttonBet.get(), false, false);
            buttonNext->setVisible(false);
            const qint64 chips = chipsOf(me);
            // Check and wait lie on the same spot, so the amount to match picks between them: 50
            // to match shows check, 0 shows wait.
            showItem(buttonCheck.get(), me.checkValue != 0, me.checkValue != 0);
            showItem(buttonWait.get(), me.checkValue == 0, me.checkValue == 0);
            buttonRaise->setVisible(true);
            // A raise needs chips left over after matching. With 200 to match and 200 chips raise
            // is disabled and check stays open; its press then leads to the all-in question,
            // because 200 < 200 fails there too.
            if (me.checkValue < chips) {
                buttonRaise->setIsEnabled(true);
            } else {
                buttonRaise->setIsEnabled(false);
                showItem(buttonCheck.get(), true, true);
            }
            showItem(buttonFold.get(), true, true);
        }
        if (bottom) {
            bottom->addChild(bottomMenu);
            bottomMenu->setVisible(true);
            bottomMenu->setIsTouchEnabled(true);
        }
    } else {
        bottomMenu->removeFromParentAndCleanup(true);
        if (sBottomInfoLineArea)
            sBottomInfoLineArea->removeFromParentAndCleanup(true);
        for (auto* item : {buttonShowCards.get(), buttonDontShowCards.get(), buttonCheck.get(), buttonWait.get(),
                           buttonRaise.get(), buttonBet.get(), buttonFold.get()})
            showItem(item, false, false);
        if (bottom)
            bottom->addChild(sBottomInfoLineArea);
        sBottomInfoLineArea->setVisible(true);
    }
    if (module.gameState == 2) {
        for (const int tag : {kTagOppBox, kTagOppCards, kTagMyCards})
            removeChildByTagCleanup(tag, true);
        if (sBottomInfoLineArea)
            sBottomInfoLineArea->removeFromParentAndCleanup(true);
        for (const int tag : {kTagOppBox, kTagAllInChips, kTagOppCloud})
            removeChildByTagCleanup(tag, true);
        if (rateSlider)
            rateSlider->removeFromParentAndCleanup(true);
        if (bottomMenu)
            bottomMenu->removeAllChildrenWithCleanup(true);
        if (!sessionEnded) {
            // The next-round button gets its own menu directly on the layer, as the bottom menu
            // has just lost its children. Depth 10 puts it above the table's groups, which are
            // added at 1 to 6.
            auto next = itemFrom(QStringLiteral("button_next_round.png"), QStringLiteral("button_next_round.png"),
                                 QStringLiteral("button_next_round.png"), &PokerGameLayer::buttonNextPress);
            nextMenu = game::Menu::menuWithItems({next});
            nextMenu->setVisible(true);
            nextMenu->setAnchorPoint(QPointF(0, 0));
            nextMenu->setPosition(QPointF(contentSize().width() / 2, 80));
            addChild(nextMenu, 10);
        }
    }
}

bool PokerGameLayer::mayDecide() const
{
    const auto& me = PokerGameModule::shared().myPlayer;
    return !helpScreen && me && me->isMyTurn;
}

void PokerGameLayer::sendMove(int code, qint64 value)
{
    // Locked before the move goes out, so a second press cannot send another move for the same
    // turn. The next updateButtons on the player's turn enables a new menu.
    if (bottomMenu)
        bottomMenu->setIsTouchEnabled(false);
    if (const auto& network = PokerGameModule::shared().pokerNetwork)
        network->makeMoveToServerWithValues(code, value);
}

void PokerGameLayer::buttonCheckPress()
{
    if (!mayDecide())
        return;
    PokerPlayer& me = *PokerGameModule::shared().myPlayer;
    const qint64 chips = chipsOf(me);
    // A plain check needs a stack above the amount to match and no smaller than the minimum. With
    // 150 chips, 100 to match and a minimum of 200 the second test fails, so the player is asked
    // about going all in.
    if (me.checkValue < chips && me.minimalValue <= chips) {
        drawClouds(QStringLiteral("CHECK"));
        sendMove(PokerGameNetwork::Check);
    } else {
        showAllInQuestion();
    }
}

void PokerGameLayer::buttonRaisePress()
{
    if (!mayDecide())
        return;
    PokerPlayer& me = *PokerGameModule::shared().myPlayer;
    // The amount is read back from the label, so what is sent is the figure the player sees;
    // updateLabel keeps it in step with the slider.
    const qint64 amount = lRateText ? PokerValues::amountValue(QJsonValue(lRateText->string())) : 0;
    if (amount != chipsOf(me)) {
        // Kept on the player because drawCloud prints it beneath the raise text.
        me.raise = amount;
        drawClouds(QStringLiteral("RAISE"));
        sendMove(PokerGameNetwork::Raise, amount);
    } else {
        showAllInQuestion();
    }
}

void PokerGameLayer::buttonAllInPress()
{
    if (mayDecide())
        showAllInQuestion();
}

void PokerGameLayer::buttonFoldPress()
{
    if (!mayDecide())
        return;
    drawClouds(QStringLiteral("FOLD"));
    sendMove(PokerGameNetwork::Fold);
}

void PokerGameLayer::buttonShowCardsPress()
{
    sendMove(PokerGameNetwork::ShowCards);
    PokerGameModule::shared().gameState = 0;
}

void PokerGameLayer::buttonDontShowCardsPress()
{
    sendMove(PokerGameNetwork::NotShowCards);
    PokerGameModule::shared().gameState = 0;
}

void PokerGameLayer::showAllInQuestion()
{
    // The table buttons stay locked while the question is open. Answering no unlocks them in
    // buttonPopUp; answering yes sends the move with them still locked.
    if (bottomMenu)
        bottomMenu->setIsTouchEnabled(false);
    showCustomAlertViewTitleMessageBgButton1Button2Button1ValueButton2ValueType(
        QStringLiteral("ALL IN"), QString(), fnd::localizedString(QStringLiteral("Czy na pewno chcesz postawić wszystkie żetony?")),
        imagePath(QStringLiteral("poker_pop_up.png")), imagePath(QStringLiteral("button_pop_up_no.png")),
        imagePath(QStringLiteral("button_pop_up_yes.png")), fnd::localizedString(QStringLiteral("TAK")),
        fnd::localizedString(QStringLiteral("NIE")), 1);
    // State 3 marks the question as open, and buttonPopUp acts on a yes or a no in that state
    // alone.
    PokerGameModule::shared().gameState = 3;
}

void PokerGameLayer::buttonNextPress()
{
    if (sessionEnded) {
        wait(0);
        return;
    }
    clickedNext = true;
    sendLG();
}

// Starts the next hand. A turn already waiting in turnDataTemp is played from there; without one
// the server is asked. Nothing happens while canSendLg is false.
void PokerGameLayer::sendLG()
{
    PokerGameModule& module = PokerGameModule::shared();
    if (!canSendLg)
        return;
    if (!turnDataTemp) {
        if (module.pokerNetwork)
            module.pokerNetwork->sendLg();
        module.gameState = 0;
    } else {
        module.gameState = 0;
        // A copy, so that the data outlives any reset or replacement of turnDataTemp during the
        // parsing.
        const QJsonObject kept = *turnDataTemp;
        parseTurnOfPlayer(kept);
    }
}

// Draws nothing itself: it sets the text and the flags that init2OppBottomCards and initTableChips
// read when they next build the screen. Exactly one of the two players ends up flagged.
void PokerGameLayer::drawClouds(const QString& move)
{
    PokerGameModule& module = PokerGameModule::shared();
    if (module.gameState == 2 || !module.myPlayer || !module.oppPlayer)
        return;
    module.myPlayer->cloudText = module.myPlayer->getTextForCloudValue(move, 0);
    const bool mine = module.myPlayer->isMyTurn;
    module.myPlayer->shouldDrawCloudForMe = mine;
    module.oppPlayer->shouldDrawCloudForMe = !mine;
}

void PokerGameLayer::buttonPopUp(game::MenuItemImage* item)
{
    if (!item)
        return;
    PokerGameModule& module = PokerGameModule::shared();
    if (item->tag() == kAnswerPlayAgain) {
        // The end pop-up stays; after the invitation its button does nothing more.
        if (clickedSendInv)
            return;
        // The layer is its own delegate here, so the outcome comes back through the inviteToGame
        // methods below, which change the scene.
        _invitationsAPI = QXInvitationsAPI::initWithContextAndDelegate(
            context.lock(), std::static_pointer_cast<PokerGameLayer>(shared_from_this()));
        _invitationsAPI->inviteToGameRequestWithUserAndGame(PokerValues::integerValue(QJsonValue(opponentId_)), appID_);
        clickedSendInv = true;
        return;
    }
    if (item->tag() == kAnswerAllInYes) {
        // Only while the question is the open one: a result that came meanwhile ended the hand.
        if (module.gameState == 3 && module.myPlayer && module.myPlayer->isMyTurn) {
            // All in travels as a raise of the whole stack. Moving on to state 4 makes a second
            // yes fail the test above.
            sendMove(PokerGameNetwork::Raise, chipsOf(*module.myPlayer));
            module.gameState = 4;
        }
    } else if (item->tag() == kAnswerAllInNo && module.gameState == 3 && bottomMenu) {
        bottomMenu->setIsTouchEnabled(true);
    }
    // The pop-up this button belongs to goes, whichever pop-up was opened since.
    game::Node* popUp = item;
    // Climbs from the button to the ancestor that is a direct child of this layer, which is the
    // pop-up's root.
    while (popUp->parent() && popUp->parent() != this)
        popUp = popUp->parent();
    // Holds the pop-up through its removal, so that the comparison with layer still deals with a
    // living object.
    const auto keep = popUp->shared_from_this();
    if (popUp->parent() == this)
        removeChildAndCleanup(popUp, true);
    // A newer pop-up held in layer is left alone.
    if (popUp == layer.get())
        layer.reset();
}

void PokerGameLayer::buttonDrawPressedYES()
{
    if (const auto& network = PokerGameModule::shared().pokerNetwork)
        network->makeFinalMoveForDrawYES();
}

void PokerGameLayer::buttonDrawPressedNO()
{
    if (const auto& network = PokerGameModule::shared().pokerNetwork)
        network->makeFinalMoveForDrawNO();
}

void PokerGameLayer::buttonDrawPressedCancel()
{
    if (const auto& network = PokerGameModule::shared().pokerNetwork)
        network->makeFinalMoveForDrawCANCEL();
}

void PokerGameLayer::buttonShowOtherGamesPressed()
{
    GameManager::sharedGameManager()->runSceneWithID(2);
}

void PokerGameLayer::buttonClosePressed()
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

void PokerGameLayer::inviteToGameFinishedSuccessfully()
{
    GameManager::sharedGameManager()->runSceneWithID(10);
}

// An invitation that was already sent leads to the same scene as a new one.
void PokerGameLayer::inviteToGameAlreadySend()
{
    GameManager::sharedGameManager()->runSceneWithID(10);
}

void PokerGameLayer::inviteToGameFinishedWithError(const QString&)
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}
