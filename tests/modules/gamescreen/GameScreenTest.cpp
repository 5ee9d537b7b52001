// The game screen against one contact: what it takes from the opponent, its answers to the
// game manager, the ways back to the chat, the game menu, the chat badge and the bar's layout.
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/games/QXGamesMainViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/StringDrawing.h"
#include "shell/QXGamesActionBarView.h"

#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/games/QXGameCenterModuleController.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "games/core/GameManager.h"
#include "games/core/GameScene.h"
#include "platform/foundation/Clock.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/QXAppDelegateModules.h"
#include "shell/QXClassName.h"
#include "shell/QXGamesActionBarRoot.h"
#include "shell/QXModuleController.h"

namespace {

// Writes down how the screen finished.
class RecordingPresenter : public QXGamesMainViewControllerDelegate {
public:
    void gamesMainViewControllerDidFinishShowGamesList(QXGamesMainViewController*, bool showGamesList) override
    {
        finished << (showGamesList ? QStringLiteral("list") : QStringLiteral("chat"));
    }
    QStringList finished;
};

// The scene of the draughts as far as the host sees it.
class RecordingScene final : public GameScene {
public:
    // The calls go into a list owned by the fixture and held by reference, so a scene must not be
    // used after the fixture is gone. TearDown therefore has to quit the game and remove the
    // maker.
    explicit RecordingScene(QStringList& calls) : calls_(calls) {}
    void quitGame() override { calls_ << QStringLiteral("quit"); }
    void makeDrawInGame() override { calls_ << QStringLiteral("draw"); }
    void makeSurrendInGame() override { calls_ << QStringLiteral("surrender"); }

private:
    QStringList& calls_;
};

// Adds nothing to the base class but the name QXRecentModuleController, under which the badge test
// registers it.
class RecentModuleForBadge : public QXModuleController {
    QX_CLASS_NAME("QXRecentModuleController")
public:
    using QXModuleController::QXModuleController;
};

// Implements both interfaces in one object, so as the application's delegate it can also serve as
// the opener of modules. It writes down the URL and opens nothing, which leaves the game screen in
// place for the checks.
class RecordingOpener : public ui::ApplicationDelegate, public QXAppDelegateModules {
public:
    void showModuleForURLAnimated(const QUrl& url, bool) override { shown << url.toString(); }
    QStringList shown;
};

// Opens the screen on top of the contacts fixture. The game manager and the scene registry are
// shared by the whole process, so what SetUp and the tests put there has to be undone in TearDown,
// or the next test would start with this one's game and delegate.
class GameScreenTest : public contacts_test::ContactsTest {
protected:
    void SetUp() override
    {
        contacts_test::ContactsTest::SetUp();
        QXContextMemberMakers makers = QXContextMutable::memberMakers();
        QXNotificationCenter::registerMemberMaker(makers);
        QXContextMutable::setMemberMakers(makers);
        // The maker accepts whatever arguments the registry passes and ignores them. It captures
        // this, so it is valid only until TearDown replaces it with null.
        GameScene::registerSceneClass(QStringLiteral("DraughtsGameScene"), [this](auto&&...) {
            return std::make_shared<RecordingScene>(sceneCalls);
        });
    }
    void TearDown() override
    {
        // Closing one sheet may uncover another, so the loop runs until none is visible. Passing
        // the cancel button's index makes each closing count as a cancel and not as a choice from
        // the menu.
        for (auto* sheet = ui::TestDriver::visibleActionSheet(); sheet; sheet = ui::TestDriver::visibleActionSheet())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        GameManager::sharedGameManager()->quitGame();
        GameManager::sharedGameManager()->setDelegate(nullptr);
        GameScene::registerSceneClass(QStringLiteral("DraughtsGameScene"), nullptr);
        contacts_test::ContactsTest::TearDown();
    }
    // The cast is unchecked and holds only because SetUp registered QXNotificationCenter as the
    // maker of this member.
    QXNotificationCenter& notifications() { return static_cast<QXNotificationCenter&>(*context->notificationRecords()); }
    QUrl addChatNotification()
    {
        // The rising number makes every URL different, chat_interlocutors=1, then 2 and so on, so
        // a later removal by URL takes away exactly one notification.
        const QUrl url(QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(++notificationsAdded));
        notifications().addNotification({QStringLiteral("qx-chats"), url, QStringLiteral("nowa"), 1, {}});
        return url;
    }
    // A draughts game against Ala with its view built.
    std::shared_ptr<QXGamesMainViewController> openDraughts()
    {
        const auto ala = addLocalContact(54321, QStringLiteral("Ala"));
        // The screen takes the game from the opponent, so the id has to be set before open; view()
        // then starts the game and builds the bar, which several tests use straight away.
        ala->updateGameId(13);
        auto game = open(ala);
        game->view();
        return game;
    }
    QStringList sheetTitles() const
    {
        QStringList titles;
        if (auto* sheet = ui::TestDriver::visibleActionSheet())
            for (qsizetype i = 0; i < sheet->numberOfButtons(); ++i)
                titles << sheet->buttonTitleAtIndex(i);
        return titles;
    }
    fnd::ScopedManualClock clock;
    QStringList sceneCalls;
    int notificationsAdded = 0;
    std::shared_ptr<QXGamesMainViewController> open(const std::shared_ptr<QXContactProtocol>& opponent)
    {
        auto game = QXGamesMainViewController::initWithContextAndOpponent(context, opponent);
        game->setDelegate(presenter);
        return game;
    }
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

TEST_F(GameScreenTest, TakesTheOpponentAndAnswersTheGameManager)
{
    const auto ala = addLocalContact(54321, QStringLiteral("Ala"));
    ASSERT_TRUE(ala);
    ala->updateGameId(13);
    const auto game = open(ala);
    EXPECT_EQ(game->gameId(), QStringLiteral("13"));
    EXPECT_EQ(game->opponentId(), QStringLiteral("54321"));
    EXPECT_EQ(game->opponentName(), QStringLiteral("Ala"));
    EXPECT_EQ(game->firefoxList(), (QStringList{"Poddaj się", "Zremisuj", "Zamknij grę"}));
    EXPECT_EQ(game->firefoxListInactive(), QStringList{"Zamknij grę"});
    EXPECT_EQ(GameManager::sharedGameManager()->delegate().get(), static_cast<GameManagerDelegate*>(game.get()));

    // Building the view starts the game with the opponent.
    ASSERT_TRUE(game->view());
    EXPECT_TRUE(game->view()->viewWithTag(10));
    EXPECT_EQ(GameManager::sharedGameManager()->gameId(), QStringLiteral("13"));
    EXPECT_EQ(GameManager::sharedGameManager()->oppId(), QStringLiteral("54321"));
    EXPECT_EQ(GameManager::sharedGameManager()->oppName(), QStringLiteral("Ala"));

    // Its bar: the game's name, the busy indicator the game manager drives.
    ASSERT_TRUE(game->actionBar());
    // The bar shows at most 16 characters of the name, followed by three dots when something was
    // cut, so the expected title is derived the same way.
    EXPECT_EQ(game->actionBar()->titleString(), GameManager::getGamesList().value("13").left(16)
                                                    + (GameManager::getGamesList().value("13").size() > 16 ? "..." : ""));
    GameManager::sharedGameManager()->indicatiorBusyON();
    EXPECT_TRUE(game->actionBar()->isIndicatorAnimating());
    GameManager::sharedGameManager()->indicatiorBusyOFF();
    EXPECT_FALSE(game->actionBar()->isIndicatorAnimating());

    struct Case {
        bool myTurn;
        qint32 state;
    };
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        // The turn passes from the game manager through the screen, its delegate, to the contact:
        // true stores state 2, false state 1.
        GameManager::sharedGameManager()->setTurnInfoToIM(c.myTurn);
        EXPECT_EQ(ala->gameState(), c.state);
    }
}

TEST_F(GameScreenTest, EveryWayOutQuitsAndTellsThePresenterWhetherToOfferTheList)
{
    const auto ala = addLocalContact(54321, QStringLiteral("Ala"));
    const auto game = open(ala);
    struct Case {
        int scene;
        const char* finished;
    };
    // These scene numbers are requests to leave, not games: 2 asks for the list of games, 1 and 3
    // lead back to the chat. They have to be answered even before the view is built. Comparing
    // with a list of one entry also fails if the screen reports twice.
    for (const Case c : {Case{1, "chat"}, Case{2, "list"}, Case{3, "chat"}}) {
        presenter->finished.clear();
        GameManager::sharedGameManager()->runSceneWithID(c.scene);
        EXPECT_EQ(presenter->finished, QStringList{QString::fromLatin1(c.finished)}) << c.scene;
    }
    // The bar's back and back-to-chat buttons.
    ASSERT_TRUE(game->view());
    for (int tag : {QXGamesActionBarView::BackTag, QXGamesActionBarView::BackToChatTag}) {
        presenter->finished.clear();
        auto* button = static_cast<ui::Button*>(game->actionBar()->viewWithTag(tag));
        ASSERT_TRUE(button) << tag;
        button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(presenter->finished, QStringList{"chat"}) << tag;
    }
}

TEST_F(GameScreenTest, LongGameNamesAreCutToSixteenCharacters)
{
    QXGamesActionBarView bar({}, QRectF(0, 0, 320, 40));
    struct Case {
        const char* title;
        const char* shown;
    };
    // The first title has 18 characters, so 16 remain and the dots follow. The second has exactly
    // 16 and stays whole; it takes 17 bytes in UTF-8, so counting bytes would wrongly cut it.
    for (const Case c : {Case{"Warcaby angielskie", "Warcaby angielsk..."}, Case{"Szesnaście liter", "Szesnaście liter"},
                         Case{"Go", "Go"}}) {
        bar.setTitleString(QString::fromUtf8(c.title));
        EXPECT_EQ(bar.titleString(), QString::fromUtf8(c.shown));
    }
}

TEST_F(GameScreenTest, TheEngineViewRunsTheGamesScene)
{
    const auto game = openDraughts();
    auto* engine = dynamic_cast<game::EngineView*>(game->view()->viewWithTag(10));
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine, game->engineView());
    EXPECT_TRUE(engine->isMultipleTouchEnabled());
    EXPECT_EQ(engine->frame(), game->view()->bounds());
    game::Director& director = game::Director::sharedDirector();
    EXPECT_EQ(director.view(), engine);
    EXPECT_EQ(director.runningScene(), GameManager::sharedGameManager()->sceneToRun());
    // Two null scenes would pass the comparison above, so this line proves that one is running.
    EXPECT_TRUE(director.runningScene());
    EXPECT_DOUBLE_EQ(director.animationInterval(), 1.0 / 60);
    EXPECT_FALSE(director.displayFPS()) << "no frame counter over the game's corner";
    // The bar lies over the game.
    EXPECT_EQ(game->actionBar()->superview(), game->view());
    const auto& layers = game->view()->subviews();
    // Subviews are drawn from first to last, so the later position puts the bar on top. A view
    // that is not found would compare as the end of the list, which the superview check before
    // rules out for the bar.
    EXPECT_GT(std::find(layers.begin(), layers.end(), game->actionBar()), std::find(layers.begin(), layers.end(), engine));
    EXPECT_TRUE(game->actionBar()->isChatButtonVisible());
    EXPECT_TRUE(game->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(game->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
}

// The game lays its scene out for the engine view's size when it starts: the view must have the
// size it is shown at by then, or the scene is drawn shifted and cut at the top.
TEST_F(GameScreenTest, TheSceneIsLaidOutForTheFrameTheScreenIsShownIn)
{
    QSizeF laidOutFor;
    // Replaces the fixture's maker with one that notes the director's window size at the moment
    // the scene is created. It refers to locals of this test, so the scene may be made only while
    // the test runs.
    GameScene::registerSceneClass(QStringLiteral("DraughtsGameScene"), [&](auto&&...) {
        laidOutFor = game::Director::sharedDirector().winSize();
        return std::make_shared<RecordingScene>(sceneCalls);
    });
    ui::Window window;
    window.makeKeyAndVisible();
    auto chat = std::make_shared<ui::ViewController>();
    window.setRootViewController(chat);
    const auto ala = addLocalContact(54321, QStringLiteral("Ala"));
    ala->updateGameId(13);
    const auto game = open(ala);
    chat->presentModalViewControllerAnimated(game, false);
    ui::TestDriver::layout();
    ASSERT_TRUE(game->engineView());
    const QSizeF shown = game->engineView()->bounds().size();
    EXPECT_EQ(shown, ui::Screen::mainScreen().applicationFrame().size());
    EXPECT_EQ(laidOutFor, shown);
    // The screen is taken down while the window still exists, as the window is a local and is
    // destroyed at the end of the test.
    chat->dismissModalViewControllerAnimated(false);
    window.setRootViewController(nullptr);
}

TEST_F(GameScreenTest, TheMenuOffersWhatTheGameStateAllows)
{
    const auto game = openDraughts();
    auto* menu = game->actionBar()->menuButton();
    // The scene's and the presenter's records are joined by commas before they are compared, so an
    // empty string means that nothing was called, and a double call such as quit,quit fails.
    struct Case {
        const char* press;
        const char* scene; // what the running game heard, or nothing
        const char* finished;
    };
    // A running game: surrender and draw go to the game, closing quits and finishes.
    for (const Case c : {Case{"Anuluj", "", ""}, Case{"Poddaj się", "surrender", ""}, Case{"Zremisuj", "draw", ""},
                         Case{"Zamknij grę", "quit", "chat"}}) {
        SCOPED_TRACE(c.press);
        sceneCalls.clear();
        presenter->finished.clear();
        menu->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(sheetTitles(), (QStringList{"Poddaj się", "Zremisuj", "Zamknij grę", "Anuluj"}));
        EXPECT_EQ(ui::TestDriver::visibleActionSheet()->tag(), QXGamesMainViewController::RunningGameMenuTag);
        EXPECT_EQ(ui::TestDriver::visibleActionSheet()->actionSheetStyle(), ui::ActionSheetStyle::BlackOpaque);
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QString::fromUtf8(c.press)));
        clock->advance(fnd::seconds(1)); // the sheet slides away before it reports
        qxtest::drainEvents();
        EXPECT_EQ(sceneCalls.join(u','), QString::fromUtf8(c.scene));
        EXPECT_EQ(presenter->finished.join(u','), QString::fromUtf8(c.finished));
    }
    // After the result only closing is left.
    GameManager::sharedGameManager()->runSceneWithID(13);
    GameManager::sharedGameManager()->resultChanded(true);
    for (const Case c : {Case{"Anuluj", "", ""}, Case{"Zamknij grę", "quit", "chat"}}) {
        SCOPED_TRACE(c.press);
        sceneCalls.clear();
        presenter->finished.clear();
        menu->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(sheetTitles(), (QStringList{"Zamknij grę", "Anuluj"}));
        EXPECT_EQ(ui::TestDriver::visibleActionSheet()->tag(), QXGamesMainViewController::FinishedGameMenuTag);
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QString::fromUtf8(c.press)));
        clock->advance(fnd::seconds(1)); // the sheet slides away before it reports
        qxtest::drainEvents();
        EXPECT_EQ(sceneCalls.join(u','), QString::fromUtf8(c.scene));
        EXPECT_EQ(presenter->finished.join(u','), QString::fromUtf8(c.finished));
    }
}

TEST_F(GameScreenTest, TheBadgeCountsChatNotificationsThatArriveWhileTheGameIsUp)
{
    std::vector<QUrl> pending;
    for (int i = 0; i < 3; ++i)
        pending.push_back(addChatNotification());
    // Notifications of other modules never count.
    notifications().addNotification({QStringLiteral("qx-mail"), QUrl("qx-mail:/inbox"), {}, 1, {}});
    const auto game = openDraughts();
    auto* badge = game->actionBar()->badgeButton();
    EXPECT_EQ(badge->text(), "3");
    game->actionBar()->layoutSubviews(); // the layout the count asked for
    EXPECT_FALSE(badge->isHidden());

    pending.push_back(addChatNotification());
    EXPECT_EQ(badge->text(), "4");
    // Two chats read elsewhere: the badge keeps what it counted.
    notifications().removeNotificationWithURL(pending[0]);
    notifications().removeNotificationWithURL(pending[1]);
    EXPECT_EQ(badge->text(), "4");
    addChatNotification();
    // Pending chats go 3, 4, then 2 after the removals, and 3 with this one. The badge adds rises
    // and ignores falls, so it reads 3, 4, 4, 5, while latestNotificationsCount follows the
    // pending number. It must follow it down too, or this rise from 2 to 3 would be missed.
    EXPECT_EQ(badge->text(), "5");
    EXPECT_EQ(game->latestNotificationsCount(), 3);

    // Leaving the screen starts the count again from what is pending.
    game->viewDidDisappear(false);
    // Only the displayed count is cleared, not the notifications. The next arrival makes 4 chats
    // pending and the count starts from zero, so the badge shows 4, not 6.
    EXPECT_EQ(game->chatNotificationsCountDisplayedInGamesView(), 0);
    addChatNotification();
    EXPECT_EQ(badge->text(), "4");
}

TEST_F(GameScreenTest, TappingTheBadgeQuitsTheGameAndShowsTheRecentListWithoutFinishing)
{
    // The registration is for the whole process, so the static makes it happen once even when the
    // test is repeated.
    static const bool registered = [] {
        QXModuleController::registerModuleController<RecentModuleForBadge>();
        return true;
    }();
    (void)registered;
    auto& application = ui::Application::sharedApplication();
    // The delegate belongs to the shared application. The earlier one is put back directly after
    // the tap, before the checks, so it is restored whatever they find.
    const auto previous = application.delegate();
    const auto opener = std::make_shared<RecordingOpener>();
    application.setDelegate(opener);

    addChatNotification();
    const auto game = openDraughts();
    game->actionBar()->badgeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    application.setDelegate(previous);
    EXPECT_EQ(sceneCalls, QStringList{"quit"});
    EXPECT_FALSE(GameManager::sharedGameManager()->sceneToRun());
    EXPECT_EQ(opener->shown, QStringList{"qx-recent:/index"});
    EXPECT_TRUE(presenter->finished.isEmpty());
}

TEST_F(GameScreenTest, TheBarLaysItsButtonsBadgeAndTitleOut)
{
    class NoActions : public QXGamesActionBarRoot {};
    const auto root = std::make_shared<NoActions>();
    QXGamesActionBarView bar(root, QRectF(0, 0, 320, 40));
    bar.setTitleString(QStringLiteral("Warcaby"));
    bar.setNotificationCount(12);
    struct Case {
        bool chatButton;
        qreal rightButtonsLeft; // the leftmost right-hand button
    };
    // With the chat button the right-hand row starts at 238. That button is 41 wide and ends at
    // 279, and the menu starts at 280, which leaves one point at x = 279 for the separator.
    // Without it the row starts at 280.
    for (const Case c : {Case{true, 320 - 82}, Case{false, 320 - 40}}) {
        SCOPED_TRACE(c.chatButton);
        bar.setChatButtonVisible(c.chatButton);
        bar.layoutSubviews();
        (void)ui::TestDriver::renderView(&bar);
        EXPECT_EQ(bar.backButton()->frame(), QRectF(0, 0, 41, 40));
        EXPECT_EQ(bar.indicator()->frame(), QRectF(51, 10, 20, 20));
        EXPECT_EQ(bar.menuButton()->frame(), QRectF(280, 0, 41, 40));
        EXPECT_EQ(bar.backToChatButton()->isHidden(), !c.chatButton);
        if (c.chatButton) {
            EXPECT_EQ(bar.backToChatButton()->frame(), QRectF(238, 0, 41, 40));
        }
        const QRectF badge = bar.badgeButton()->frame();
        EXPECT_FALSE(bar.badgeButton()->isHidden());
        // The badge keeps 5 points from the leftmost right-hand button, so its right edge is 233
        // with the chat button and 275 without.
        EXPECT_DOUBLE_EQ(badge.right(), c.rightButtonsLeft - 5);
        EXPECT_DOUBLE_EQ(badge.top(), std::round((40 - badge.height()) / 2));
        const QRectF title = bar.titleLabel()->frame();
        // The title is centred on the whole 320 wide bar, not on the room left between the
        // buttons.
        EXPECT_NEAR(title.center().x(), 160, 1);
        EXPECT_NEAR(title.center().y(), 20, 1);
    }
    // The rendered bar: its colour, the bottom line and the separators of the buttons.
    const QImage image = ui::TestDriver::renderView(&bar);
    EXPECT_EQ(image.pixelColor(150, 5), QColor(48, 51, 58));
    EXPECT_EQ(image.pixelColor(150, 39), QColor(24, 25, 26));
    const QColor separator = image.pixelColor(39, 20); // the back button's own, at x = 39
    EXPECT_LT(separator.red(), 20);
    const QColor menuSeparator = image.pixelColor(279, 20); // just left of the menu button
    EXPECT_LT(menuSeparator.red(), 20);

    // No count, or the badge switched off: no badge at all.
    bar.setNotificationCount(0);
    bar.layoutSubviews();
    EXPECT_TRUE(bar.badgeButton()->isHidden());
    bar.setNotificationCount(2);
    bar.setBadgeButtonVisible(false);
    EXPECT_TRUE(bar.badgeButton()->isHidden());
    // A title too long for the room left is kept to it: between the back button and the badge.
    bar.setBadgeButtonVisible(true);
    // Sixteen characters are still within the limit, so the title gets no dots and has to be
    // fitted by the layout alone.
    bar.setTitleString(QStringLiteral("WWWWWWWWWWWWWWWW"));
    bar.layoutSubviews();
    EXPECT_GE(bar.titleLabel()->frame().left(), bar.backButton()->frame().right());
    EXPECT_LE(bar.titleLabel()->frame().right(), bar.badgeButton()->frame().left());
}

// The games' names stand whole beside an unread badge: moved aside and drawn smaller where the
// badge would cover them, never cut.
TEST_F(GameScreenTest, GameNamesStandWholeBesideTheBadge)
{
    class NoActions : public QXGamesActionBarRoot {};
    const auto root = std::make_shared<NoActions>();
    QXGamesActionBarView bar(root, QRectF(0, 0, 320, 40));
    for (const QString& name : {QStringLiteral("Kółko i krzyżyk"), QStringLiteral("Warcaby angielskie"), QStringLiteral("Statki")}) {
        // One and three digits give a narrow and a wide badge; with and without the chat button
        // this makes four places for its left edge.
        for (const int count : {7, 123}) {
            for (const bool chatButton : {true, false}) {
                SCOPED_TRACE(name.toStdString() + " " + std::to_string(count) + (chatButton ? " chat" : ""));
                bar.setTitleString(name);
                bar.setNotificationCount(count);
                bar.setChatButtonVisible(chatButton);
                bar.layoutSubviews();
                ui::Label* title = bar.titleLabel();
                const QRectF frame = title->frame();
                EXPECT_FALSE(frame.intersects(bar.badgeButton()->frame())) << "the badge covers the name";
                EXPECT_GE(frame.left(), bar.backButton()->frame().right());
                // fittedFont is the font after shrinking, so this compares the text as drawn with
                // the room it has; the half point allows for rounding. The text is the title after
                // the cut to 16 characters, so Warcaby angielskie is measured with its dots.
                EXPECT_LE(ui::sizeWithFont(title->text(), title->fittedFont()).width(), frame.width() + 0.5) << "the name is cut";
            }
        }
    }
}

TEST(GameCenterModule, NamesItselfWithoutAnIcon)
{
    // Registration has to come before the scheme check, which asks what has been registered. The
    // module is then built directly with a null context, as its URL, title and icon need none.
    QXGameCenterModuleController::registerModule();
    EXPECT_TRUE(QXModuleController::isURLSchemeHandled(QStringLiteral("qx-gamecenter")));
    QXGameCenterModuleController module(nullptr);
    EXPECT_EQ(module.moduleURL(), "qx-gamecenter://");
    EXPECT_EQ(module.moduleActionBarTitle(), "Gry");
    EXPECT_FALSE(module.moduleActionBarIcon());
}

} // namespace
