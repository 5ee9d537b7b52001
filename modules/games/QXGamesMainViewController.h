#pragma once

#include "modules/games/QXGamesMainViewControllerDelegate.h"

#include "games/core/GameManagerDelegate.h"
#include "platform/ui/ViewController.h"

#include <QString>
#include <QStringList>

#include <memory>

class QXContactProtocol;
class QXContextMutable;
class QXGamesActionBarView;

// The full-screen host of one game against a contact. It starts the game's scene through the
// game manager when its view is built and answers the game manager; every way out quits the
// game and tells the delegate, which dismisses the screen.
class QXGamesMainViewController : public ui::ViewController,
                                  public GameManagerDelegate {
public:
    // initWithContext:andOpponent: — becomes the game manager's delegate at once.
    static std::shared_ptr<QXGamesMainViewController> initWithContextAndOpponent(
        const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<QXContactProtocol>& opponent);

    std::shared_ptr<QXGamesMainViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXGamesMainViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    QString gameId() const { return gameId_; }
    QString opponentId() const { return opponentId_; }
    QString opponentName() const { return opponentName_; }
    const QStringList& firefoxList() const { return firefoxList_; }
    const QStringList& firefoxListInactive() const { return firefoxListInactive_; }
    // The bar over the game (made with the view).
    QXGamesActionBarView* actionBar() const { return actionBar_; }

    void loadView() override;

    // GameManagerDelegate.
    void setTurnInfoToIM(bool myTurn) override;
    void indicatiorBusyOFF() override;
    void indicatiorBusyON() override;
    void goBackFromGameModuleWithGameList() override;
    void goBackFromGameModule() override;
    // The ways back to the chat: quit the game, finish without the list.
    void goBackToMessages();

private:
    QXGamesMainViewController(const std::shared_ptr<QXContextMutable>& context,
                              const std::shared_ptr<QXContactProtocol>& opponent);
    void finish(bool showGamesList);

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXContactProtocol> contact_;
    std::weak_ptr<QXGamesMainViewControllerDelegate> delegate_;
    QString gameId_;
    QString opponentId_;
    QString opponentName_;
    QStringList firefoxList_;
    QStringList firefoxListInactive_;
    QXGamesActionBarView* actionBar_ = nullptr;
};
