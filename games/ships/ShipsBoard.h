#pragma once

#include <QString>
#include <QStringList>

// The ships still waiting to be placed during the setup: one text per slot, the slot's size
// while the ship is in the pool and "0" once it lies on the sea.
class ShipsBoard {
public:
    static constexpr int kSlots = 10;

    // The pool with all ten ships in it.
    static ShipsBoard initWithShips();

    // The ship of the slot left the pool.
    void reduceShipCount(int slot);
    // The ship of the slot came back to the pool; a slot already in it, or no slot, changes nothing.
    void addShipToSetupBoard(int slot);
    // How many ships of the size ("1" to "4") wait in the pool, as decimal text.
    QString getShipsCountLeft(const QString& size) const;
    bool areAllShipsReady() const;

    const QStringList& shipsToSet() const { return shipsToSet_; }

    // The size of the ships of a slot, 0 for no slot.
    static int sizeForSlot(int slot);

private:
    QStringList shipsToSet_;
};
