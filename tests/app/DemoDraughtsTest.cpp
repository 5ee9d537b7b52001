// Both draughts games against a demo contact under `scripts/qx run`: the demo's game server
// plays the contact's bot seat; the games are played to their end by taps in the game host.
#include "tests/app/DemoTestSupport.h"

#include "games/core/GameManager.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/draughts/DraughtsGameLayer.h"
#include "games/draughts/DraughtsGameScene.h"
#include "games/draughts/DraughtsNotation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/games/QXGamesMainViewController.h"
#include "platform/game/Director.h"
#include "platform/game/Label.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/TestDriver.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/games/GameSessionsService.h"

#include <QFileInfo>

namespace app_test {
namespace {

// Plays games 12 and 13 in turn through the real host screen, tapping the first legal move each
// turn until the game manager holds a result. Each pass sets the game's id on the contact,
// presents a host for that contact, waits for the board layer to load, plays, reads the texts of
// the closing pop-up and checks the server's list of violations. The pass for 13 also starts a
// further game from the pop-up. The shared game manager links the steps: the layer is found
// through its scene, the loop ends on its result, and its game is quit before the host is
// dismissed.
class DemoDraughtsPresenter : public QXGamesMainViewControllerDelegate {
public:
    void gamesMainViewControllerDidFinishShowGamesList(QXGamesMainViewController*, bool) override { ++finished; }
    int finished = 0;
};

// Collects texts depth first, a node before its children, so their order follows the node tree. A
// null node gives an empty list.
QStringList draughtsLabels(game::Node* node)
{
    QStringList out;
    if (!node)
        return out;
    if (auto* label = dynamic_cast<game::Label*>(node))
        out << label->string();
    for (const auto& child : node->children())
        out << draughtsLabels(child.get());
    return out;
}

class DemoDraughtsTest : public DemoSignedInTest {
protected:
    // After a failed assertion the host may still be presented, so it is dismissed here; after a
    // full run it is already null. The game is quit first, while its host still exists.
    void TearDown() override
    {
        GameManager::sharedGameManager()->quitGame();
        if (host && host->parentViewController())
            host->dismissModalViewControllerAnimated(false);
        host.reset();
        DemoSignedInTest::TearDown();
    }
    // The returned pointer is borrowed from the scene, so it must not be used once that scene is
    // gone. Null means that no loaded draughts layer came in time.
    DraughtsGameLayer* shownLayer()
    {
        DraughtsGameLayer* layer = nullptr;
        const bool shown = qxtest::runUntil([&] {
            const auto scene = std::dynamic_pointer_cast<DraughtsGameScene>(GameManager::sharedGameManager()->sceneToRun());
            layer = scene ? scene->myDraughtsLayer().get() : nullptr;
            return layer && layer->didLoad();
        });
        // A wait that ran out can leave a layer that has not loaded in the variable, so the wait's
        // outcome decides.
        return shown ? layer : nullptr;
    }
    // Half a field is added to the corner to hit the centre: with fields of 40 by 40, a corner at
    // (80, 120) gives a tap at (100, 140) in the layer, which is then converted to world
    // coordinates.
    static void tapField(DraughtsGameLayer& layer, const DraughtsNotation::Field& field)
    {
        const QPointF corner = layer.fieldCorner(field.row, field.column);
        game::TestDriver::tap(layer.convertToWorldSpace(corner + QPointF(layer.fieldSize().width() / 2, layer.fieldSize().height() / 2)));
    }
    std::shared_ptr<DemoDraughtsPresenter> presenter = std::make_shared<DemoDraughtsPresenter>();
    std::shared_ptr<QXGamesMainViewController> host;
};

TEST_F(DemoDraughtsTest, BothDraughtsGamesArePlayedToTheirEndAgainstTheDemoBot)
{
    ASSERT_TRUE(qxtest::runUntil([] {
        return QFileInfo::exists(QXGamesGraphicsController::getPathForResourceFileName(13, QStringLiteral("field0.png")));
    }));
    const std::int32_t ania = demo->people()[1].number;
    std::shared_ptr<QXContactProtocol> contact;
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto contacts = context()->contactsManager()->contactWithUin(ania);
        contact = contacts.empty() ? nullptr : contacts.front();
        return contact != nullptr;
    }));
    auto* entry = dynamic_cast<QXContactDataModel*>(contact.get());
    ASSERT_TRUE(entry);
    auto& sessions = demo->games().sessions();
    // The day's login ad comes over the root screen first; the user closes it, else it would
    // take the taps.
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());

    for (const int gameId : {12, 13}) {
        SCOPED_TRACE(gameId);
        // The host is given only the context and the contact, so the id has to be on the contact
        // before the host is created.
        entry->updateGameId(gameId);
        host = QXGamesMainViewController::initWithContextAndOpponent(context(), contact);
        host->setDelegate(presenter);
        delegate->rootViewController()->presentModalViewControllerAnimated(host, false);
        ui::TestDriver::layout();
        DraughtsGameLayer* layer = shownLayer();
        ASSERT_TRUE(layer);
        const auto manager = GameManager::sharedGameManager();
        // The screen offers the server's moves in its own orientation: each turn the first is
        // tapped, and the bot answers with its own first.
        int plies = 0;
        // Only the player's moves are counted, not the bot's answers. The limit turns an endless
        // game into a failure at the assertion after the loop.
        while (!manager->getResult() && plies < 400) {
            // The bot's answer may end the game, and then the player's turn does not return, so a
            // result ends this wait too.
            ASSERT_TRUE(qxtest::runUntil([&] {
                return manager->getResult() || (layer->myDPlayer().isMyTurn() && !layer->board().legalMoves().isEmpty());
            }));
            if (manager->getResult())
                break;
            const QStringList before = layer->board().legalMoves();
            const auto move = DraughtsNotation::readMove(before.first());
            ASSERT_TRUE(move);
            tapField(*layer, move->from);
            tapField(*layer, move->to);
            ++plies;
            // The bot may have answered before this check first runs, with the turn already back;
            // a changed list of moves shows that case. Without the wait, the loop could read the
            // old position and tap the same move again.
            ASSERT_TRUE(qxtest::runUntil([&] {
                return manager->getResult() || !layer->myDPlayer().isMyTurn() || layer->board().legalMoves() != before;
            }));
        }
        ASSERT_TRUE(manager->getResult()) << "no end after " << plies << " moves";
        const QStringList shown = draughtsLabels(layer->popUp());
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown.front(), QStringLiteral("Koniec gry!"));
        // Played out: one side took or blocked all of the other's pieces.
        EXPECT_TRUE(shown.back().startsWith(QStringLiteral("Zwycięstwo")) || shown.back().startsWith(QStringLiteral("Przegrana")))
            << shown.back().toStdString();
        EXPECT_TRUE(demo->games().server().violations().isEmpty())
            << demo->games().server().violations().join(u'\n').toStdString();

        if (gameId == 13) {
            // Play again: the invitation goes to the demo's service and a new game starts.
            const qsizetype before = sessions.sessions().size();
            clock->advance(fnd::seconds(1));
            qxtest::drainEvents();
            std::vector<game::MenuItemImage*> items;
            // A std::function is used because the lambda calls itself through its captured name.
            std::function<void(game::Node*)> collect = [&](game::Node* node) {
                if (auto* item = dynamic_cast<game::MenuItemImage*>(node))
                    items.push_back(item);
                for (const auto& child : node->children())
                    collect(child.get());
            };
            collect(layer->popUp());
            ASSERT_EQ(items.size(), 3u);
            const QSizeF size = items[0]->contentSize();
            game::TestDriver::tap(items[0]->convertToWorldSpace(QPointF(size.width() / 2, size.height() / 2)));
            // Compared with the count taken before the tap, so sessions from earlier games don't
            // matter: 2 before means 3 now.
            ASSERT_TRUE(qxtest::runUntil([&] { return sessions.sessions().size() == before + 1; }));
            DraughtsGameLayer* again = shownLayer();
            ASSERT_TRUE(again);
            EXPECT_NE(again, layer);
        }
        // For 13 this quits the game just started by the pop-up's item, not the one played out.
        GameManager::sharedGameManager()->quitGame();
        host->dismissModalViewControllerAnimated(false);
        host.reset();
    }
}

} // namespace
} // namespace app_test
