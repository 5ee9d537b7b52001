/*
 * Creates the shared poker state on first use and keeps it until exit.
 */
#include "games/poker/PokerGameModule.h"

#include "games/poker/PokerGameNetwork.h"
#include "games/poker/PokerPlayer.h"
#include "games/poker/PokerTable.h"

PokerGameModule& PokerGameModule::shared()
{
    static PokerGameModule module;
    return module;
}
