/*
 * Runs one game against a chat contact, with the engine's view filling the screen and the action
 * bar above it. The factory makes the screen the game manager's delegate and subscribes it to the
 * notification records; loadView later attaches the engine view to the shared director, starts the
 * scene and adds the bar. Reports of a busy game or a change of turn go on to the bar or the
 * contact. Each way out quits the game first, then tells the screen's delegate or, from the badge,
 * opens the recent module.
 */
#include "modules/games/QXGamesMainViewController.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactProtocol.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXNotificationRecords.h"
#include "games/core/GameManager.h"
#include "platform/foundation/StringTable.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"
#include "shell/QXCaller.h"
#include "shell/QXGamesActionBarView.h"

namespace {

constexpr int kGameViewTag = 10;
const QString kRecentScheme = QStringLiteral("qx-recent");

} // namespace

std::shared_ptr<QXGamesMainViewController> QXGamesMainViewController::initWithContextAndOpponent(
    const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<QXContactProtocol>& opponent)
{
    // Observing needs shared_from_this(), which does not work until a shared_ptr owns the object,
    // so these steps cannot move into the constructor. Registering as delegate here also means the
    // manager knows the screen before loadView starts the scene.
    std::shared_ptr<QXGamesMainViewController> screen(new QXGamesMainViewController(context, opponent));
    screen->observeNotifications();
    GameManager::sharedGameManager()->setDelegate(screen);
    return screen;
}

QXGamesMainViewController::QXGamesMainViewController(const std::shared_ptr<QXContextMutable>& context,
                                                     const std::shared_ptr<QXContactProtocol>& opponent)
    : context_(context), contact_(opponent)
{
    // The order of these entries is a contract with actionSheetDidDismissWithButtonIndex, which
    // acts on the index alone: 0 surrenders, 1 offers the draw, 2 closes the game. In the shorter
    // list closing is entry 0.
    firefoxList_ = {fnd::localizedString(QStringLiteral("Poddaj się")), fnd::localizedString(QStringLiteral("Zremisuj")),
                    fnd::localizedString(QStringLiteral("Zamknij grę"))};
    firefoxListInactive_ = {fnd::localizedString(QStringLiteral("Zamknij grę"))};
    // Without an opponent the ids and the name keep their defaults.
    if (opponent) {
        opponentId_ = opponent->uinString();
        gameId_ = QString::asprintf("%d", opponent->gameId());
        opponentName_ = opponent->showName();
    }
}

QXGamesMainViewController::~QXGamesMainViewController()
{
    // The observation goes first, so that no notification reaches a screen that is being taken
    // down.
    notificationsObservation_ = {};
    if (game::Director::exists()) {
        game::Director& director = game::Director::sharedDirector();
        // The director is shared, so it is ended only while it still shows this screen's engine
        // view; a game that has since been given another view goes on.
        if (director.view() == engineView_)
            director.end();
    }
    const auto manager = GameManager::sharedGameManager();
    // The same care applies to the manager: a delegate set by another screen stays in place.
    if (manager->delegate().get() == static_cast<GameManagerDelegate*>(this))
        manager->setDelegate(nullptr);
}

void QXGamesMainViewController::observeNotifications()
{
    const auto context = context_.lock();
    const auto records = context ? context->notificationRecords() : nullptr;
    if (!records)
        return;
    // The handler holds the screen weakly. A strong pointer would let the screen's own observation
    // keep it alive, and its destructor would not run.
    const std::weak_ptr<QXGamesMainViewController> weak =
        std::static_pointer_cast<QXGamesMainViewController>(shared_from_this());
    notificationsObservation_ = records->observeNotifications([weak](const auto& notifications) {
        if (const auto screen = weak.lock())
            screen->parseNotifications(notifications);
    });
}

void QXGamesMainViewController::loadView()
{
    // The frame the screen is shown in (below the status bar unless it takes the whole screen):
    // the game lays its scene out for the engine view's size when it starts, and a view
    // resized afterwards would show that scene shifted and cut at the top.
    auto* root = new ui::View(presentationFrame());
    engineView_ = new game::EngineView(root->bounds());
    engineView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    engineView_->setMultipleTouchEnabled(true);
    engineView_->setTag(kGameViewTag);
    root->addSubview(engineView_);
    setView(root);

    game::Director& director = game::Director::sharedDirector();
    // The director must have its view before the scene starts below, because the game takes its
    // layout from that view's size.
    director.setView(engineView_);
    director.setContentScaleFactor(0); // the screen's scale: two pixels a point on a scale-2 screen
    director.setAnimationInterval(1.0 / 60);
    // The engine's frame counter is for whoever tunes the engine: over the game's bottom-left
    // corner it reads as a clock that runs into the turn panel's mark and the window's edge.
    director.setDisplayFPS(false);

    GameManager::sharedGameManager()->runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext(
        gameId_, opponentId_, opponentName_, context_.lock());

    // The bar is added after the engine view, so it lies over the top of the game rather than
    // shrinking it.
    actionBar_ = new QXGamesActionBarView(std::static_pointer_cast<QXGamesMainViewController>(shared_from_this()));
    actionBar_->setChatButtonVisible(true);
    actionBar_->setTitleFont(ui::Font::fontWithNameSize(QStringLiteral("SohoGothicPro-Bold"), 16));
    actionBar_->setAutoresizingMask(ui::View::FlexibleWidth);
    actionBar_->setTitleString(GameManager::getGamesList().value(gameId_));
    actionBar_->setFrame(QRectF(0, 0, root->bounds().width(), QXGamesActionBarView::kHeight));
    actionBar_->saveSize();
    root->addSubview(actionBar_);
    actionBar_->layoutSubviews();

    // Records may have arrived before there was a bar to show their count, so the present ones are
    // parsed again now.
    const auto context = context_.lock();
    if (const auto records = context ? context->notificationRecords() : nullptr)
        parseNotifications(records->notifications());
}

void QXGamesMainViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    badge_.reset();
}

bool QXGamesMainViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::Portrait;
}

void QXGamesMainViewController::parseNotifications(const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications)
{
    const int shown = badge_.parseNotifications(notifications);
    // Before loadView there is no bar; the badge still takes in the records, but no count is
    // shown.
    if (actionBar_)
        actionBar_->setNotificationCount(shown);
}

void QXGamesMainViewController::indicatiorBusyON()
{
    // The manager can report this before the view is loaded, and the call then has no effect.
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
    // A contact that is gone gives a null pointer, and dynamic_cast turns that, like a contact of
    // another class, into null; both are skipped.
    if (auto* entry = dynamic_cast<QXContactDataModel*>(contact.get()))
        entry->updateGameState(myTurn ? 2 : 1);
}

void QXGamesMainViewController::goBackFromGameModuleWithGameList()
{
    // The game is quit before the delegate hears of it, since the delegate's answer may be to
    // close this screen.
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

void QXGamesMainViewController::goBackToIM()
{
    goBackFromGameModule();
}

void QXGamesMainViewController::notifyBackButtonPressed()
{
    goBackFromGameModule();
}

void QXGamesMainViewController::notifyFirefoxButtonPressed()
{
    // A game without a result offers all three entries; once there is a result, only closing is
    // left.
    const bool running = !GameManager::sharedGameManager()->getResult();
    const QStringList& entries = running ? firefoxList_ : firefoxListInactive_;
    if (entries.isEmpty() || !view())
        return;
    auto* sheet = new ui::ActionSheet(QString(), std::static_pointer_cast<QXGamesMainViewController>(shared_from_this()),
                                      QString(), QString(), {});
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
    // The tag records which menu was opened, because index 0 means surrender in one and closing in
    // the other.
    sheet->setTag(running ? RunningGameMenuTag : FinishedGameMenuTag);
    for (const QString& entry : entries)
        sheet->addButtonWithTitle(entry);
    // Cancel is added last so that the entries keep their list positions: it gets index 3 in the
    // running game's menu and 1 in the finished game's.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(fnd::localizedString(QStringLiteral("Anuluj"))));
    sheet->showInView(view());
}

void QXGamesMainViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet* sheet, qsizetype index)
{
    if (!sheet || index == sheet->cancelButtonIndex())
        return;
    const auto manager = GameManager::sharedGameManager();
    if (sheet->tag() == RunningGameMenuTag) {
        switch (index) {
        // Surrender and draw only tell the manager and leave the screen open here; closing also
        // quits and finishes.
        case 0: manager->gameMakeSurrender(); break;
        case 1: manager->gameMakeDraw(); break;
        case 2:
            manager->quitGame();
            finish(false);
            break;
        default: break;
        }
    } else if (sheet->tag() == FinishedGameMenuTag && index == 0) {
        goBackToMessages();
    }
}

void QXGamesMainViewController::badgeClick()
{
    // This way out does not call finish: the delegate is not told, and the recent module is opened
    // by its scheme instead.
    GameManager::sharedGameManager()->quitGame();
    QXCaller::callerWithScheme(kRecentScheme)->index();
}

void QXGamesMainViewController::finish(bool showGamesList)
{
    // Callers make this their last step and use no member afterwards, so keep it so if the
    // delegate is to release the screen here. Without a delegate nothing happens.
    if (const auto target = delegate())
        target->gamesMainViewControllerDidFinishShowGamesList(this, showGamesList);
}
