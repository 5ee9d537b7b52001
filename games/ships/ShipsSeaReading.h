#pragma once

#include "games/ships/ShipsGameObjects.h"
#include "games/ships/ShipsGamePlayer.h"
#include "games/ships/ShipsGameTexts.h"

#include <QJsonObject>

#include <vector>

// What the server's seas and results do to a player's sea and fleet. Only checked texts reach
// a sea or a slot, so nothing the server sends indexes outside the sea or the ten slots.
class ShipsSeaReading {
public:
    // One sea dictionary: misses, marks, hits (each hit one ship cell less), the ships into the
    // first free slot of their size, then the sunk ships, sunk and their cells cleared.
    static void readSea(const QJsonObject& sea, ShipsGamePlayer& player, std::vector<ShipsGameObjects>& fleet);
    // One result onto the sea of its target: the cell's value, a hit's count, and a sunk ship
    // sunk in the own fleet or revealed in the opponent's.
    static void applyResult(const ShipsGameTexts::Result& result, ShipsGamePlayer& target,
                            std::vector<ShipsGameObjects>& fleet, bool ownSea);
    // The first slot of the size still holding its slot code; null when none is left.
    static ShipsGameObjects* freeSlotOfSize(std::vector<ShipsGameObjects>& fleet, int size);
};
