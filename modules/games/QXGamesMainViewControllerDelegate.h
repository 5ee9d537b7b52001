#pragma once

class QXGamesMainViewController;

// The screen that presented a game; it dismisses the game screen when told it finished.
class QXGamesMainViewControllerDelegate {
public:
    virtual ~QXGamesMainViewControllerDelegate() = default;
    // `showGamesList`: the player left to the list of games, which the presenter offers next.
    virtual void gamesMainViewControllerDidFinishShowGamesList(QXGamesMainViewController* game, bool showGamesList) = 0;
};
