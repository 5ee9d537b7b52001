#pragma once

#include <memory>

class PokerGameNetwork;
class PokerPlayer;
class PokerTable;

// The state of the one poker game being played: a new table screen replaces it whole, and the
// screen that made it lets it go when it is freed (unless a newer screen has replaced it).
struct PokerGameModule {
    std::shared_ptr<PokerGameNetwork> pokerNetwork;
    std::shared_ptr<PokerPlayer> myPlayer;
    std::shared_ptr<PokerPlayer> oppPlayer;
    std::shared_ptr<PokerTable> pokerTable;
    // 0 play, 2 a hand's result shown, 3 the all-in question open, 4 the all-in answer sent.
    int gameState = 0;
    bool firstDeal = false;
    int cardGap = 0;
    float buttonGap = 0;

    static PokerGameModule& shared();
};
