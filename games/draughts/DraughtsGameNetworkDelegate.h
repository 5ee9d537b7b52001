#pragma once

#include "games/core/GameNetworkDelegate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// What the draughts link hands its screen. Ids are the players' user names on the game server;
// a null text stands for a member the server left out (a result with no last move).
class DraughtsGameNetworkDelegate : public GameNetworkDelegate {
public:
    virtual void showErrorDialogWithlabelOption1Option2(const QString& /*title*/, const QString& /*label*/,
                                                        const QString& /*option1*/, const QString& /*option2*/) {}
    // The whole board: both player states ({"p", "pc", "data"}; the second may be empty), the
    // player to move, the legal moves and the last move object (or null).
    virtual void setupFullBoardStateResultPlayer2AndPlayerAndLegalMovesData(const QJsonObject& first,
                                                                           const QJsonObject& second,
                                                                           const QString& turn,
                                                                           const QJsonArray& legalMoves,
                                                                           const QJsonValue& lastMove) = 0;
    virtual void updateBoardAndPlayerAndTurnAndLegalMovesIsEndOfGameCause(const QString& move, const QString& mover,
                                                                         const QString& turn,
                                                                         const QJsonArray& legalMoves,
                                                                         const QString& winner,
                                                                         const QString& cause) = 0;
    virtual void updateBoardAndPlayerAndTurnAndLegalMoves(const QString& move, const QString& mover,
                                                         const QString& turn, const QJsonArray& legalMoves) = 0;
    virtual void startNewGame() {}
};
