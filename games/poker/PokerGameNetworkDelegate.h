#pragma once

#include "games/core/GameNetworkDelegate.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// What the poker link hands its table screen. The shared operations (goBackToIM, loginSucceded,
// showDialogPopUp, reactOnPopUp) come from the base.
class PokerGameNetworkDelegate : public GameNetworkDelegate {
public:
    // The server asked for the login message ("gst"); the link sends it right after.
    virtual void sendLGIfOK() = 0;
    virtual void showStartGameButton(bool show) = 0;
    // A hand begins; the id of the player who deals.
    virtual void gameStarted(const QString& dealerId) = 0;
    // The result object "o" of "rs".
    virtual void parseResults(const QJsonObject& result) = 0;
    virtual void parseFailMoveOfPlayer(const QJsonValue& errorCode) = 0;
    // A move accepted: its name, the mover's id and its chips (undefined for moves without).
    virtual void parseMoveOfPlayerAndPlayerAndChips(const QString& move, const QString& playerId,
                                                    const QJsonValue& chips) = 0;
    // The turn object "o" of "t".
    virtual void parseTurnOfPlayer(const QJsonObject& turn) = 0;
    virtual void loginFailed() = 0;
};
