#include "games/ships/ShipsGamePlayer.h"

ShipsGamePlayer::ShipsGamePlayer()
{
    cleanArray();
}

void ShipsGamePlayer::replaceMyMapAndYWithValue(int x, int y, const QString& value)
{
    if (x < 0 || x >= kSea || y < 0 || y >= kSea)
        return;
    sea_[std::size_t(x)][std::size_t(y)] = value;
}

QString ShipsGamePlayer::cell(int x, int y) const
{
    if (x < 0 || x >= kSea || y < 0 || y >= kSea)
        return {};
    return sea_[std::size_t(x)][std::size_t(y)];
}

void ShipsGamePlayer::cleanArray()
{
    for (auto& column : sea_)
        column.fill(QStringLiteral("0"));
}

bool ShipsGamePlayer::checkMyTurn(const QString& playerId)
{
    // A player whose id is not known yet never has the turn, also when none is named.
    isMyTurn_ = !playerId.isEmpty() && playerId == qx_id_;
    return isMyTurn_;
}
