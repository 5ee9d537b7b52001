// Whole battleships games by touches against the loopback server's bot: the fleet placed by
// drags and sent from the start panel (refused once, then taken), the battle won by aiming at
// the bot's fleet with markers set on the way, a battle lost to the bot's shots, a draw and a
// surrender, each ending in its pop-up.
#include "tests/games/ships/ShipsScreenTestSupport.h"

#include "platform/game/Label.h"

namespace {

using ships_test::ShipsScreenTest;

using ships_test::kFleet;
using ships_test::Placed;

class ShipsWholeGameTest : public ShipsScreenTest {
protected:
    ShipsWholeGameTest() { withShipsRules = true; }

    void startTheBattle()
    {
        placeFleet();
        game::TestDriver::tap(layer->startGamePanel()->boundingBox().center());
        ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == ShipsGameLayer::Battle; }));
    }
    bool shotLanded(int x, int y)
    {
        return qxtest::runUntil([&] {
            return layer->lastMoveX() == x && layer->lastMoveY() == y && ShipsGameLayer::ownPlayer()->myLastMove()
                   && !layer->getChildByTag(ShipsGameLayer::kBlinkTag);
        });
    }
    QStringList popUpTexts() const
    {
        QStringList out;
        if (auto* popUp = layer->getChildByTag(ShipsGameLayer::kPopUpTag))
            for (const auto& child : popUp->children())
                if (auto* label = dynamic_cast<game::Label*>(child.get()))
                    out << label->string();
        return out;
    }
    bool popUpSays(const QString& title)
    {
        return qxtest::runUntil([&] { return popUpTexts().value(0) == title; });
    }
    int room() { return server.roomOf(game_link_test::kOwn)->id(); }
};

TEST_F(ShipsWholeGameTest, ARefusedFleetIsPlacedAgainThenTheBattleIsWon)
{
    rules->refuseNextFleet();
    placeFleet();
    game::TestDriver::tap(layer->startGamePanel()->boundingBox().center());
    ASSERT_TRUE(qxtest::runUntil([&] { return alertTexts() == QStringList{ShipsGameLayer::kRemakeMessage}; }));
    ASSERT_TRUE(press(QStringLiteral("OK")));
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Setup);
    // The last ship lifted and put down again brings the start panel back.
    const QPointF corner = layer->movableSprites()[9]->position();
    game::TestDriver::drag(corner + QPointF(5, 5), corner + QPointF(6, 6));
    advance(0.1);
    ASSERT_EQ(layer->gameState(), ShipsGameLayer::ReadyToStart);
    game::TestDriver::tap(layer->startGamePanel()->boundingBox().center());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == ShipsGameLayer::Battle; }));
    EXPECT_TRUE(ShipsGameLayer::ownPlayer()->isMyTurn());
    EXPECT_EQ(layer->getChildByTag(ShipsGameLayer::kPopUpTag), nullptr);

    const auto fleet = rules->fleetOf(room(), 1);
    ASSERT_EQ(fleet.size(), 10u);
    const auto isShip = [&](int x, int y) { return fleetCovers(fleet, x, y); };
    // A marker on a cell of water, set and seen on the opponent's sea.
    int waterX = 0, waterY = 0;
    while (isShip(waterX, waterY))
        waterY == 9 ? (++waterX, waterY = 0) : ++waterY;
    layer->buttonChangeBoja(nullptr);
    aimAndTap(waterX, waterY);
    ASSERT_TRUE(qxtest::runUntil([&] { return ShipsGameLayer::oppPlayer()->cell(waterX, waterY) == QStringLiteral("3"); }));
    layer->buttonChangeBoja(nullptr);

    // Every cell of every ship: hits keep the turn, each sunk ship shows.
    for (const auto& ship : fleet)
        for (int k = 0; k < ship.size; ++k) {
            const int x = ship.cell(k).x(), y = ship.cell(k).y();
            aimAndTap(x, y);
            if (&ship == &fleet.back() && k == ship.size - 1)
                break;
            ASSERT_TRUE(shotLanded(x, y)) << x << y;
            if (&ship == &fleet.front() && k == ship.size - 1) {
                // The sunk ship is drawn over its cells, its first cell near its top-left corner.
                const QImage image = game::TestDriver::renderRunningScene(1);
                const QString picture = ShipsGameLayer::shipImages(ship.vertical, true).value(ship.size - 1);
                EXPECT_TRUE(gametest::colorNear(gametest::pixelAt(image, 5 + 31 * ship.x + 3, 384 - 31 * ship.y + 27),
                                                colourOf(picture)))
                    << picture.toStdString();
            }
        }
    ASSERT_TRUE(popUpSays(QStringLiteral("Wygrałeś!")));
    for (const auto& ship : layer->shipOppObjects()) {
        EXPECT_TRUE(ship.isSink());
        EXPECT_EQ(ship.placedSize(), ship.shipType());
    }
    EXPECT_EQ(ShipsGameLayer::oppPlayer()->shipsLeft(), 0);
    EXPECT_EQ(ShipsGameLayer::oppPlayer()->cell(waterX, waterY), QStringLiteral("3"));
    EXPECT_TRUE(layer->shipsGameNetwork()->mineDisconnect());
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(ShipsWholeGameTest, TheStartPanelLeavesTheTurnButtonAtTheStocksRightEndFree)
{
    placeFleet();
    // The turn button is the stock's last 40 points (x 260 to 300 on a 320-point screen).
    const QRectF panel = layer->startGamePanel()->boundingBox();
    EXPECT_LE(panel.right(), 20 + 280 - 40);
    EXPECT_GE(panel.left(), 20);
}

TEST_F(ShipsWholeGameTest, TheBotSinksTheFleet)
{
    rules->setFirstShooter(1);
    QStringList cells; // the fleet's cells, all placed horizontally
    for (const Placed& ship : kFleet)
        for (int k = 0; k < ship.size; ++k)
            cells << QStringLiteral("%1%2").arg(ship.c + k).arg(9 - ship.r);
    rules->setBotShots(cells);
    startTheBattle();
    ASSERT_TRUE(popUpSays(QStringLiteral("Przegrana!")));
    EXPECT_EQ(popUpTexts().value(1), QStringLiteral("Klęska! Wszystkie Twoje okręty poszył na dno :("));
    for (const auto& ship : layer->shipMyObjects())
        EXPECT_TRUE(ship.isSink());
    EXPECT_EQ(ShipsGameLayer::ownPlayer()->shipsLeft(), 0);
}

TEST_F(ShipsWholeGameTest, ADrawAgreed)
{
    rules->setBotDrawAnswer(QStringLiteral("YES"));
    startTheBattle();
    scene->makeDrawInGame();
    ASSERT_TRUE(popUpSays(QStringLiteral("Remis!")));
    EXPECT_EQ(popUpTexts().value(1), QStringLiteral("Tym razem tylko remis!"));
}

TEST_F(ShipsWholeGameTest, ASurrenderLosesTheGame)
{
    startTheBattle();
    scene->makeSurrendInGame();
    ASSERT_TRUE(popUpSays(QStringLiteral("Przegrana!")));
    EXPECT_EQ(popUpTexts().value(1), QStringLiteral("Poddałeś się!"));
    EXPECT_TRUE(layer->shipsGameNetwork()->mineDisconnect());
}

} // namespace
