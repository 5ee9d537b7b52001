/*
 * Translates between the battleships server's JSON and calls on a ShipsGameNetworkDelegate. A
 * reply first passes the rules shared by all games; what they leave is sorted by its command into
 * a turn, a result or a refusal, and each handler makes at most one delegate call. Ship, cell and
 * result texts are tested with the ShipsGameTexts parsers on the way in, whereas last-move texts
 * and the setup move go on as received. In the other direction, a fleet or a shot is written into
 * a message template and sent as text.
 */
#include "games/ships/ShipsGameNetwork.h"

#include "games/core/GameNetworkWords.h"
#include "games/ships/ShipsGameNetworkDelegate.h"
#include "games/ships/ShipsGameTexts.h"
#include "platform/ui/AlertView.h"

#include <QJsonDocument>

namespace W = GameNetworkWords;

namespace {

const QString kState = QStringLiteral("state");
const QString kBoards = QStringLiteral("bs");
const QString kUpdate = QStringLiteral("bu");
const QString kWinner = QStringLiteral("winner");
const QString kCause = QStringLiteral("cause");
// These five names are used both to read the server's sea and to write the checked copy, so the
// delegate finds the lists under the server's own keys.
const QString kHits = QStringLiteral("hits");
const QString kMarks = QStringLiteral("marks");
const QString kMisses = QStringLiteral("misses");
const QString kShips = QStringLiteral("ships");
const QString kSunkShips = QStringLiteral("sunkShips");

// Bad entries are dropped one by one and the rest keep their order: of three texts with a
// malformed second one, the first and third remain, so positions may shift. Anything that is not
// an array gives an empty list. The original text is kept, not the parsed value.
QJsonArray checkedTexts(const QJsonValue& value, bool ships)
{
    QJsonArray out;
    for (const QJsonValue& item : value.toArray()) {
        const QString text = item.toString();
        if (ships ? ShipsGameTexts::parseShip(text).has_value() : ShipsGameTexts::parseCell(text).has_value())
            out.append(text);
    }
    return out;
}

// A result text passes or is dropped as a whole: a dropped one is the empty text, which the
// screen tells apart from no result at all.
QString checkedResult(const QJsonValue& value)
{
    const QString text = value.toString();
    return ShipsGameTexts::parseResult(text) ? text : QStringLiteral("");
}

// Null when there is no delegate or it belongs to another game. The returned pointer shares
// ownership, so the delegate cannot be destroyed in the middle of a call.
std::shared_ptr<ShipsGameNetworkDelegate> shipsDelegate(const GameNetworkManager& network)
{
    return std::dynamic_pointer_cast<ShipsGameNetworkDelegate>(network.gameDelegate());
}

} // namespace

ShipsGameNetwork::~ShipsGameNetwork()
{
    // The alert may outlive this object; with its delegate cleared, a later answer no longer
    // reaches a destroyed network.
    if (logOutMessage_)
        logOutMessage_->setDelegate({});
}

bool ShipsGameNetwork::adoptsGameProtocol(GameNetworkDelegate& delegate) const
{
    // The pointer form of the cast gives null for a foreign delegate, where the reference form
    // would throw.
    return dynamic_cast<ShipsGameNetworkDelegate*>(&delegate) != nullptr;
}

void ShipsGameNetwork::sendBattleFieldToServer(const std::vector<ShipsGameObjects>& ships)
{
    // The joined room's id is preferred; roomID() is the fallback while there is no room object.
    const int room = this->room() ? this->room()->id : roomID();
    QJsonArray texts;
    for (const ShipsGameObjects& ship : ships)
        texts.append(ShipsGameTexts::shipText(ship));
    const QString array = QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact));
    // The fleet goes in unquoted because it is already a JSON array, so no ships become []. One
    // arg() call fills all places in a single pass; chained calls would also replace a %4 that
    // came in with an earlier text. The room number is sent as text: 7 becomes "7".
    sendJSONText(QStringLiteral("{\"b\":{\"c\":\"%1\",\"p\":{\"m\":%2, \"data\":%3},\"x\":\"%4\",\"r\":\"%5\"},\"t\":\"xt\"}")
                     .arg(W::kMove, u'"' + kSetup + u'"', array, W::jsonStringContent(extension()),
                          QString::number(room)));
}

void ShipsGameNetwork::makeMoveWithData(const QString& move, const QString& cell)
{
    // Unlike the fleet, the data here is a quoted string, so move and cell must be escaped first
    // or a quote inside them would break the message.
    sendJSONText(QStringLiteral("{\"b\":{\"p\":{\"m\":\"%1\",\"data\":\"%2\"},\"c\":\"mv\",\"x\":\"%3\",\"r\":\"%4\"},\"t\":\"xt\"}")
                     .arg(W::jsonStringContent(move), W::jsonStringContent(cell), W::jsonStringContent(extension()),
                          QString::number(roomID())));
}

QJsonObject ShipsGameNetwork::seaDictionary(const QJsonValue& sea)
{
    // The copy is built from nothing, so unknown keys do not get through and all six keys exist
    // even when the sea is not an object.
    const QJsonObject object = sea.toObject();
    QJsonObject out;
    out.insert(W::kParameters, W::textOrWholeNumber(object.value(W::kParameters)));
    out.insert(kHits, checkedTexts(object.value(kHits), false));
    out.insert(kMarks, checkedTexts(object.value(kMarks), false));
    out.insert(kMisses, checkedTexts(object.value(kMisses), false));
    out.insert(kShips, checkedTexts(object.value(kShips), true));
    out.insert(kSunkShips, checkedTexts(object.value(kSunkShips), true));
    return out;
}

void ShipsGameNetwork::handleExtensionResponse(const QJsonObject& data)
{
    // Must come first: true means that the reply has been dealt with, and reading it again here
    // would handle it twice.
    if (applySharedReplyRules(data))
        return;
    if (const auto delegate = shipsDelegate(*this))
        readShipsReply(data, *delegate);
}

void ShipsGameNetwork::readShipsReply(const QJsonObject& data, ShipsGameNetworkDelegate& delegate)
{
    const QJsonObject reply = data.value(W::kReplyObject).toObject();
    const QString command = reply.value(W::kReplyCommand).toString();
    // A command that matches none of the three is ignored.
    if (command == W::kTurn)
        handleTurn(reply, delegate);
    else if (command == W::kResult)
        handleResult(reply, delegate);
    else if (command == W::kMoveRefused)
        handleRefusal(reply, delegate);
}

void ShipsGameNetwork::handleTurn(const QJsonObject& reply, ShipsGameNetworkDelegate& delegate)
{
    const QString state = reply.value(kState).toString();
    const QString turn = W::textOrWholeNumber(reply.value(W::kParameters));
    const QJsonObject lastMove = reply.value(W::kMoveKind).toObject();
    const QJsonArray boards = reply.value(kBoards).toArray();
    const auto seas = [&] {
        // The second sea counts only when there are exactly two; with one or three it is an empty
        // object. Asking an empty array for its first element gives an undefined value, which
        // becomes a sea with empty lists.
        return std::pair{seaDictionary(boards.at(0)), boards.size() == 2 ? seaDictionary(boards.at(1)) : QJsonObject()};
    };
    if (state == kMove) {
        // Presence counts, not content: "bs":[] still takes the full-state path below, with empty
        // seas.
        if (!reply.contains(kBoards)) {
            const QJsonValue update = reply.value(kUpdate);
            // Null and missing differ: "bu":null starts the battle, an object is one shot, and no
            // "bu" at all calls nothing.
            if (update.isNull()) {
                delegate.startGameAfterSetup(turn);
            } else if (!update.isUndefined()) {
                const QJsonObject result = update.toObject();
                delegate.updateBoardAndPlayerAndTurnDataMoveLastMPlayer(
                    checkedResult(result.value(W::kData)), W::textOrWholeNumber(result.value(W::kParameters)), turn,
                    lastMove.value(W::kData).toString(), lastMove.value(W::kMoveKind).toString(),
                    W::textOrWholeNumber(lastMove.value(W::kParameters)));
            }
            return;
        }
        const auto [first, second] = seas();
        delegate.setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(
            first, second, turn, state, lastMove.value(W::kData).toString(), lastMove.value(W::kMoveKind).toString(),
            W::textOrWholeNumber(lastMove.value(W::kParameters)));
        return;
    }
    if (state != kSetup)
        return;
    if (turn == kNone) {
        if (boards.isEmpty()) {
            delegate.setupBoardState();
            return;
        }
        const auto [first, second] = seas();
        // Looks at the checked list, so a sea whose ship texts were all rejected counts as not yet
        // placed.
        if (first.value(kShips).toArray().isEmpty()) {
            delegate.setupBoardState();
            return;
        }
        const QString empty = QStringLiteral("");
        delegate.setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(first, second, turn, state, empty, empty,
                                                                                   empty);
        return;
    }
    const QJsonValue update = reply.value(kUpdate);
    if (!update.isUndefined() && !update.isNull()) {
        const QJsonArray pair = update.toArray();
        // The update is a pair, move first and player second. Missing elements read as undefined
        // instead of failing.
        delegate.receiveMoveAndPlayer(pair.at(0), W::textOrWholeNumber(pair.at(1)));
    }
}

void ShipsGameNetwork::handleResult(const QJsonObject& reply, ShipsGameNetworkDelegate& delegate)
{
    const QJsonValue update = reply.value(kUpdate);
    // Both stay null when there is no update. With one, both are made non-null, if need be empty,
    // so the delegate can tell a rejected result or missing owner from no shot at all.
    QString result;
    QString owner;
    if (!update.isNull() && !update.isUndefined()) {
        const QJsonObject object = update.toObject();
        result = checkedResult(object.value(W::kData));
        owner = W::textOrWholeNumber(object.value(W::kParameters));
        if (owner.isNull())
            owner = QStringLiteral("");
    }
    delegate.resultAndPlayerAndWinnerAndTurnCause(result, owner, W::textOrWholeNumber(reply.value(kWinner)),
                                                   W::textOrWholeNumber(reply.value(W::kParameters)),
                                                   reply.value(kCause).toString());
}

void ShipsGameNetwork::handleRefusal(const QJsonObject& reply, ShipsGameNetworkDelegate& delegate)
{
    // Refusals with another code are left without any reaction here.
    if (W::textOrWholeNumber(reply.value(W::kErrorCode)) != kRefusalCode)
        return;
    const QString error = reply.value(W::kErrorText).toString();
    // Only the beginning is compared, so the server may add details after it; the collision text
    // must match in full.
    if (error.startsWith(kFieldOccupied))
        delegate.parseError(kFieldError);
    else if (error == kCollisions)
        delegate.remakeBoard();
}

void ShipsGameNetwork::handleLogout(bool success)
{
    // A successful logout needs nothing here; only a failed one shows the alert and drops the
    // connection.
    if (!success)
        showLogOutAlertAndDisconnect();
}
