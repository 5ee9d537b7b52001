/*
 * Turns a player id or a move name from the server into what the table shows for one player,
 * storing the answer in the player as well as returning it.
 */
#include "games/poker/PokerPlayer.h"

#include "games/core/GameManager.h"

bool PokerPlayer::checkMyTurn(const QString& playerId)
{
    isMyTurn = playerId == qx_id;
    GameManager::sharedGameManager()->setTurnInfoToIM(isMyTurn);
    return isMyTurn;
}

QString PokerPlayer::getTextForCloudValue(const QString& move, qint64 value)
{
    // CHECK is the one move that reads the value: 20 gives "Sprawdzam", 0 gives "Czekam".
    if (move == QLatin1String("FOLD"))
        cloudText = QStringLiteral("Pasuję");
    else if (move == QLatin1String("RAISE"))
        cloudText = QStringLiteral("Podbijam");
    else if (move == QLatin1String("CHECK"))
        cloudText = value != 0 ? QStringLiteral("Sprawdzam") : QStringLiteral("Czekam");
    else if (move == QLatin1String("WAIT"))
        cloudText = QStringLiteral("Czekam");
    else
        cloudText.clear();
    return cloudText;
}
