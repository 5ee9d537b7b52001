/*
 * Applies the server's view of a sea to a player's cells, ship cell count and fleet. readSea takes
 * a whole sea dictionary and applyResult a single shot. Both place ships through freeSlotOfSize
 * and placeShip, and both reset the cells of a sunk ship to "0".
 */
#include "games/ships/ShipsSeaReading.h"

#include "games/ships/ShipsBoard.h"

#include <QJsonArray>

namespace {

void placeShip(ShipsGameObjects& slot, const ShipsGameTexts::Ship& ship)
{
    slot.setIsVertical(ship.vertical);
    slot.setBeginX(ship.x);
    slot.setBeginY(ship.y);
    // Replacing the slot code by the size is what marks the slot as taken.
    slot.setShipType(ship.size);
}

void clearShipCells(ShipsGamePlayer& player, const ShipsGameTexts::Ship& ship)
{
    for (int k = 0; k < ship.size; ++k)
        player.replaceMyMapAndYWithValue(ship.cellAt(k).x, ship.cellAt(k).y, QStringLiteral("0"));
}

} // namespace

ShipsGameObjects* ShipsSeaReading::freeSlotOfSize(std::vector<ShipsGameObjects>& fleet, int size)
{
    // A free slot holds ten times its size: a ship of 3 looks for 30, and once placed the slot
    // holds 3 and no longer matches.
    for (std::size_t slot = 0; slot < fleet.size(); ++slot)
        if (ShipsBoard::sizeForSlot(int(slot)) == size && fleet[slot].shipType() == size * 10)
            return &fleet[slot];
    return nullptr;
}

void ShipsSeaReading::readSea(const QJsonObject& sea, ShipsGamePlayer& player, std::vector<ShipsGameObjects>& fleet)
{
    const auto cells = [&](const char* key, const QString& value, bool hit) {
        for (const QJsonValue& text : sea.value(QLatin1String(key)).toArray())
            if (const auto cell = ShipsGameTexts::parseCell(text.toString())) {
                player.replaceMyMapAndYWithValue(cell->x, cell->y, value);
                // The count goes down from what the player already holds: 20 with three hits gives
                // 17.
                if (hit)
                    player.changeShips(-1);
            }
    };
    // Later lists overwrite earlier ones in the same cell, so a hit wins over a mark and a mark
    // over a miss.
    cells("misses", QStringLiteral("2"), false);
    cells("marks", QStringLiteral("3"), false);
    cells("hits", QStringLiteral("4"), true);
    for (const QJsonValue& text : sea.value(QLatin1String("ships")).toArray())
        if (const auto ship = ShipsGameTexts::parseShip(text.toString()))
            if (ShipsGameObjects* slot = freeSlotOfSize(fleet, ship->size))
                placeShip(*slot, *ship);
    for (const QJsonValue& text : sea.value(QLatin1String("sunkShips")).toArray()) {
        const auto ship = ShipsGameTexts::parseShip(text.toString());
        if (!ship)
            continue;
        // The own sea lists a sunk ship among its ships too: that ship sinks, rather than the
        // sinking being lost for want of a free slot.
        ShipsGameObjects* slot = nullptr;
        for (ShipsGameObjects& placed : fleet)
            if (!slot && placed.shipType() == ship->size && placed.beginX() == ship->x && placed.beginY() == ship->y
                && placed.isVertical() == ship->vertical)
                slot = &placed;
        if (!slot)
            slot = freeSlotOfSize(fleet, ship->size);
        if (!slot)
            continue;
        placeShip(*slot, *ship);
        slot->setIsSink(true);
        // This has to follow the hits, or they would write "4" back into the cells. The count they
        // lowered stays lowered.
        clearShipCells(player, *ship);
    }
}

void ShipsSeaReading::applyResult(const ShipsGameTexts::Result& result, ShipsGamePlayer& target,
                                  std::vector<ShipsGameObjects>& fleet, bool ownSea)
{
    if (result.letter == u'H')
        target.changeShips(-1);
    target.replaceMyMapAndYWithValue(result.cell.x, result.cell.y, ShipsGameTexts::cellValueForLetter(result.letter));
    if (!result.sunk)
        return;
    const ShipsGameTexts::Ship& ship = *result.sunk;
    // The shot's own cell is written first, so that a sinking hit is cleared along with the rest
    // of the ship.
    clearShipCells(target, ship);
    // In the own fleet the ship already has its place and is only flagged. In the opponent's it
    // takes a free slot, and without one the fleet stays as it is.
    if (ownSea) {
        for (ShipsGameObjects& placed : fleet)
            if (placed.shipType() == ship.size && placed.beginX() == ship.x && placed.beginY() == ship.y)
                placed.setIsSink(true);
    } else if (ShipsGameObjects* slot = freeSlotOfSize(fleet, ship.size)) {
        placeShip(*slot, ship);
        slot->setIsSink(true);
    }
}
