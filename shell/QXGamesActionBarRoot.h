#pragma once

// The screen that owns a QXGamesActionBarView (the game host, the web-app screen) and receives
// its buttons' actions. A screen without a way back to the chat leaves goBackToMessages alone.
class QXGamesActionBarRoot {
public:
    virtual ~QXGamesActionBarRoot() = default;
    virtual void notifyBackButtonPressed() {}
    virtual void notifyFirefoxButtonPressed() {}
    virtual void goBackToMessages() {}
    virtual void badgeClick() {}
};
