#pragma once

// The screen that hosts the game in play (the games host screen).
class GameManagerDelegate {
public:
    virtual ~GameManagerDelegate() = default;

    virtual void setTurnInfoToIM(bool myTurn) = 0;
    virtual void indicatiorBusyOFF() = 0;
    virtual void indicatiorBusyON() = 0;
    virtual void goBackFromGameModuleWithGameList() = 0;
    virtual void goBackFromGameModule() = 0;
};
