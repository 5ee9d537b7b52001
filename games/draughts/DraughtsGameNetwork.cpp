/*
 * Turns the game server's JSON replies into calls on the draughts screen. handleExtensionResponse
 * first looks at the command at the top of a reply, then at the one in the nested reply object, so
 * one reply can act on both. Values pass through textOf, integerValue and playerState, which give
 * empty or zero results for members of an unexpected type. The screen is reached through
 * draughtsDelegate, and when that gives null the hand-over is dropped.
 */
#include "games/draughts/DraughtsGameNetwork.h"

#include "games/core/GameNetworkWords.h"
#include "games/draughts/DraughtsGameNetworkDelegate.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"

#include <QJsonArray>

namespace W = GameNetworkWords;

namespace {

const QString kBoardUpdate = QStringLiteral("bu");
const QString kBoardState = QStringLiteral("bs");
const QString kPlayer = QStringLiteral("p");
const QString kPieceColour = QStringLiteral("pc");
const QString kLegalMoves = QStringLiteral("lmv");
const QString kLastMove = QStringLiteral("m");
const QString kWinner = QStringLiteral("winner");
const QString kCause = QStringLiteral("cause");

// An id or a move as text: the server writes user names as texts, a number is taken as its
// digits; anything else is none.
QString textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

// Numbers may come as JSON numbers or as text. A text such as " 12 " gives 12; a text that is no
// whole number, a fraction like 2.5 or a missing member gives 0.
int integerValue(const QJsonValue& value)
{
    if (value.isString())
        return value.toString().trimmed().toInt();
    return value.toInt(0);
}

// Copies just the three members the screen is promised. One that the server left out stays absent
// instead of becoming null, and an entry that is no object gives an empty object.
QJsonObject playerState(const QJsonValue& entry)
{
    const QJsonObject state = entry.toObject();
    QJsonObject out;
    for (const QString& key : {kPlayer, kPieceColour, W::kData})
        if (state.contains(key))
            out.insert(key, state.value(key));
    return out;
}

} // namespace

DraughtsGameNetwork::~DraughtsGameNetwork()
{
    // The alert can outlive this link, so it must stop pointing here before the link is gone.
    if (logOutMessage_)
        logOutMessage_->setDelegate({});
}

bool DraughtsGameNetwork::adoptsGameProtocol(GameNetworkDelegate& delegate) const
{
    return dynamic_cast<DraughtsGameNetworkDelegate*>(&delegate) != nullptr;
}

std::shared_ptr<DraughtsGameNetworkDelegate> DraughtsGameNetwork::draughtsDelegate() const
{
    return std::dynamic_pointer_cast<DraughtsGameNetworkDelegate>(gameDelegate());
}

void DraughtsGameNetwork::handleExtensionResponse(const QJsonObject& data)
{
    makeIndicatorOFF();
    // The screen may leave the game from any hand-over: it is asked again for each.
    const QString topCommand = data.value(W::kReplyCommand).toString();
    if (topCommand == W::kLoginOk) {
        if (const auto delegate = draughtsDelegate())
            delegate->loginSucceded(data.value(W::kUserName).toString());
    } else if (topCommand == W::kLoginRefused && integerValue(data.value(W::kErrorCode)) == W::kLeaveGameErrorCode) {
        if (const auto delegate = draughtsDelegate())
            delegate->goBackToIM();
    }

    const QJsonObject o = data.value(W::kReplyObject).toObject();
    const QString command = o.value(W::kReplyCommand).toString();
    const auto delegate = draughtsDelegate();
    if (command == W::kDialog) {
        if (checkIfDialIsSystem(o))
            return;
        const QJsonObject dialog = o.value(W::kData).toObject();
        if (dialog.contains(W::kDialogButtons)) {
            QSet<QString> buttons;
            for (const QJsonValue& button : dialog.value(W::kDialogButtons).toArray())
                buttons.insert(button.toString());
            if (delegate)
                delegate->showDialogPopUp(buttons);
            return;
        }
        const QString response = dialog.value(W::kDialogResponse).toString();
        if (delegate && (response == W::kCancel || response == W::kYes || response == W::kNo))
            delegate->reactOnPopUp(response);
    } else if (command == W::kTurn) {
        if (!delegate)
            return;
        const QJsonArray legalMoves = o.value(kLegalMoves).toArray();
        if (o.contains(kBoardUpdate)) {
            // The key "p" stands at two levels: inside the update it is who moved, beside it who
            // moves next. An update wins if a board state is sent too.
            const QJsonObject update = o.value(kBoardUpdate).toObject();
            delegate->updateBoardAndPlayerAndTurnAndLegalMoves(textOf(update.value(kLastMove)),
                                                               textOf(update.value(kPlayer)),
                                                               textOf(o.value(kPlayer)), legalMoves);
        } else if (o.contains(kBoardState)) {
            const QJsonArray states = o.value(kBoardState).toArray();
            const QJsonObject first = playerState(states.at(0));
            // at(0) of an empty array is undefined and becomes an empty state. A second state is
            // read just when there are exactly two entries; with three it stays empty.
            const QJsonObject second = states.size() == 2 ? playerState(states.at(1)) : QJsonObject();
            delegate->setupFullBoardStateResultPlayer2AndPlayerAndLegalMovesData(
                first, second, textOf(o.value(kPlayer)), legalMoves, o.value(kLastMove));
        }
    } else if (command == W::kResult) {
        if (!delegate)
            return;
        // Without a board update the three texts stay null, the turn included even if "p" is
        // there, while the legal moves, winner and cause are still handed over.
        const QJsonValue updateValue = o.value(kBoardUpdate);
        QString move;
        QString mover;
        QString turn;
        if (!updateValue.isNull() && !updateValue.isUndefined()) {
            const QJsonObject update = updateValue.toObject();
            move = textOf(update.value(kLastMove));
            mover = textOf(update.value(kPlayer));
            turn = textOf(o.value(kPlayer));
        }
        delegate->updateBoardAndPlayerAndTurnAndLegalMovesIsEndOfGameCause(
            move, mover, turn, o.value(kLegalMoves).toArray(), textOf(o.value(kWinner)), o.value(kCause).toString());
    } else if (command == W::kGameState) {
        sendLg();
    }
}

void DraughtsGameNetwork::handleLogout(bool success)
{
    if (!success)
        showLogOutAlertAndDisconnect();
}

void DraughtsGameNetwork::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    // The null check matters: logOutMessage_ is null once cleared and would equal a null alert.
    // The self reference keeps the link alive while goBackToIM runs, and the pointer is cleared
    // first so that a second click falls through to the base.
    if (alert && alert == logOutMessage_.data()) {
        const auto self = shared_from_this();
        logOutMessage_.clear();
        if (const auto delegate = draughtsDelegate())
            delegate->goBackToIM();
        return;
    }
    GameNetworkManager::alertViewClickedButtonAtIndex(alert, index);
}
