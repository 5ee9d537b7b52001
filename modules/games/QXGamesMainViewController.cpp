#include "modules/games/QXGamesMainViewController.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactProtocol.h"
#include "modules/games/QXGamesActionBarView.h"

#include "games/core/GameManager.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace {

constexpr int kGameViewTag = 10;

} // namespace

std::shared_ptr<QXGamesMainViewController> QXGamesMainViewController::initWithContextAndOpponent(
    const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<QXContactProtocol>& opponent)
{
    std::shared_ptr<QXGamesMainViewController> screen(new QXGamesMainViewController(context, opponent));
    GameManager::sharedGameManager()->setDelegate(screen);
    return screen;
}

QXGamesMainViewController::QXGamesMainViewController(const std::shared_ptr<QXContextMutable>& context,
                                                     const std::shared_ptr<QXContactProtocol>& opponent)
    : context_(context), contact_(opponent)
{
    firefoxList_ = {fnd::localizedString(QStringLiteral("Poddaj się")), fnd::localizedString(QStringLiteral("Zremisuj")),
                    fnd::localizedString(QStringLiteral("Zamknij grę"))};
    firefoxListInactive_ = {fnd::localizedString(QStringLiteral("Zamknij grę"))};
    if (opponent) {
        opponentId_ = opponent->uinString();
        gameId_ = QString::asprintf("%d", opponent->gameId());
        opponentName_ = opponent->showName();
    }
}

void QXGamesMainViewController::loadView()
{
    auto* root = new ui::View(ui::Screen::mainScreen().bounds());
    auto* gameView = new ui::View(root->bounds());
    gameView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    gameView->setTag(kGameViewTag);
    root->addSubview(gameView);
    setView(root);
    GameManager::sharedGameManager()->runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext(
        gameId_, opponentId_, opponentName_, context_.lock());
    const std::weak_ptr<QXGamesMainViewController> weak =
        std::static_pointer_cast<QXGamesMainViewController>(shared_from_this());
    const auto back = [weak] {
        if (const auto screen = weak.lock())
            screen->goBackToMessages();
    };
    actionBar_ = new QXGamesActionBarView(QRectF(0, 0, root->bounds().width(), QXGamesActionBarView::kHeight), back, back);
    actionBar_->setAutoresizingMask(ui::View::FlexibleWidth);
    actionBar_->setTitleString(GameManager::getGamesList().value(gameId_));
    root->addSubview(actionBar_);
    actionBar_->layoutSubviews();
}

void QXGamesMainViewController::indicatiorBusyON()
{
    if (actionBar_)
        actionBar_->startIndicator();
}

void QXGamesMainViewController::indicatiorBusyOFF()
{
    if (actionBar_)
        actionBar_->stopIndicator();
}

void QXGamesMainViewController::setTurnInfoToIM(bool myTurn)
{
    const auto contact = contact_.lock();
    if (auto* entry = dynamic_cast<QXContactDataModel*>(contact.get()))
        entry->updateGameState(myTurn ? 2 : 1);
}

void QXGamesMainViewController::goBackFromGameModuleWithGameList()
{
    GameManager::sharedGameManager()->quitGame();
    finish(true);
}

void QXGamesMainViewController::goBackFromGameModule()
{
    GameManager::sharedGameManager()->quitGame();
    finish(false);
}

void QXGamesMainViewController::goBackToMessages()
{
    goBackFromGameModule();
}

void QXGamesMainViewController::finish(bool showGamesList)
{
    if (const auto target = delegate())
        target->gamesMainViewControllerDidFinishShowGamesList(this, showGamesList);
}
