/*
 * Keeps the pool of unplaced ships as a list of texts indexed by slot. Placing a ship writes "0",
 * taking it back restores the slot's size, and the counts and the readiness test are read from
 * that list alone.
 */
#include "games/ships/ShipsBoard.h"

ShipsBoard ShipsBoard::initWithShips()
{
    ShipsBoard board;
    for (int slot = 0; slot < kSlots; ++slot)
        board.shipsToSet_ << QString::number(sizeForSlot(slot));
    return board;
}

int ShipsBoard::sizeForSlot(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return 0;
    // Slots 0 to 3 hold size 1, 4 to 6 size 2, 7 and 8 size 3, and 9 size 4.
    if (slot < 4)
        return 1;
    if (slot < 7)
        return 2;
    if (slot < 9)
        return 3;
    return 4;
}

void ShipsBoard::reduceShipCount(int slot)
{
    if (slot >= 0 && slot < shipsToSet_.size())
        shipsToSet_[slot] = QStringLiteral("0");
}

void ShipsBoard::addShipToSetupBoard(int slot)
{
    if (slot < 0 || slot >= shipsToSet_.size() || shipsToSet_[slot] != QLatin1String("0"))
        return;
    shipsToSet_[slot] = QString::number(sizeForSlot(slot));
}

QString ShipsBoard::getShipsCountLeft(const QString& size) const
{
    // A full pool answers "3" for size "2".
    return QString::number(shipsToSet_.count(size));
}

bool ShipsBoard::areAllShipsReady() const
{
    for (const QString& entry : shipsToSet_)
        if (entry != QLatin1String("0"))
            return false;
    return true;
}
