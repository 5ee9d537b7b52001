#pragma once

#include "games/core/GameNetworkDelegate.h"

#include <QString>

// What the five-in-a-row network asks of its game layer beside the shared operations. Names
// are the game server's user names; move texts are "column,row,mark"; field codes as the
// server sends them.
class TTTGameNetworkDelegate : public GameNetworkDelegate {
public:
    // The whole board (the game starts or is taken up again); `lastMove` is "" when the server
    // gave none.
    virtual void setupFullBoardStateOPlayerXPlayerTurnPlayerLastMove(const QString& /*codes*/,
                                                                      const QString& /*oPlayer*/,
                                                                      const QString& /*xPlayer*/,
                                                                      const QString& /*turnPlayer*/,
                                                                      const QString& /*lastMove*/) {}
    // One move and the player to move next.
    virtual void updateBoardStateTurnPlayer(const QString& /*move*/, const QString& /*turnPlayer*/) {}
    // The result: the winning line's codes, the last move, the winner or "draw", the cause.
    virtual void parseResultWithLineDataWinnerCause(const QString& /*line*/, const QString& /*data*/,
                                                    const QString& /*winner*/, const QString& /*cause*/) {}
    virtual void showErrorWithText(const QString& /*text*/) {}
};
