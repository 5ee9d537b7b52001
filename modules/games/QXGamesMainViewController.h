#pragma once

#include "modules/games/QXGamesMainViewControllerDelegate.h"

#include "games/core/GameManagerDelegate.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ViewController.h"
#include "shell/QXGamesActionBarRoot.h"
#include "shell/QXGamesBadgeCount.h"

#include <QString>
#include <QStringList>

#include <memory>

class QXContactProtocol;
class QXContextMutable;
class QXGamesActionBarView;

namespace game {
class EngineView;
}

// The full-screen host of one game against a contact. It starts the game's scene in the
// engine's view when its view is built and answers the game manager; its bar gives the game's
// menu, the ways back and a badge of the chat notifications that came in meanwhile. Every way
// out quits the game and tells the delegate, which dismisses the screen.
class QXGamesMainViewController : public ui::ViewController,
                                  public GameManagerDelegate,
                                  public QXGamesActionBarRoot,
                                  public ui::ActionSheetDelegate {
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
    enum MenuTag { RunningGameMenuTag = 1, FinishedGameMenuTag = 2 };

    ~QXGamesMainViewController() override;

    // The bar over the game and the engine's view under it (made with the view).
    QXGamesActionBarView* actionBar() const { return actionBar_; }
    game::EngineView* engineView() const { return engineView_; }
    int chatNotificationsCountDisplayedInGamesView() const { return badge_.displayed(); }
    int latestNotificationsCount() const { return badge_.latest(); }

    void loadView() override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // GameManagerDelegate.
    void setTurnInfoToIM(bool myTurn) override;
    void indicatiorBusyOFF() override;
    void indicatiorBusyON() override;
    void goBackFromGameModuleWithGameList() override;
    void goBackFromGameModule() override;
    // The bar's actions. The ways back quit the game and finish without the list; the badge
    // quits the game and opens the recent list, leaving the screen to its presenter.
    void notifyBackButtonPressed() override;
    void notifyFirefoxButtonPressed() override;
    void goBackToMessages() override;
    void badgeClick() override;
    void goBackToIM();
    // The game menu.
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet* sheet, qsizetype index) override;
    // Counts the chat notifications into the badge.
    void parseNotifications(const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications);

private:
    QXGamesMainViewController(const std::shared_ptr<QXContextMutable>& context,
                              const std::shared_ptr<QXContactProtocol>& opponent);
    void finish(bool showGamesList);
    void observeNotifications();

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXContactProtocol> contact_;
    std::weak_ptr<QXGamesMainViewControllerDelegate> delegate_;
    QString gameId_;
    QString opponentId_;
    QString opponentName_;
    QStringList firefoxList_;
    QStringList firefoxListInactive_;
    QXGamesActionBarView* actionBar_ = nullptr;
    game::EngineView* engineView_ = nullptr;
    QXGamesBadgeCount badge_;
    fnd::Observation notificationsObservation_;
};
