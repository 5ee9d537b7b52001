/*
 * Turns the player's poker moves into JSON messages and incoming replies into calls on the table
 * screen. A reply is read on two levels: the inner object carries dialogs and the course of play,
 * the outer command the login outcome. A started flag frames play: the start reply raises it,
 * turns are passed on only while it is up, and a result lowers it. The screen is looked up again
 * before each call, since it may be gone by then.
 */
#include "games/poker/PokerGameNetwork.h"

#include "games/core/GameNetworkWords.h"
#include "games/poker/PokerGameNetworkDelegate.h"
#include "games/poker/PokerValues.h"
#include "platform/ui/AlertView.h"

#include <QJsonArray>
#include <QSet>

namespace W = GameNetworkWords;

namespace {

const QString kExtensionName = QStringLiteral("ZendalPoker");

} // namespace

void PokerGameNetwork::makeMoveToServerWithValues(int code, qint64 value)
{
    const int roomId = room() ? room()->id : roomID();
    // The cast lets one comparison reject both ends: -1 becomes a huge unsigned number and fails
    // like 5 does. The default case below therefore sees only codes from 0 to 4 that have no case
    // of their own.
    if (static_cast<unsigned>(code) > 4)
        return;
    const QString room = QString::number(roomId);
    QString text;
    switch (code) {
    // The room stands outside quotes in the template, so room 12 is sent as the number "r":12. It
    // is made a string first because all placeholders are filled by a single call taking strings.
    case Check:
        text = QStringLiteral("{\"b\":{\"p\":{\"m\":\"CHECK\"},\"c\":\"%1\",\"r\":%2,\"x\":\"%3\"},\"t\":\"xt\"}")
                   .arg(W::kMove, room, kExtensionName);
        break;
    case Raise:
        // The only move that uses value: raising 50 in room 12 sends "chips":50 with "r":12. The
        // amount is not checked here.
        text = QStringLiteral("{\"b\":{\"p\":{\"m\":\"RAISE\",\"%1\":%2},\"c\":\"%3\",\"r\":%4,\"x\":\"%5\"},\"t\":\"xt\"}")
                   .arg(QStringLiteral("chips"), QString::number(value), W::kMove, room, kExtensionName);
        break;
    case Fold:
        text = QStringLiteral("{\"b\":{\"p\":{\"m\":\"FOLD\"},\"c\":\"%1\",\"r\":%2,\"x\":\"%3\"},\"t\":\"xt\"}")
                   .arg(W::kMove, room, kExtensionName);
        break;
    case ShowCards:
        text = QStringLiteral("{\"b\":{\"p\":{\"m\":\"SHOW_CARDS\"},\"c\":\"%1\",\"r\":%2,\"x\":\"%3\"},\"t\":\"xt\"}")
                   .arg(W::kMove, room, kExtensionName);
        break;
    default:
        text = QStringLiteral("{\"b\":{\"p\":{\"m\":\"NOT_SHOW_CARDS\"},\"c\":\"%1\",\"r\":%2,\"x\":\"%3\"},\"t\":\"xt\"}")
                   .arg(W::kMove, room, kExtensionName);
        break;
    }
    sendJSONText(text);
}

bool PokerGameNetwork::adoptsGameProtocol(GameNetworkDelegate& delegate) const
{
    return dynamic_cast<PokerGameNetworkDelegate*>(&delegate) != nullptr;
}

// Null when the screen is gone or does not implement the poker interface, so every caller tests
// the result.
std::shared_ptr<PokerGameNetworkDelegate> PokerGameNetwork::pokerDelegate() const
{
    return std::dynamic_pointer_cast<PokerGameNetworkDelegate>(delegate());
}

void PokerGameNetwork::handleExtensionResponse(const QJsonObject& data)
{
    // The link may be let go by a handler below (a new screen replaces it).
    const auto self = shared_from_this();
    makeIndicatorOFF();
    // A missing inner object reads as an empty one, leaving command empty, so login replies pass
    // on to the outer check.
    const QJsonObject reply = data.value(W::kReplyObject).toObject();
    const QString command = reply.value(W::kReplyCommand).toString();

    if (command == W::kDialog && !checkIfDialIsSystem(reply)) {
        const QJsonObject dialogData = reply.value(W::kData).toObject();
        const QJsonValue buttons = dialogData.value(W::kDialogButtons);
        // An array of buttons is a question to show; the set merges duplicates and loses their
        // order. Otherwise the reply carries an answer, passed on only if it is cancel, yes or no.
        if (buttons.isArray()) {
            QSet<QString> entries;
            for (const QJsonValue& button : buttons.toArray())
                entries.insert(PokerValues::textValue(button));
            if (const auto delegate = pokerDelegate())
                delegate->showDialogPopUp(entries);
        } else {
            const QString response = dialogData.value(W::kDialogResponse).toString();
            if (response == W::kCancel || response == W::kYes || response == W::kNo)
                if (const auto delegate = pokerDelegate())
                    delegate->reactOnPopUp(response);
        }
    }

    const QString topCommand = data.value(W::kReplyCommand).toString();
    if (topCommand == W::kLoginOk) {
        if (const auto delegate = pokerDelegate())
            delegate->loginSucceded(PokerValues::textValue(data.value(W::kUserName)));
        return;
    }
    if (topCommand == W::kLoginRefused) {
        if (PokerValues::integerValue(data.value(W::kErrorCode)) == W::kLeaveGameErrorCode)
            if (const auto delegate = pokerDelegate())
                delegate->goBackToIM();
        return;
    }

    if (command == W::kGameStarts) {
        // Raised before the screen is told, because turns are dropped while the flag is down.
        setGameStarted(true);
        if (const auto delegate = pokerDelegate())
            delegate->gameStarted(PokerValues::textValue(reply.value(QStringLiteral("fp"))));
    } else if (command == W::kTurn) {
        if (gameStarted())
            if (const auto delegate = pokerDelegate())
                delegate->parseTurnOfPlayer(reply);
    } else if (command == W::kMoveOk) {
        // The same key is used on two levels: in the reply it holds the move object, and inside
        // that object it holds the move's name. Chips go on as raw JSON, so the screen can still
        // tell a missing amount from zero.
        const QJsonObject move = reply.value(W::kMoveKind).toObject();
        if (const auto delegate = pokerDelegate())
            delegate->parseMoveOfPlayerAndPlayerAndChips(PokerValues::textValue(move.value(W::kMoveKind)),
                                                         PokerValues::textValue(move.value(W::kParameters)),
                                                         move.value(QStringLiteral("chips")));
    } else if (command == W::kMoveRefused) {
        if (const auto delegate = pokerDelegate())
            delegate->parseFailMoveOfPlayer(reply.value(W::kErrorCode));
    } else if (command == W::kResult) {
        if (const auto delegate = pokerDelegate())
            delegate->parseResults(reply);
        // Lowered only after the screen has handled the result; turns arriving later are ignored
        // until the next start.
        setGameStarted(false);
    } else if (command == W::kGameState) {
        if (const auto delegate = pokerDelegate())
            delegate->sendLGIfOK();
        sendLg();
    }
}

void PokerGameNetwork::handleLogout(bool success)
{
    if (!success)
        showLogOutAlertAndDisconnect();
}

void PokerGameNetwork::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    // The null test is needed because a cleared logOutMessage_ also gives null and would match a
    // null alert.
    if (alert && alert == logOutMessage_.data()) {
        // Leaving the table can free the screen and with it this link, so the link holds itself
        // until the handler returns.
        const auto self = shared_from_this();
        logOutMessage_.clear();
        if (const auto delegate = pokerDelegate())
            delegate->goBackToIM();
        return;
    }
    GameNetworkManager::alertViewClickedButtonAtIndex(alert, index);
}
