/*
 * Offers the games of a fixed table by name and icon and runs one game scene at a time on the
 * shared director. Starting a game stores the opponent and the context first, because the scene is
 * then built from those fields. Draw, surrender and quit requests go down to the held scene, while
 * turn and busy signals go up to the host. The host and the context are held weakly, so a signal
 * without a living host is dropped.
 */
#include "games/core/GameManager.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include "games/core/GameManagerDelegate.h"
#include "games/core/GameScene.h"
#include "platform/foundation/StringTable.h"
#include "platform/game/Director.h"

#include <array>
#include <limits>
#include <mutex>

namespace {

// Ids 12 and 13 share one scene class, so the id passed along to makeScene is what tells the two
// games apart. Names are read as UTF-8, since one of them has Polish letters.
struct GameEntry {
    int id;
    const char* name; // the Polish name, also the translation key
    const char* sceneClass;
};

// In the order of the game choice.
constexpr std::array<GameEntry, 6> kGames{{
    {11, "Statki", "ShipsGameScene"},
    {13, "Warcaby", "DraughtsGameScene"},
    {15, "Kółko i krzyżyk", "TTTGameScene"},
    {14, "Spadalec", "FallerGameScene"},
    {12, "Warcaby angielskie", "DraughtsGameScene"},
    {10, "Poker", "PokerGameScene"},
}};

const GameEntry* entryForId(int gameId)
{
    for (const GameEntry& game : kGames)
        if (game.id == gameId)
            return &game;
    return nullptr;
}

const QString kStartGameImage = QStringLiteral("start_game.png");

} // namespace

// The lock covers creation and the copying of the pointer, not later calls on the manager. The
// static pointer keeps the object alive for the rest of the process.
std::shared_ptr<GameManager> GameManager::sharedGameManager()
{
    static std::mutex lock;
    static std::shared_ptr<GameManager> shared;
    const std::lock_guard guard(lock);
    if (!shared)
        shared = std::make_shared<GameManager>();
    return shared;
}

// The map sorts its keys as text, "10" before "11", so the order of the table is lost here;
// getGamesListOrdered keeps it. Names are translated on the first call and stay in that language
// afterwards.
const QMap<QString, QString>& GameManager::getGamesList()
{
    static const QMap<QString, QString> list = [] {
        QMap<QString, QString> games;
        for (const GameEntry& game : kGames)
            games.insert(QString::asprintf("%i", game.id), fnd::localizedString(QString::fromUtf8(game.name)));
        return games;
    }();
    return list;
}

// Two parallel lists: position 0 holds "11" in one and the name for Statki in the other. The map's
// own two keys are localized as well, so a caller has to look them up through the same
// translation.
const QVariantMap& GameManager::getGamesListOrdered()
{
    static const QVariantMap ordered = [] {
        QStringList keys;
        QStringList values;
        for (const GameEntry& game : kGames) {
            keys << QString::asprintf("%i", game.id);
            values << fnd::localizedString(QString::fromUtf8(game.name));
        }
        return QVariantMap{{fnd::localizedString(QStringLiteral("Keys")), keys},
                           {fnd::localizedString(QStringLiteral("Values")), values}};
    }();
    return ordered;
}

// An id outside the table gives a null string, which the icon methods use as their test for an
// unknown game.
QString GameManager::gameNameForGameId(int gameId)
{
    return getGamesList().value(QString::asprintf("%i", gameId));
}

// The result has two pictures in any case, off before on: 11 gives 11_off.png and 11_on.png, an
// unknown id the start picture twice.
QList<ui::Image> GameManager::iconsForGameId(int gameId)
{
    if (gameNameForGameId(gameId).isNull())
        return {ui::Image::imageNamed(kStartGameImage), ui::Image::imageNamed(kStartGameImage)};
    return {ui::Image::imageNamed(QString::asprintf("%i_off.png", gameId)),
            ui::Image::imageNamed(QString::asprintf("%i_on.png", gameId))};
}

// The start picture also serves a known game whose selected picture cannot be loaded.
ui::Image GameManager::selectedIconForGameId(int gameId)
{
    if (!gameNameForGameId(gameId).isNull()) {
        const ui::Image selected = ui::Image::imageNamed(QString::asprintf("%i_selected.png", gameId));
        if (selected)
            return selected;
    }
    return ui::Image::imageNamed(kStartGameImage);
}

int GameManager::leadingIntValue(const QString& text)
{
    return intValue(text);
}

void GameManager::runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext(
    const QString& gameId, const QString& oppId, const QString& oppName,
    const std::shared_ptr<QXContextMutable>& context)
{
    gameId_ = gameId;
    oppId_ = oppId;
    oppName_ = oppName;
    context_ = context;
    if (const int sceneId = leadingIntValue(gameId))
        runSceneWithID(sceneId);
}

void GameManager::runSceneWithID(int sceneId)
{
    if (sceneId == 0)
        return;
    isResult_ = false;
    // A layer asking for another scene has already closed its link; the scene is only let go.
    sceneToRun_.reset();
    // These ids are no games but ways back to the host: 2 returns with the game list, 1 and 3
    // without it. The director is not touched here.
    if (sceneId == 1 || sceneId == 2 || sceneId == 3) {
        currentSceneId_ = 0;
        if (const auto host = delegate_.lock()) {
            if (sceneId == 2)
                host->goBackFromGameModuleWithGameList();
            else
                host->goBackFromGameModule();
        }
        return;
    }
    const GameEntry* game = entryForId(sceneId);
    if (!game)
        return;
    // The opponent and context are those of the last start by game id, so a scene that asks for
    // another one by number keeps the same opponent.
    auto scene = GameScene::makeScene(QString::fromLatin1(game->sceneClass), context_.lock(),
                                      QString::asprintf("%i", sceneId), oppName_, oppId_);
    if (!scene)
        return; // the game's folder registered no scene: nothing runs
    sceneToRun_ = scene;
    currentSceneId_ = sceneId;
    // The director needs runWithScene for its first scene and replaceScene once one is running.
    game::Director& director = game::Director::sharedDirector();
    if (director.runningScene())
        director.replaceScene(scene);
    else
        director.runWithScene(scene);
}

void GameManager::quitGame()
{
    if (!sceneToRun_)
        return;
    // The member is emptied before the scene is told to quit, so a call back into quitGame finds
    // nothing and returns. The local pointer keeps the scene alive until its own quitGame has
    // finished.
    const auto scene = std::move(sceneToRun_);
    sceneToRun_.reset();
    currentSceneId_ = 0;
    scene->quitGame();
}

void GameManager::gameMakeDraw()
{
    if (sceneToRun_)
        sceneToRun_->makeDrawInGame();
}

void GameManager::gameMakeSurrender()
{
    if (sceneToRun_)
        sceneToRun_->makeSurrendInGame();
}

void GameManager::setTurnInfoToIM(bool myTurn)
{
    if (const auto host = delegate_.lock())
        host->setTurnInfoToIM(myTurn);
}

void GameManager::indicatiorBusyON()
{
    if (const auto host = delegate_.lock())
        host->indicatiorBusyON();
}

void GameManager::indicatiorBusyOFF()
{
    if (const auto host = delegate_.lock())
        host->indicatiorBusyOFF();
}
