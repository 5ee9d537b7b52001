// The table screen's game flow: each reply of the link turns into the models, then a drawing.
#include "games/poker/PokerGameLayer.h"

#include "games/core/GameManager.h"
#include "games/poker/CCSliderControl.h"
#include "games/poker/PokerGameModule.h"
#include "games/poker/PokerGameNetwork.h"
#include "games/poker/PokerPlayer.h"
#include "games/poker/PokerTable.h"
#include "games/poker/PokerValues.h"
#include "platform/foundation/StringTable.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

// These texts and pictures are shared by the end pop-ups below. The pop-up builder chooses its
// three-item end menu by comparing the first button's text with the string table's entry for
// "Jeszcze raz", so rewording kOnceAgain alone would leave a single plain button.
const QString kEndHeader = QStringLiteral("Koniec gry!");
const QString kPopUpBackground = QStringLiteral("poker_pop_up.png");
const QString kOnceAgainImage = QStringLiteral("button_once_again.png");
const QString kOnceAgain = QStringLiteral("Jeszcze raz");
// Interval given to schedule() for the "wait:" timer. wait() drops that timer on its first call,
// so this works as a one-off delay between the drawn result and the end pop-up.
constexpr double kEndDelay = 5.0;

using PokerValues::amountText;
using PokerValues::amountValue;
using PokerValues::integerValue;
using PokerValues::textValue;

// The player sees the texts through the application's string table, keyed by the Polish text.
QString localized(const QString& text)
{
    return fnd::localizedString(text);
}

} // namespace

// Hands out a weak handle, so holding it does not keep the table screen alive. The layer must
// already be owned by a shared_ptr, because shared_from_this() throws otherwise.
std::weak_ptr<PokerGameNetworkDelegate> PokerGameLayer::networkDelegate()
{
    return std::static_pointer_cast<PokerGameLayer>(shared_from_this());
}

// Maps a hand type to its Polish name through a table built on the first call. A type missing from
// the table comes back unchanged, so "ONE_PAIR" gives "PARA" while an unlisted "X" stays "X".
QString PokerGameLayer::handName(const QString& type)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("HIGH_CARD"), QStringLiteral("WYSOKA KARTA")},
        {QStringLiteral("ONE_PAIR"), QStringLiteral("PARA")},
        {QStringLiteral("TWO_PAIRS"), QStringLiteral("DWIE PARY")},
        {QStringLiteral("THREE_OF_A_KIND"), QStringLiteral("TRÓJKA")},
        {QStringLiteral("STRAIGHT"), QStringLiteral("STRIT")},
        {QStringLiteral("FLUSH"), QStringLiteral("KOLOR")},
        {QStringLiteral("FULL_HOUSE"), QStringLiteral("FUL")},
        {QStringLiteral("FOUR_OF_KIND"), QStringLiteral("KARETA")},
        {QStringLiteral("STRAIGHT_FLUSH"), QStringLiteral("POKER")},
        {QStringLiteral("FOLD"), QStringLiteral("FOLD")},
    };
    return names.value(type, type);
}

// Records that sending is allowed again. gameState returns to 0 only if clickedNext is already
// set; until then a state of 2 left by parseResults() keeps new turns parked in turnDataTemp. The
// next turn that is applied clears both flags.
void PokerGameLayer::sendLGIfOK()
{
    canSendLg = true;
    if (clickedNext)
        PokerGameModule::shared().gameState = 0;
}

// Closes the draw dialog for its three known answers; with any other response the dialog stays
// open.
void PokerGameLayer::reactOnPopUp(const QString& response)
{
    if (response != QLatin1String("CANCEL") && response != QLatin1String("YES") && response != QLatin1String("NO"))
        return;
    if (layer2)
        layer2->removeFromParentAndCleanup(true);
    // Released after the removal above, which still needs the pointer. The null check there lets
    // an answer arrive when no dialog is open.
    layer2.reset();
}

// The number of buttons, not their names, picks the text: one means the player's own offer is
// waiting for a reply, two mean the opponent is asking. With none, or more than two, nothing is
// shown.
void PokerGameLayer::showDialogPopUp(const QSet<QString>& buttons)
{
    QString message;
    if (buttons.size() == 1)
        message = localized(QStringLiteral("Proponujesz remis. Czekamy na odpowiedź przeciwnika..."));
    else if (buttons.size() == 2)
        message = localized(QStringLiteral("Zaproponowano remis. Zgodzisz się?"));
    else
        return;
    // The title doubles as a key: showCustomAlertViewMessageButtons() adds the buttons and the
    // title label only when it is exactly "REMIS".
    showCustomAlertViewMessageButtons(QStringLiteral("REMIS"), message, buttons);
}

void PokerGameLayer::showStartGameButton(bool) {}

// Sets the two dealer flags as opposites, so exactly one player holds the deal. A dealerId other
// than the player's own counts as the opponent's; before both players exist the call does nothing.
void PokerGameLayer::gameStarted(const QString& dealerId)
{
    PokerGameModule& module = PokerGameModule::shared();
    if (!module.myPlayer || !module.oppPlayer)
        return;
    const bool mine = dealerId == module.myPlayer->qx_id;
    module.myPlayer->dealer = mine;
    module.oppPlayer->dealer = !mine;
}

void PokerGameLayer::parseFailMoveOfPlayer(const QJsonValue&) {}

void PokerGameLayer::loginFailed() {}

void PokerGameLayer::loginSucceded(const QString& userName)
{
    PokerGameModule& module = PokerGameModule::shared();
    // The players are made as a pair. If just one is missing, both are replaced and the state of
    // the existing one is dropped; if both exist, a new login keeps them and only renews the id.
    if (!module.myPlayer || !module.oppPlayer) {
        module.myPlayer = PokerPlayer::init();
        module.oppPlayer = PokerPlayer::init();
    }
    // This id is what the later replies are compared with to tell the player's own data from the
    // opponent's, so it has to be set before any of them is parsed.
    module.myPlayer->qx_id = userName;
    initBottomButtons(true);
}

// Stores a single move in the models without redrawing here. The mover's cloud is switched on and
// the other's off, so only the latest move carries a cloud.
void PokerGameLayer::parseMoveOfPlayerAndPlayerAndChips(const QString& move, const QString& playerId,
                                                        const QJsonValue& chips)
{
    PokerGameModule& module = PokerGameModule::shared();
    // Answers about showing cards are not bets, so they leave the clouds and the raise as they
    // were.
    if (move == QLatin1String("SHOW_CARDS") || move == QLatin1String("NOT_SHOW_CARDS"))
        return;
    if (!module.myPlayer || !module.oppPlayer)
        return;
    const bool mine = playerId == module.myPlayer->qx_id;
    PokerPlayer& mover = mine ? *module.myPlayer : *module.oppPlayer;
    PokerPlayer& other = mine ? *module.oppPlayer : *module.myPlayer;
    mover.cloudText = mover.getTextForCloudValue(move, 0);
    mover.shouldDrawCloudForMe = true;
    mover.raise = amountValue(chips);
    other.shouldDrawCloudForMe = false;
}

// Applies a whole turn: the old scene is cleared, the reply is read into the players and the
// table, and only then are the elements built from them. During a shown result the turn is stored
// instead.
void PokerGameLayer::parseTurnOfPlayer(const QJsonObject& turn)
{
    PokerGameModule& module = PokerGameModule::shared();
    GameManager::sharedGameManager()->resultChanded(false);
    // State 2 means that parseResults() has put a result on screen. The turn waits in turnDataTemp
    // so that it does not wipe that result; a second turn arriving meanwhile replaces the first.
    if (module.gameState == 2) {
        turnDataTemp = turn;
        return;
    }
    if (!module.myPlayer || !module.oppPlayer || !module.pokerTable)
        return;
    canSendLg = false;
    turnDataTemp.reset();
    clickedNext = false;
    // Takes every child off the screen, open pop-ups included. The layer pointers are reset right
    // after it, so that later code, such as reactOnPopUp(), does not act on a detached layer.
    removeAllChildrenWithCleanup(true);
    layer.reset();
    layer2.reset();
    infoLayer.reset();
    helpScreen = false;
    shouldAnimateCards = false;
    // Must come before parsePlayerStates(), which turns it on again when this turn brings the
    // opponent's two cards.
    module.oppPlayer->showCards = false;
    // Must be 0 before parseTableState() runs, since only in that state are the previous hand's
    // table cards cleaned away.
    module.gameState = 0;

    PokerPlayer& me = *module.myPlayer;
    PokerPlayer& opp = *module.oppPlayer;
    const QJsonValue lastMove = turn.value(QStringLiteral("m"));
    // The last move is optional. Without an object under "m", both players keep their clouds and
    // raises from before.
    if (lastMove.isObject()) {
        const QJsonObject move = lastMove.toObject();
        const bool mine = textValue(move.value(QStringLiteral("p"))) == me.qx_id;
        PokerPlayer& mover = mine ? me : opp;
        PokerPlayer& other = mine ? opp : me;
        const qint64 chips = amountValue(move.value(QStringLiteral("chips")));
        mover.cloudText = mover.getTextForCloudValue(textValue(move.value(QStringLiteral("m"))), chips);
        mover.shouldDrawCloudForMe = true;
        mover.raise = chips;
        other.shouldDrawCloudForMe = false;
    }
    parsePlayerStates(turn.value(QStringLiteral("ps")));
    parseTableState(turn.value(QStringLiteral("ts")));
    me.checkMyTurn(textValue(turn.value(QStringLiteral("p"))));
    // On the player's turn 0 clears the question and 1 sets it, while another number, such as 2,
    // leaves the flag as it was. When it is not the player's turn the flag is cleared whatever the
    // number.
    const qint64 ask = integerValue(turn.value(QStringLiteral("askShowCards")));
    if (!me.isMyTurn || ask == 0)
        me.askPlayerIfShowCards = false;
    else if (ask == 1)
        me.askPlayerIfShowCards = true;
    me.checkValue = amountValue(turn.value(QStringLiteral("cv")));
    me.minimalValue = amountValue(turn.value(QStringLiteral("mb")));

    initMainElements();
    if (lTableChips)
        lTableChips->setString(module.pokerTable->tableChips);
    // Cleared only after parsePlayerStates() has had its chance to use it for the opponent's
    // bottom cards; clearing it earlier would skip that step on the first deal.
    module.firstDeal = false;
    updateButtons();

    // A turn without "blind" keeps the blinds as they are.
    const QJsonValue blind = turn.value(QStringLiteral("blind"));
    // Compares amounts as numbers, not as text. With a small blind of 10 stored and 20 received,
    // the blinds become 20 and 2 * 20 = 40 and the notice opens; receiving 10 again changes
    // nothing.
    if (PokerValues::isPresent(blind) && amountValue(blind) != amountValue(QJsonValue(me.smallBlind))) {
        me.smallBlind = PokerValues::amountText(blind);
        me.bigBlind = QString::number(2 * amountValue(blind));
        // Type 0 draws the amounts straight from the player's smallBlind and bigBlind, so both are
        // updated first. The call also has to follow the clearing of the children above, which
        // would remove the notice.
        showCustomAlertViewTitleMessageBgButton1Button2Button1ValueButton2ValueType(
            QStringLiteral("OD TERAZ"), QString(), QString(), imagePath(kPopUpBackground),
            imagePath(QStringLiteral("button_pop_up_no.png")), QString(), QStringLiteral("OK"), QString(), 0);
    }
}

// Copies each entry into the player it belongs to; an entry whose name is not the player's own
// goes to the opponent. It does not check that the players exist, so callers must do so first. A
// value that is not an array changes nothing.
void PokerGameLayer::parsePlayerStates(const QJsonValue& states)
{
    PokerGameModule& module = PokerGameModule::shared();
    const QJsonArray entries = states.toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const QJsonArray codes = entry.value(QStringLiteral("cards")).toArray();
        if (textValue(entry.value(QStringLiteral("u_n"))) == module.myPlayer->qx_id) {
            PokerPlayer& me = *module.myPlayer;
            me.chips = amountText(entry.value(QStringLiteral("chips")));
            // Anything but two codes keeps the cards shown before.
            if (codes.size() == 2) {
                me.cards_1 = Card::fromCode(integerValue(codes.at(0)));
                me.cards_2 = Card::fromCode(integerValue(codes.at(1)));
            }
            me.bid = amountText(entry.value(QStringLiteral("bid")));
            me.allIn = integerValue(entry.value(QStringLiteral("allIn")));
        } else {
            PokerPlayer& opp = *module.oppPlayer;
            opp.chips = amountText(entry.value(QStringLiteral("chips")));
            opp.bid = amountText(entry.value(QStringLiteral("bid")));
            opp.allIn = integerValue(entry.value(QStringLiteral("allIn")));
            if (codes.size() == 2) {
                // Set as soon as two codes are listed, even when they hold no values; the
                // opponent's earlier cards then stay in place.
                opp.showCards = true;
                // Only the first code is tested, and it decides for both cards.
                if (PokerValues::isPresent(codes.at(0))) {
                    opp.cards_1 = Card::fromCode(integerValue(codes.at(0)));
                    opp.cards_2 = Card::fromCode(integerValue(codes.at(1)));
                }
                if (module.firstDeal)
                    init2OppBottomCards(true);
            }
        }
    }
}

// Reads the pot and the table cards. In state 0 the table is emptied first; during a result, state
// 2, the cards already there stay and are overwritten only where a code is sent. The table must
// exist.
void PokerGameLayer::parseTableState(const QJsonValue& state)
{
    PokerGameModule& module = PokerGameModule::shared();
    PokerTable& table = *module.pokerTable;
    if (module.gameState == 0)
        table.cleanAllData();
    const QJsonObject ts = state.toObject();
    table.tableChips = amountText(ts.value(QStringLiteral("chips")));
    const QJsonArray codes = ts.value(QStringLiteral("cards")).toArray();
    const qsizetype count = codes.size();
    // Slots count from 1 and codes from 0. Three codes fill slots 1 to 3; five fill slots 1 to 4
    // here and the fifth card below.
    for (int slot = 1; slot <= 4 && slot <= count; ++slot)
        table.card(slot) = Card::fromCode(integerValue(codes.at(slot - 1)));
    if (count == 5)
        table.cards_5 = Card::fromCode(integerValue(codes.at(4)));
}

// Marks the cards of the winning combination. It must run after the table and player states are
// parsed, because it marks the card objects they stored, and before the drawing.
void PokerGameLayer::parseCardVariations(const QJsonObject& variation)
{
    PokerGameModule& module = PokerGameModule::shared();
    module.pokerTable->typeOfWin = handName(textValue(variation.value(QStringLiteral("type"))));
    std::vector<Card*> onTable;
    // Holding shared pointers here keeps the cards alive while onTable refers to them by raw
    // pointer.
    const std::shared_ptr<Card> listed[] = {module.pokerTable->cards_1, module.pokerTable->cards_2,
                                            module.pokerTable->cards_3, module.pokerTable->cards_4,
                                            module.pokerTable->cards_5, module.myPlayer->cards_1,
                                            module.myPlayer->cards_2,   module.oppPlayer->cards_1,
                                            module.oppPlayer->cards_2};
    for (const auto& card : listed) {
        // The first empty slot ends the list, so the order above matters: table cards, then the
        // player's, then the opponent's.
        if (!card)
            break;
        onTable.push_back(card.get());
    }
    for (const QJsonValue& code : variation.value(QStringLiteral("chosenCards")).toArray()) {
        const auto chosen = Card::fromCode(integerValue(code));
        if (!chosen)
            continue;
        for (Card* card : onTable)
            if (card->isSameCard(*chosen))
                card->setNeedToBeHighlighted(true);
        // Reached only for a code that gives a card, so a result without chosen cards does not
        // reveal the hands through this method.
        module.myPlayer->showCards = true;
        module.oppPlayer->showCards = true;
    }
}

// Handles the end of a hand by its cause. A surrender, or a draw with a non-zero "se", opens the
// end pop-up at once and quits. "NORMAL", and "DRAW" with "se" 0, show the cards first and leave
// the end pop-up to wait(). Other causes stop after the state change.
void PokerGameLayer::parseResults(const QJsonObject& result)
{
    PokerGameModule& module = PokerGameModule::shared();
    if (!module.myPlayer || !module.oppPlayer || !module.pokerTable)
        return;
    GameManager::sharedGameManager()->resultChanded(true);
    // Set before the table is parsed, so parseTableState() keeps the cards on it, and before any
    // later turn, which is then parked.
    module.gameState = 2;
    shouldAnimateCards = true;
    if (rateSlider)
        rateSlider->setIsEnabled(false);
    const QString cause = textValue(result.value(QStringLiteral("cause")));
    const qint64 se = integerValue(result.value(QStringLiteral("se")));
    const QString winner = textValue(result.value(QStringLiteral("winner")));
    // A series that ends at once keeps the turn's buttons drawn under its end pop-up; taken at
    // the pop-up's lower buttons, a touch would reach them first.
    const bool endsNow = (cause == QLatin1String("DRAW") && se != 0) || cause == QLatin1String("SURRENDER");
    if (endsNow && bottomMenu)
        bottomMenu->setIsTouchEnabled(false);
    if (cause == QLatin1String("DRAW") && se != 0) {
        showCustomAlertViewTitleMessageBgButton1Button2Button1ValueButton2ValueType(
            kEndHeader, QString(), QStringLiteral("Remis!"), imagePath(kPopUpBackground), imagePath(kOnceAgainImage),
            QString(), kOnceAgain, QString(), 1);
        quitGame();
        return;
    }
    if (cause == QLatin1String("SURRENDER")) {
        const bool won = winner == module.myPlayer->qx_id;
        showCustomAlertViewTitleMessageBgButton1Button2Button1ValueButton2ValueType(
            kEndHeader, won ? QStringLiteral("Sukces!") : QStringLiteral("Przegrałeś!"),
            won ? QStringLiteral("Twój przeciwnik poddał się!") : QStringLiteral("Poddałeś się!"),
            imagePath(kPopUpBackground), imagePath(kOnceAgainImage), QString(), kOnceAgain, QString(), 1);
        quitGame();
        return;
    }
    if (cause != QLatin1String("NORMAL") && cause != QLatin1String("DRAW"))
        return;
    // The order matters: parseCardVariations() needs the cards that the table and player states
    // bring, and initMainElements() comes after the marks are set.
    parseTableState(result.value(QStringLiteral("ts")));
    // Assigned on each result that gets this far, so wait() does not see an earlier hand's value.
    sessionEnded = se == 1;
    parsePlayerStates(result.value(QStringLiteral("ps")));
    parseCardVariations(result.value(QStringLiteral("variation")).toObject());
    module.myPlayer->winner = winner == module.myPlayer->qx_id;
    initMainElements();
    // The timer holds only a weak pointer, so it does not prolong the layer's life, and a tick
    // after the layer is gone does nothing.
    std::weak_ptr<PokerGameLayer> weak = std::static_pointer_cast<PokerGameLayer>(shared_from_this());
    schedule(QStringLiteral("wait:"), [weak](double dt) {
        if (const auto self = weak.lock())
            self->wait(dt);
    }, kEndDelay);
    updateButtons();
}

// Runs once after the delay. If the session goes on, the result simply stays on screen; otherwise
// the end pop-up opens, worded by the winner flag that parseResults() stored.
void PokerGameLayer::wait(double)
{
    unschedule(QStringLiteral("wait:"));
    if (!sessionEnded)
        return;
    PokerGameModule& module = PokerGameModule::shared();
    // Without a player the losing text is used.
    const bool won = module.myPlayer && module.myPlayer->winner;
    showCustomAlertViewTitleMessageBgButton1Button2Button1ValueButton2ValueType(
        kEndHeader, won ? QStringLiteral("Sukces!") : QStringLiteral("Niestety przegrana :("),
        won ? QStringLiteral("Zgarniasz wszystkie żetony :)") : QStringLiteral("Tracisz wszystkie żetony..."),
        imagePath(kPopUpBackground), imagePath(kOnceAgainImage), QString(), kOnceAgain, QString(), 1);
    quitGame();
}
