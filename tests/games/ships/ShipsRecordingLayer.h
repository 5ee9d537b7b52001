/*
 * Turns the calls a battleships link makes on its layer into plain text, so that a test can
 * compare their order and arguments as a list of strings. Each override appends one entry to the
 * inherited calls list and does nothing else: it draws nothing and sends no answer back. An entry
 * starts with a short word for the call, followed by its arguments, if it has any.
 */
#pragma once

#include "games/ships/ShipsGameNetworkDelegate.h"
#include "tests/games/GameLinkTestSupport.h"

#include <QJsonDocument>

namespace ships_test {

// Writes down every call of the battleships link, one line each, arguments joined by "|";
// none is written "-" so that it differs from the empty text.
class RecordingShipsLayer : public game_link_test::RecordingLayerOf<ShipsGameNetworkDelegate> {
public:
    // The test is isNull() and not isEmpty(), since isEmpty() would turn the empty text into "-"
    // as well.
    static QString text(const QString& value) { return value.isNull() ? QStringLiteral("-") : value; }
    // The compact form has no line breaks, which keeps an entry on one line. QJsonObject keeps its
    // keys sorted, so the order in which they were inserted does not change the text.
    static QString json(const QJsonObject& object)
    {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

    void setupBoardState() override { calls << QStringLiteral("setup"); }
    void startGameAfterSetup(const QString& first) override { calls << QStringLiteral("start ") + first; }
    void setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(const QJsonObject& first,
                                                                        const QJsonObject& second, const QString& turn,
                                                                        const QString& state, const QString& data,
                                                                        const QString& move,
                                                                        const QString& player) override
    {
        // The parts follow the order of the parameters. Two empty objects and five null texts give
        // "full {}|{}|-|-|-|-|-".
        calls << QStringLiteral("full ") + QStringList{json(first), json(second), text(turn), text(state), text(data), text(move), text(player)}.join(u'|');
    }
    void updateBoardAndPlayerAndTurnDataMoveLastMPlayer(const QString& result, const QString& owner,
                                                        const QString& turn, const QString& data, const QString& move,
                                                        const QString& player) override
    {
        calls << QStringLiteral("update ") + QStringList{text(result), text(owner), text(turn), text(data), text(move), text(player)}.join(u'|');
    }
    void resultAndPlayerAndWinnerAndTurnCause(const QString& result, const QString& owner, const QString& winner,
                                              const QString& turn, const QString& cause) override
    {
        calls << QStringLiteral("result ") + QStringList{text(result), text(owner), text(winner), text(turn), text(cause)}.join(u'|');
    }
    void receiveMoveAndPlayer(const QJsonValue& move, const QString& player) override
    {
        // A QJsonDocument takes an array or an object at its top, not a bare value, so the move is
        // wrapped in an array of one. This also keeps the types apart: the text "37" is written
        // ["37"] and the number 37 is written [37].
        calls << QStringLiteral("receive ") + QString::fromUtf8(QJsonDocument(QJsonArray{move}).toJson(QJsonDocument::Compact)) + u'|' + text(player);
    }
    void remakeBoard() override { calls << QStringLiteral("remake"); }
    void parseError(const QString& error) override { calls << QStringLiteral("error ") + error; }
};

} // namespace ships_test
