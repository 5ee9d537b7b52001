#pragma once

#include "games/core/GameNetworkDelegate.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// What the battleships link hands its screen. Sea dictionaries carry "p" and the arrays "hits",
// "marks", "misses" (cell texts) and "ships", "sunkShips" (ship texts), holding only texts that
// passed their checks; a result text is either checked or empty.
class ShipsGameNetworkDelegate : public GameNetworkDelegate {
public:
    virtual void setupBoardState() = 0;
    virtual void startGameAfterSetup(const QString& firstPlayer) = 0;
    virtual void setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(
        const QJsonObject& firstSea, const QJsonObject& secondSea, const QString& turn, const QString& state,
        const QString& lastMoveData, const QString& lastMove, const QString& lastMovePlayer) = 0;
    virtual void updateBoardAndPlayerAndTurnDataMoveLastMPlayer(const QString& result, const QString& seaOwner,
                                                                const QString& turn, const QString& lastMoveData,
                                                                const QString& lastMove,
                                                                const QString& lastMovePlayer) = 0;
    // `result` and `seaOwner` are null strings when the game ended without a last shot.
    virtual void resultAndPlayerAndWinnerAndTurnCause(const QString& result, const QString& seaOwner,
                                                      const QString& winner, const QString& turn,
                                                      const QString& cause) = 0;
    virtual void receiveMoveAndPlayer(const QJsonValue& move, const QString& player) = 0;
    virtual void remakeBoard() = 0;
    virtual void parseError(const QString& error) = 0;
};
