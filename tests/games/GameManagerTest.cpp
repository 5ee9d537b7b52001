/*
 * Tests how GameManager picks, replaces and leaves game scenes, without running a real game. The
 * fixture registers a factory for each scene class name, and each factory logs its arguments and
 * returns a scene that logs the commands it gets. A recording host stands on the other side, so a
 * test issues commands and compares the two logs with the manager's state. The scene registry and
 * the director are shared by the whole process and have to be cleared after each test. The last
 * two tests do without the fixture.
 */
#include "games/core/GameManager.h"
#include "games/core/GameManagerDelegate.h"
#include "games/core/GameScene.h"
#include "games/core/QXGamesGraphicsController.h"

#include "platform/foundation/Paths.h"
#include "platform/game/Director.h"
#include "resources/QXResources.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

struct SceneLog {
    QStringList made;    // "<class> <appId> <name> <oppId>"
    QStringList calls;   // quit / draw / surrender, with the app id of the scene
};

class RecordingScene final : public GameScene {
public:
    RecordingScene(SceneLog& log, QString appId) : log_(log), appId_(std::move(appId)) {}
    void quitGame() override { log_.calls << QStringLiteral("quit ") + appId_; }
    void makeDrawInGame() override { log_.calls << QStringLiteral("draw ") + appId_; }
    void makeSurrendInGame() override { log_.calls << QStringLiteral("surrender ") + appId_; }

private:
    // A reference into the fixture, so a scene must not be used after the fixture has gone. The
    // director may still hold one, which is a further reason to end it in TearDown.
    SceneLog& log_;
    QString appId_;
};

class RecordingHost final : public GameManagerDelegate {
public:
    QStringList calls;
    void setTurnInfoToIM(bool myTurn) override { calls << (myTurn ? QStringLiteral("turn 1") : QStringLiteral("turn 0")); }
    void indicatiorBusyOFF() override { calls << QStringLiteral("busy off"); }
    void indicatiorBusyON() override { calls << QStringLiteral("busy on"); }
    void goBackFromGameModuleWithGameList() override { calls << QStringLiteral("back to list"); }
    void goBackFromGameModule() override { calls << QStringLiteral("back"); }
};

// Five classes serve six games, as 12 and 13 both run DraughtsGameScene. The list is used for
// registering and for clearing, so a class added here is covered by both.
const QStringList kSceneClasses{QStringLiteral("PokerGameScene"), QStringLiteral("ShipsGameScene"),
                                QStringLiteral("DraughtsGameScene"), QStringLiteral("FallerGameScene"),
                                QStringLiteral("TTTGameScene")};

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The icon tests expect images that are not null, and those come from the application's
        // resources.
        qxInitResources();
        for (const QString& className : kSceneClasses)
            GameScene::registerSceneClass(className, [this, className](const auto&, const QString& appId,
                                                                       const QString& name, const QString& oppId) {
                // Name before opponent id: game 15 against Ala with id 123 is logged as
                // "TTTGameScene 15 Ala 123". The class name is captured by copy, because the loop
                // variable is gone when the factory runs.
                log.made << className + u' ' + appId + u' ' + name + u' ' + oppId;
                return std::make_shared<RecordingScene>(log, appId);
            });
        manager.setDelegate(host);
    }
    void TearDown() override
    {
        // Scenes that ran stay on the director otherwise, ticking into the next tests.
        game::Director::sharedDirector().end();
        // The factories hold this fixture's pointer, so none may stay registered after it.
        for (const QString& className : kSceneClasses)
            GameScene::registerSceneClass(className, nullptr);
    }

    // Declared before the manager and therefore destroyed after it, since the manager's scenes
    // write here.
    SceneLog log;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    // A manager of its own instead of the shared one, so each test begins with no scene.
    GameManager manager;
};

TEST_F(GameManagerTest, NamesAndOrderOfTheGames)
{
    // Two parallel lists: the name at position i belongs to the key at position i. The order is
    // the one of the menu, not numerical.
    const QVariantMap ordered = GameManager::getGamesListOrdered();
    EXPECT_EQ(ordered.value(QStringLiteral("Keys")).toStringList(),
              (QStringList{"11", "13", "15", "14", "12", "10"}));
    const QStringList values = ordered.value(QStringLiteral("Values")).toStringList();
    EXPECT_EQ(values, (QStringList{"Statki", "Warcaby", QStringLiteral("Kółko i krzyżyk"), "Spadalec",
                                   "Warcaby angielskie", "Poker"}));
    // The unordered list agrees with the ordered one, key for key.
    const QStringList keys = ordered.value(QStringLiteral("Keys")).toStringList();
    // The equal size matters: the loop below looks up only the six ordered keys and would not
    // notice an extra game.
    ASSERT_EQ(GameManager::getGamesList().size(), 6);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(GameManager::getGamesList().value(keys[i]), values[i]) << keys[i].toStdString();

    // The named ids run from 10 to 15. The neighbours 9 and 16 check both ends, and -10 checks
    // that the sign is not dropped.
    const struct {
        int id;
        bool named;
    } cases[] = {{0, false}, {1, false}, {9, false}, {10, true}, {15, true}, {16, false}, {-10, false}};
    for (const auto& c : cases)
        EXPECT_EQ(!GameManager::gameNameForGameId(c.id).isNull(), c.named) << c.id;
}

TEST_F(GameManagerTest, IconsOfAGameOrTheStartImage)
{
    for (int id = 10; id <= 15; ++id) {
        // The order is fixed, first the off icon and then the on icon: for game 10 these are
        // 10_off.png and 10_on.png.
        const QList<ui::Image> icons = GameManager::iconsForGameId(id);
        ASSERT_EQ(icons.size(), 2);
        EXPECT_EQ(icons[0].name(), QString::asprintf("%i_off.png", id));
        EXPECT_EQ(icons[1].name(), QString::asprintf("%i_on.png", id));
        EXPECT_FALSE(icons[0].isNull());
        EXPECT_FALSE(icons[1].isNull());
        EXPECT_EQ(GameManager::selectedIconForGameId(id).name(), QString::asprintf("%i_selected.png", id));
    }
    // Unlike the name, which is null for an unknown id, the icons fall back to the start image.
    // The list still has two entries, so callers can index it without asking.
    for (int id : {99, 0, 2}) {
        const QList<ui::Image> icons = GameManager::iconsForGameId(id);
        ASSERT_EQ(icons.size(), 2);
        EXPECT_EQ(icons[0].name(), QStringLiteral("start_game.png"));
        EXPECT_EQ(icons[1].name(), QStringLiteral("start_game.png"));
        EXPECT_FALSE(icons[0].isNull());
        EXPECT_EQ(GameManager::selectedIconForGameId(id).name(), QStringLiteral("start_game.png"));
    }
}

TEST_F(GameManagerTest, GameIdTextsStartOnlyTheirNumber)
{
    // The number is read from the start of the text: " 15x" runs game 15 despite the space and the
    // letter, while "abc" counts as 0 and starts nothing. "99" is a number but no game.
    const struct {
        const char* text;
        QStringList made;
        int sceneId;
    } cases[] = {
        {"abc", {}, 0},
        {"0", {}, 0},
        {"13", {"DraughtsGameScene 13 Ala 123"}, 13},
        {"12", {"DraughtsGameScene 12 Ala 123"}, 12},
        {" 15x", {"TTTGameScene 15 Ala 123"}, 15},
        {"99", {}, 0},
    };
    for (const auto& c : cases) {
        // A new manager for each case, because the current id stays when an id is no game and
        // would carry over from the case before.
        GameManager fresh;
        log.made.clear();
        fresh.runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext(QString::fromLatin1(c.text), "123", "Ala",
                                                                         nullptr);
        EXPECT_EQ(log.made, c.made) << c.text;
        EXPECT_EQ(fresh.currentSceneId(), c.sceneId) << c.text;
        // The text is kept exactly as given, even "abc" or " 15x", whereas the scene gets the
        // cleaned number.
        EXPECT_EQ(fresh.gameId(), QString::fromLatin1(c.text));
        EXPECT_EQ(fresh.oppId(), QStringLiteral("123"));
        EXPECT_EQ(fresh.oppName(), QStringLiteral("Ala"));
    }
}

TEST_F(GameManagerTest, LeavingAndSwitchingScenes)
{
    manager.runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext("15", "7", "Ola", nullptr);
    ASSERT_EQ(manager.currentSceneId(), 15);
    manager.resultChanded(true);

    // An id that is no game lets the scene go and clears the result, but keeps the id.
    for (int id : {7, 16}) {
        // Set again on each pass, so that the false below shows this very call clearing it.
        manager.resultChanded(true);
        manager.runSceneWithID(id);
        // The current id alone does not prove that a scene exists: here it is still 15 while
        // sceneToRun() is null.
        EXPECT_EQ(manager.currentSceneId(), 15);
        EXPECT_FALSE(manager.getResult());
        EXPECT_EQ(manager.sceneToRun(), nullptr);
    }
    // 0 touches nothing.
    manager.resultChanded(true);
    manager.runSceneWithID(0);
    // Still true, whereas 7 and 16 cleared it: 0 returns before anything is changed.
    EXPECT_TRUE(manager.getResult());

    // Playing again replaces the scene without telling the old one to quit.
    manager.runSceneWithID(15);
    manager.runSceneWithID(15);
    // One scene from the start of the test and two from the calls just above. The ids 7, 16 and 0
    // made none.
    EXPECT_EQ(log.made.size(), 3);
    EXPECT_TRUE(log.calls.isEmpty());

    // Ids 1 to 3 are exits, not games: 2 returns to the list of games, 1 and 3 leave the module.
    const struct {
        int id;
        const char* call;
    } exits[] = {{1, "back"}, {2, "back to list"}, {3, "back"}};
    for (const auto& e : exits) {
        // Each exit starts from a running game. The host's log is emptied after that, so only the
        // exit's own call is compared.
        manager.runSceneWithID(14);
        host->calls.clear();
        manager.runSceneWithID(e.id);
        EXPECT_EQ(host->calls, QStringList{QString::fromLatin1(e.call)}) << e.id;
        // Leaving resets the id to 0, unlike an id that is no game, which keeps it.
        EXPECT_EQ(manager.currentSceneId(), 0);
        // The host answers by quitting, which now finds no scene.
        manager.quitGame();
        EXPECT_TRUE(log.calls.isEmpty());
    }
}

TEST_F(GameManagerTest, EachNewSceneRunsOnTheDirectorAtOnce)
{
    game::Director& director = game::Director::sharedDirector();
    // Ended here as well, so the first game surely takes the path that starts the director and not
    // the one that replaces a scene.
    director.end();
    ASSERT_EQ(director.runningScene(), nullptr);

    // The first game starts the director with its scene.
    manager.runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext("15", "7", "Ola", nullptr);
    const auto first = manager.sceneToRun();
    ASSERT_TRUE(first);
    EXPECT_EQ(director.runningScene(), first);
    EXPECT_TRUE(director.isAnimating());

    // A second replaces it at once, without a transition.
    manager.runSceneWithID(11);
    const auto second = manager.sceneToRun();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // Compared right after the call, without advancing any time, so a transition between the two
    // scenes would be noticed.
    EXPECT_EQ(director.runningScene(), second);

    // Ids that are no game leave the running scene where it is; leaving does too (the host
    // closes the screen).
    for (int id : {7, 16, 0, 2}) {
        manager.runSceneWithID(id);
        EXPECT_EQ(director.runningScene(), second) << id;
    }
    director.end();
}

TEST_F(GameManagerTest, MenuCommandsReachOnlyAScene)
{
    // Without a scene the three commands do nothing, and the log stays empty.
    manager.quitGame();
    manager.gameMakeDraw();
    manager.gameMakeSurrender();
    EXPECT_TRUE(log.calls.isEmpty());

    manager.runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext("11", "7", "Ola", nullptr);
    manager.gameMakeDraw();
    manager.gameMakeSurrender();
    manager.quitGame();
    manager.quitGame();
    // Two quits but one "quit 11": the first lets the scene go, and the second finds none.
    EXPECT_EQ(log.calls, (QStringList{"draw 11", "surrender 11", "quit 11"}));
    EXPECT_EQ(manager.currentSceneId(), 0);
}

TEST_F(GameManagerTest, GameRequestsReachTheHostWhileItLives)
{
    manager.setTurnInfoToIM(true);
    manager.indicatiorBusyON();
    manager.indicatiorBusyOFF();
    manager.setTurnInfoToIM(false);
    EXPECT_EQ(host->calls, (QStringList{"turn 1", "busy on", "busy off", "turn 0"}));

    // The fixture holds the last strong reference. The manager keeps the host weakly, so
    // delegate() is null afterwards.
    host.reset(); // the host screen went away: nothing is told and nothing breaks
    manager.setTurnInfoToIM(true);
    // Id 2 would tell the host to go back to the list, so the exit path also has to cope with a
    // missing host.
    manager.runSceneWithID(2);
    EXPECT_EQ(manager.delegate(), nullptr);
}

TEST(GameManagerShared, OneManager)
{
    EXPECT_EQ(GameManager::sharedGameManager(), GameManager::sharedGameManager());
    // Holds as long as no test in the same process leaves a scene in the shared manager. The
    // fixture above uses its own manager for its scenes.
    EXPECT_EQ(GameManager::sharedGameManager()->currentSceneId(), 0);
}

TEST(GamesGraphics, PathsAndPresence)
{
    const QString library = fnd::paths::library();
    EXPECT_EQ(QXGamesGraphicsController::getPathForResourceFileName(12, "board.png"),
              library + "/GameCenter/games/english_draughts/board.png");
    EXPECT_EQ(QXGamesGraphicsController::getPathForResourceFileName(1, "a.png"), library + "/GameCenter/menu/a.png");
    EXPECT_EQ(QXGamesGraphicsController::getPathForResourceFileName(2, "a.png"), QString());
    EXPECT_EQ(QXGamesGraphicsController::getPathForResourceFileName(16, "a.png"), QString());

    // Folders of an earlier run may still be here, and the next check needs the graphics to be
    // absent.
    QDir(library + "/GameCenter").removeRecursively();
    EXPECT_FALSE(QXGamesGraphicsController::isGameGraphicsLoaded());
    ASSERT_TRUE(QDir().mkpath(library + "/GameCenter/menu"));
    // Presence is judged by the folder, not by its files: an empty GameCenter/menu already counts
    // as loaded.
    EXPECT_TRUE(QXGamesGraphicsController::isGameGraphicsLoaded());
    // Removed again so that later tests do not take the empty folder for unpacked graphics.
    QDir(library + "/GameCenter").removeRecursively();
}

} // namespace
