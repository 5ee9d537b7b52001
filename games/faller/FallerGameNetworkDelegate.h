#pragma once

#include "games/core/GameNetworkDelegate.h"

#include <QJsonObject>
#include <QString>

// What the balloon game's network hands its screen. A player entry is one element of a reply's
// "bs" list as the server sent it ("pn", "w", "h", "m"); an empty object stands for no player.
class FallerGameNetworkDelegate : public GameNetworkDelegate {
public:
    virtual void showErrorWithText(const QString& /*text*/) {}
    virtual void parseResultWithPlayer1Player2WinnerCause(const QJsonObject& /*player1*/, const QJsonObject& /*player2*/,
                                                          const QString& /*winner*/, const QString& /*cause*/)
    {
    }
    virtual void parseTurnTypeMoveDataPlayerOfMovePlayer1Player2(const QString& /*turn*/, const QString& /*type*/,
                                                                 const QString& /*move*/, const QString& /*data*/,
                                                                 const QString& /*playerOfMove*/,
                                                                 const QJsonObject& /*player1*/,
                                                                 const QJsonObject& /*player2*/)
    {
    }
    virtual void setupFullBoardState() {}
};
