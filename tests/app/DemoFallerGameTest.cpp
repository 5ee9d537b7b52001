// The balloon word game in the game host against a demo contact's bot, as under `scripts/qx
// run`: the word typed, the wait for the bot's word, the guessing by taps on the keys to the
// end, the end pop-up and "Jeszcze raz", by day and by night.
#include "tests/app/DemoTestSupport.h"

#include "games/core/GameManager.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/faller/FallerGameLayer.h"
#include "games/faller/FallerGameScene.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/games/QXGamesMainViewController.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/game/TestDriver.h"
#include "platform/game/Texture2D.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/DemoInvitations.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/InvitationsService.h"
#include "tests/peer/games/FallerRules.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/games/GameSessionsService.h"

#include <QFileInfo>

namespace app_test {
namespace {

// Drives the balloon game through the real host: openGame() builds the host in a window of its
// own, enterWord() carries the layer from WordEntry through Waiting to Guessing, and guess() plays
// one turn at a time until Finished. The helpers share `layer`, which is taken from the
// GameManager's current scene and has to be fetched again once a new scene replaces it. The bot's
// word and guesses are scripted before openGame(), and game time is moved by hand with advance().
// Presenter counts how often the host reports that it is done.
class Presenter : public QXGamesMainViewControllerDelegate {
public:
    void gamesMainViewControllerDidFinishShowGamesList(QXGamesMainViewController*, bool) override { ++finished; }
    int finished = 0;
};

class DemoFallerGameTest : public DemoSignedInTest {
protected:
    // Runs after a failed openGame() too, so the host, its view and the windows may be missing.
    // The fixture lets go of the layer before the game quits, and the base class is torn down
    // last.
    void TearDown() override
    {
        layer.reset();
        GameManager::sharedGameManager()->quitGame();
        // The scene the engine still runs holds its screen, and the screen this profile's context.
        game::Director::sharedDirector().end();
        if (host && host->view() && host->view()->superview())
            host->view()->removeFromSuperview();
        gameWindow.reset();
        host.reset();
        // The application's window is the key one again for the next sign-in.
        if (window)
            window->makeKeyAndVisible();
        DemoSignedInTest::TearDown();
    }
    // The cast is to a reference, so rules of another type throw std::bad_cast here instead of
    // giving a null pointer.
    peer::FallerRules& rules() { return dynamic_cast<peer::FallerRules&>(demo->games().server().rulesFor(14)); }
    // "Spadalec" against Ania in the host, up to the word entry.
    void openGame()
    {
        // The game's pictures come after the sign-in; a game opened before they are there draws
        // without them.
        ASSERT_TRUE(qxtest::runUntil([] {
            // One picture stands for the whole set: the night test waits for this day background
            // as well.
            return QFileInfo::exists(QXGamesGraphicsController::getPathForResourceFileName(14, QStringLiteral("baloons_back_day.png")));
        }));
        ania = demo->people()[1].number;
        std::shared_ptr<QXContactProtocol> contact;
        // The contact list may still be empty after the sign-in, so the lookup is repeated until
        // the contact is there.
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto contacts = context()->contactsManager()->contactWithUin(ania);
            contact = contacts.empty() ? nullptr : contacts.front();
            return contact != nullptr;
        }));
        auto* entry = dynamic_cast<QXContactDataModel*>(contact.get());
        ASSERT_TRUE(entry);
        // The host is given no game id of its own, so the contact gets 14 before the host is made
        // from it.
        entry->updateGameId(14);
        host = QXGamesMainViewController::initWithContextAndOpponent(context(), contact);
        host->setDelegate(presenter);
        ASSERT_TRUE(host->view());
        // On screen, so that the word entry takes the keyboard.
        gameWindow = std::make_unique<ui::Window>();
        gameWindow->makeKeyAndVisible();
        gameWindow->addSubview(host->view());
        EXPECT_EQ(GameManager::gameNameForGameId(14), QStringLiteral("Spadalec"));
        refreshLayer();
        ASSERT_TRUE(layer);
        ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::WordEntry; }));
        ASSERT_TRUE(layer->inputForText());
        EXPECT_EQ(layer->inputForText()->superview(), host->engineView());
    }
    // Leaves `layer` null when no scene is set or the scene is of another game, so callers assert
    // it before use.
    void refreshLayer()
    {
        const auto scene = std::dynamic_pointer_cast<FallerGameScene>(GameManager::sharedGameManager()->sceneToRun());
        layer = scene ? scene->myFallerLayer() : nullptr;
    }
    // Moves the test clock in a single jump, then handles the events that are pending.
    void advance(double seconds)
    {
        clock->advance(fnd::seconds(seconds));
        qxtest::drainEvents();
    }
    // The newline ends the typing like the Return key and submits the word. Waiting has to be seen
    // before the clock moves on, as the next state, Guessing, would otherwise hide it.
    void enterWord(const QString& word)
    {
        ASSERT_TRUE(ui::TestDriver::typeText(layer->inputForText(), word + u'\n'));
        ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::Waiting; }));
        advance(1.0);
        ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::Guessing; }));
    }
    // `index` is the key's offset from kKeyTag, not a position in the word. The tap waits for the
    // player's turn.
    void guess(int index)
    {
        ASSERT_TRUE(qxtest::runUntil([&] { return layer->myPlayer().isMyTurn(); })) << index;
        game::Node* key = nullptr;
        // Keys are searched for only inside sprite batches, and the first match is kept.
        for (const auto& child : layer->letterLayer()->children())
            if (dynamic_cast<game::SpriteBatchNode*>(child.get()) && !key)
                key = child->getChildByTag(FallerGameLayer::kKeyTag + index);
        ASSERT_TRUE(key) << index;
        game::TestDriver::tap(key->boundingBox().center());
        qxtest::drainEvents();
        // The turn passes to the bot after a hit as well as a miss; the last guess may end the
        // game instead, so both outcomes stop the wait.
        ASSERT_TRUE(qxtest::runUntil([&] {
            return layer->oppPlayer().isMyTurn() || layer->gameState() == FallerGameLayer::Finished;
        })) << index;
        // Gives the bot a second to answer. After the end no time is added, so the tests can time
        // the pop-up from there.
        if (layer->gameState() != FallerGameLayer::Finished)
            advance(1.0);
    }
    // A null node, a node that is no sprite and a sprite without a texture all give an empty name,
    // so a missing picture fails the comparison instead of crashing.
    QString imageOf(game::Node* node) const
    {
        auto* sprite = dynamic_cast<game::Sprite*>(node);
        return sprite && sprite->texture() ? QFileInfo(sprite->texture()->key()).fileName() : QString();
    }

    std::int32_t ania = 0;
    std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
    std::shared_ptr<QXGamesMainViewController> host;
    std::unique_ptr<ui::Window> gameWindow;
    std::shared_ptr<FallerGameLayer> layer;
};

TEST_F(DemoFallerGameTest, AWholeGameByDayEndsWithTheWinAndPlayAgainInvitesOnce)
{
    rules().setBotWord(QStringLiteral("KOT"));
    // Two guesses are enough: the bot plays X after K and Y after O, and T ends the game. Neither
    // letter is in "ALA MA KOTA".
    rules().setBotGuesses({QStringLiteral("X"), QStringLiteral("Y")});
    ASSERT_NO_FATAL_FAILURE(openGame());
    EXPECT_TRUE(layer->isDay());
    EXPECT_EQ(imageOf(layer->getChildByTag(FallerGameLayer::kBackgroundTag)), QStringLiteral("baloons_back_day.png"));
    ASSERT_NO_FATAL_FAILURE(enterWord(QStringLiteral("ala ma kota")));
    EXPECT_EQ(layer->myPlayer().playerWord(), QStringLiteral("ALA MA KOTA"));
    for (int index : {13, 19, 26}) // K, O, T
        ASSERT_NO_FATAL_FAILURE(guess(index));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::Finished; }));
    EXPECT_TRUE(layer->myPlayer().isWinner());
    advance(4.1);
    EXPECT_EQ(imageOf(layer->getChildByTag(FallerGameLayer::kPopUpPictureTag)), QStringLiteral("baloons_win.png"));
    advance(2.0);

    // "Jeszcze raz", the top one of the pop-up's three buttons: one invitation, then a new game.
    const auto first = GameManager::sharedGameManager()->sceneToRun();
    // Counted before the taps, so that only the invitations they cause are compared.
    const auto sentBefore = demo->invitations().service().sent().size();
    // The middle button's height; y grows upwards and the buttons are 36 + 5 apart. On a screen
    // 480 high this is 75, with the top button at 116 and the bottom one at 34.
    const qreal menuY = layer->screenHeight() / 2 - 165;
    game::TestDriver::tap(QPointF(layer->screenWidth() / 2, menuY + 36 + 5));
    // A second tap with no wait in between must not send a second invitation.
    game::TestDriver::tap(QPointF(layer->screenWidth() / 2, menuY + 36 + 5));
    // `first` still holds the old scene, so a new one cannot turn up at the same address and pass
    // for it.
    ASSERT_TRUE(qxtest::runUntil([&] { return GameManager::sharedGameManager()->sceneToRun() != first; }));
    EXPECT_EQ(demo->invitations().service().sent().size(), sentBefore + 1);
    EXPECT_EQ(demo->invitations().service().sent().back().recipient, QString::number(ania));
    EXPECT_EQ(demo->invitations().service().sent().back().contextId, QStringLiteral("14"));
    EXPECT_EQ(GameManager::sharedGameManager()->currentSceneId(), 14);
    // Playing again stays in the same host, so the presenter hears nothing.
    EXPECT_EQ(presenter->finished, 0);
    // The new game against the same bot comes to its word entry (and leaves its link cleanly).
    refreshLayer();
    ASSERT_TRUE(layer);
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::WordEntry; }));
    // The bot's word from the finished game must not carry over.
    EXPECT_EQ(layer->oppPlayer().playerWord(), QString());
    EXPECT_TRUE(demo->games().server().violations().isEmpty())
        << demo->games().server().violations().join(u'\n').toStdString();
}

TEST_F(DemoFallerGameTest, AGameByNightLostByTenMisses)
{
    // Set before the game opens, so that the layer starts at a night hour.
    clock->setNow(QDateTime(QDate(2026, 12, 15), QTime(18, 0), Qt::LocalTime));
    rules().setBotWord(QStringLiteral("KOT"));
    // Splitting on an empty separator gives each letter by itself plus empty ends, which are
    // skipped: ten guesses, none of them in "PIES", so the bot cannot win by completing the word.
    rules().setBotGuesses(QString::fromLatin1("XYZWVURNML").split(QString(), Qt::SkipEmptyParts));
    ASSERT_NO_FATAL_FAILURE(openGame());
    EXPECT_FALSE(layer->isDay());
    EXPECT_EQ(imageOf(layer->getChildByTag(FallerGameLayer::kBackgroundTag)), QStringLiteral("baloons_back_night.png"));
    ASSERT_NO_FATAL_FAILURE(enterWord(QStringLiteral("pies")));
    // Ten keys that leave out 13, 19 and 26, the letters of KOT, so each one is a miss and the
    // tenth ends the game.
    for (int index : {0, 2, 3, 5, 6, 8, 9, 10, 11, 12})
        ASSERT_NO_FATAL_FAILURE(guess(index));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::Finished; }));
    EXPECT_FALSE(layer->myPlayer().isWinner());
    advance(4.1);
    EXPECT_EQ(imageOf(layer->getChildByTag(FallerGameLayer::kPopUpPictureTag)), QStringLiteral("baloons_lose.png"));
    advance(2.0);
    // The close button, the bottom one: back to the chat.
    game::TestDriver::tap(QPointF(layer->screenWidth() / 2, layer->screenHeight() / 2 - 165 - 36 - 5));
    qxtest::drainEvents();
    EXPECT_EQ(presenter->finished, 1);
}

} // namespace
} // namespace app_test
