/*
 * Translates both ways between the screen and the server. Outgoing words and letters pass through
 * sendMove, which wraps them with the current extension and room in one JSON message. Incoming
 * replies first go through the shared rules of the base class, and what those leave over is sorted
 * by command in handOverReply and becomes a call on the delegate. Numbers and names are brought to
 * plain text on the way, so the screen can compare them as strings.
 */
#include "games/faller/FallerGameNetwork.h"

#include "games/core/GameNetworkWords.h"
#include "games/faller/FallerGameNetworkDelegate.h"
#include "platform/ui/AlertView.h"

#include <QJsonArray>


namespace W = GameNetworkWords;

namespace {

// A key missing in the source stays missing in the copy, so the reader can still tell "not sent"
// from "sent empty". An element that is not an object gives an empty entry.
QJsonObject entryFrom(const QJsonValue& element)
{
    // Only the four keys the screen reads are handed over, each unchanged.
    const QJsonObject source = element.toObject();
    QJsonObject entry;
    for (const char* key : {"pn", "w", "h", "m"}) {
        const QString name = QString::fromLatin1(key);
        if (source.contains(name))
            entry.insert(name, source.value(name));
    }
    return entry;
}

} // namespace

QString FallerGameNetwork::moveText(const QString& move, const QString& data, const QString& extension, int room)
{
    // One arg() call with all five strings fills the places in a single pass. Chained calls would
    // search the text already inserted, and a word containing "%4" would be damaged.
    return QStringLiteral("{\"b\":{\"c\":\"%1\",\"p\":{\"m\":\"%2\", \"data\":\"%3\"},\"x\":\"%4\",\"r\":\"%5\"},\"t\":\"xt\"}")
        .arg(W::kMove, W::jsonStringContent(move), W::jsonStringContent(data), W::jsonStringContent(extension),
             QString::number(room));
}

void FallerGameNetwork::sendMove(const QString& move, const QString& data)
{
    sendJSONText(moveText(move, data, extension(), roomID()));
}

void FallerGameNetwork::sendWordForSetup(const QString& word)
{
    sendMove(kSetup, word.trimmed());
}

void FallerGameNetwork::guessLetter(const QString& letter)
{
    sendMove(kGuess, letter);
}

QString FallerGameNetwork::textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // Ids may come as JSON numbers: 7 becomes "7", without a decimal part, so it equals the same
    // id sent as a string.
    if (value.isDouble()) {
        const auto whole = W::wholeNumber(value);
        return whole ? QString::number(*whole) : QString::number(value.toDouble());
    }
    return {};
}

std::pair<QJsonObject, QJsonObject> FallerGameNetwork::entriesFromList(const QJsonValue& list)
{
    const QJsonArray elements = list.toArray();
    QJsonObject player1;
    QJsonObject player2;
    if (!elements.isEmpty() && !elements.at(0).isNull())
        player1 = entryFrom(elements.at(0));
    if (elements.size() == 2 && !elements.at(1).isNull())
        player2 = entryFrom(elements.at(1));
    return {player1, player2};
}

bool FallerGameNetwork::adoptsGameProtocol(GameNetworkDelegate& delegate) const
{
    // The same cast as in handleExtensionResponse, where a delegate that fails it gets no game
    // replies.
    return dynamic_cast<FallerGameNetworkDelegate*>(&delegate) != nullptr;
}

void FallerGameNetwork::handleExtensionResponse(const QJsonObject& data)
{
    // Keeps this object alive to the end of the method, even if a call made below drops its last
    // other owner.
    const auto self = shared_from_this();
    if (applySharedReplyRules(data))
        return;
    // The cast below yields a bare pointer, so this one must hold the delegate while the reply is
    // handed over.
    const auto held = gameDelegate();
    if (auto* delegate = dynamic_cast<FallerGameNetworkDelegate*>(held.get()))
        handOverReply(data.value(W::kReplyObject).toObject(), *delegate);
}

void FallerGameNetwork::handOverReply(const QJsonObject& o, FallerGameNetworkDelegate& delegate)
{
    const QString command = o.value(W::kReplyCommand).toString();
    if (command == W::kTurn) {
        const QString turn = textOf(o.value(QStringLiteral("p")));
        const QString type = textOf(o.value(QStringLiteral("state")));
        if (!o.contains(QStringLiteral("bs"))) {
            delegate.parseTurnTypeMoveDataPlayerOfMovePlayer1Player2(turn, type, {}, {}, {}, {}, {});
            return;
        }
        const auto [player1, player2] = entriesFromList(o.value(QStringLiteral("bs")));
        QString move;
        QString moveData;
        QString playerOfMove;
        const QJsonValue last = o.value(QStringLiteral("m"));
        // Only an explicit null leaves move, data and player empty. A missing "m" reads as
        // undefined, not null, so move still takes the type while the other two stay empty.
        if (!last.isNull()) {
            move = type;
            moveData = textOf(last.toObject().value(W::kData));
            playerOfMove = textOf(last.toObject().value(QStringLiteral("p")));
        }
        delegate.parseTurnTypeMoveDataPlayerOfMovePlayer1Player2(turn, type, move, moveData, playerOfMove, player1,
                                                                 player2);
    } else if (command == W::kResult) {
        const auto [player1, player2] = entriesFromList(o.value(QStringLiteral("bs")));
        delegate.parseResultWithPlayer1Player2WinnerCause(player1, player2, textOf(o.value(QStringLiteral("winner"))),
                                                          textOf(o.value(QStringLiteral("cause"))));
    } else if (command == W::kMoveRefused) {
        // Code and text must both match; other refusals are passed over without a message.
        if (o.value(W::kErrorCode).toString() == kIllegalCharactersCode
            && o.value(W::kErrorText).toString() == kIllegalCharactersError)
            delegate.showErrorWithText(kIllegalCharactersText);
    }
}

void FallerGameNetwork::handleLogout(bool success)
{
    if (!success)
        showLogOutAlertAndDisconnect();
}
