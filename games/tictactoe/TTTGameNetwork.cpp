/*
 * Builds the outgoing mark message and turns the server's JSON replies into calls on the game
 * layer. A reply goes first through applySharedReplyRules; only what that leaves reaches
 * readReply, which picks the layer's method by the reply's command. Values pass through textOf on
 * the way, so a missing field arrives at the layer as "". This code stores nothing between
 * replies.
 */
#include "games/tictactoe/TTTGameNetwork.h"

#include "games/core/GameNetworkWords.h"
#include "games/tictactoe/TTTGameNetworkDelegate.h"
#include "platform/ui/AlertView.h"

#include <QJsonObject>
#include <QJsonValue>

namespace W = GameNetworkWords;

namespace {

const QString kFullState = QStringLiteral("bs");
const QString kUpdate = QStringLiteral("bu");
const QString kLastMove = QStringLiteral("lm");
const QString kOPlayer = QStringLiteral("O");
const QString kXPlayer = QStringLiteral("X");
const QString kTurnPlayer = QStringLiteral("p");
const QString kLine = QStringLiteral("line");
const QString kWinner = QStringLiteral("winner");
const QString kCause = QStringLiteral("cause");

// A value as the layer takes it: texts as they are, numbers written out, anything else "".
QString textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // Whole numbers take their own path because the double form keeps six digits: 1234567
        // would come out as 1.23457e+06, while 2.5 stays 2.5.
        const auto whole = W::wholeNumber(value);
        return whole ? QString::number(*whole) : QString::number(value.toDouble());
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

} // namespace

void TTTGameNetwork::makeMoveWithData(const QString& move, const QString& data)
{
    // The four texts go in through one arg() call, so a "%2" inside the move text is not taken for
    // a placeholder. jsonStringContent has to wrap each text, since the message is put together by
    // hand.
    sendJSONText(QStringLiteral("{\"b\":{\"p\":{\"m\":\"%1\",\"data\":\"%2\"},\"c\":\"mv\",\"x\":\"%3\",\"r\":\"%4\"},\"t\":\"xt\"}")
                     .arg(W::jsonStringContent(move), W::jsonStringContent(data.trimmed()),
                          W::jsonStringContent(extension()), QString::number(roomID())));
}

bool TTTGameNetwork::adoptsGameProtocol(GameNetworkDelegate& delegate) const
{
    // The same cast as in handleExtensionResponse, so a delegate accepted here can also receive
    // the game's replies.
    return dynamic_cast<TTTGameNetworkDelegate*>(&delegate) != nullptr;
}

void TTTGameNetwork::handleExtensionResponse(const QJsonObject& data)
{
    // Holds the link until the method returns, even if a call below drops its last other owner;
    // the object must therefore already be owned by a shared_ptr.
    const auto self = shared_from_this();
    if (applySharedReplyRules(data))
        return;
    const auto keep = gameDelegate();
    auto* delegate = dynamic_cast<TTTGameNetworkDelegate*>(keep.get());
    if (!delegate)
        return;
    readReply(data, *delegate);
}

void TTTGameNetwork::readReply(const QJsonObject& data, TTTGameNetworkDelegate& delegate)
{
    const QJsonObject reply = data.value(W::kReplyObject).toObject();
    const QString command = reply.value(W::kReplyCommand).toString();
    if (command == W::kTurn) {
        // A full board wins over an update when a turn carries both; a turn with neither calls
        // nothing.
        if (reply.contains(kFullState)) {
            const QJsonObject state = reply.value(kFullState).toObject();
            const QString lastMove = textOf(state.value(kLastMove).toObject().value(W::kData));
            delegate.setupFullBoardStateOPlayerXPlayerTurnPlayerLastMove(
                textOf(state.value(W::kData)), textOf(state.value(kOPlayer)), textOf(state.value(kXPlayer)),
                textOf(reply.value(kTurnPlayer)), lastMove);
        } else if (reply.value(kUpdate).isObject()) {
            delegate.updateBoardStateTurnPlayer(textOf(reply.value(kUpdate).toObject().value(W::kData)),
                                                 textOf(reply.value(kTurnPlayer)));
        }
    } else if (command == W::kResult) {
        // The last move is optional here: without an update object the chained lookups give "",
        // and the result is still passed on.
        delegate.parseResultWithLineDataWinnerCause(textOf(reply.value(kLine)),
                                                     textOf(reply.value(kUpdate).toObject().value(W::kData)),
                                                     textOf(reply.value(kWinner)), textOf(reply.value(kCause)));
    } else if (command == W::kMoveRefused) {
        // The one refusal the game gets: a mark the rules do not allow; the player chooses again.
        delegate.showErrorWithText(kMoveRefusedText);
    }
}

void TTTGameNetwork::handleLogout(bool success)
{
    if (!success)
        showLogOutAlertAndDisconnect();
}
