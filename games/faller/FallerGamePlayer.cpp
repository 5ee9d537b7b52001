/*
 * Keeps the balloons as a list of fixed length: bursting one overwrites its code instead of
 * removing it, so the other indexes stay valid, and shotBallon searches from the front.
 */
#include "games/faller/FallerGamePlayer.h"

FallerGamePlayer::FallerGamePlayer()
    : listOfBalloons_{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                      QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("3"),
                      QStringLiteral("4"), QStringLiteral("4")}
{
}

QString FallerGamePlayer::getBalloonValueAtIndex(int index) const
{
    return index >= 0 && index < listOfBalloons_.size() ? listOfBalloons_.at(index) : QString();
}

void FallerGamePlayer::removeBallon(int index)
{
    if (index >= 0 && index < listOfBalloons_.size())
        listOfBalloons_[index] = kBurst;
}

int FallerGamePlayer::shotBallon() const
{
    for (int i = 0; i < listOfBalloons_.size(); ++i)
        if (listOfBalloons_.at(i) != kBurst)
            return i;
    return 0;
}

void FallerGamePlayer::checkMyWin(const QString& winner)
{
    isWinner_ = checkMyTurn(winner);
}

bool FallerGamePlayer::checkMyTurn(const QString& number) const
{
    // Without the first test, an unset number would equal the empty text that textOf gives for a
    // missing winner.
    return !qxId_.isEmpty() && number == qxId_;
}
