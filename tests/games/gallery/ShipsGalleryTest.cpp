// Battleships in the gallery: the fleet being placed, ready to start, the battle on both seas
// with hits, misses, a marker and a sunk ship, help, and the battle won.
#include "tests/games/gallery/GalleryShots.h"
#include "tests/games/ships/ShipsScreenTestSupport.h"

namespace {

using ships_test::kFleet;

class ShipsGallery : public ships_test::ShipsScreenTest, public ::testing::WithParamInterface<int> {
protected:
    ShipsGallery() { withShipsRules = true; }
    void shoot(const QString& state) { shots.shoot(state, GetParam()); }
    bool myTurnAgain()
    {
        return qxtest::runUntil([&] {
            return ShipsGameLayer::ownPlayer()->isMyTurn() && !layer->getChildByTag(ShipsGameLayer::kBlinkTag)
                   && layer->gameState() == ShipsGameLayer::Battle;
        });
    }
    gallery::Shots shots{QStringLiteral("ships")};
};

TEST_P(ShipsGallery, PlayedToAWin)
{
    gallery::Shots::useScale(GetParam());
    // The bot shoots first: a miss, and later a hit and misses on the own sea.
    rules->setFirstShooter(1);
    rules->setBotShots({QStringLiteral("95"), QStringLiteral("06"), QStringLiteral("88"), QStringLiteral("77"),
                        QStringLiteral("59")});
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == ShipsGameLayer::Setup; }));
    // The setup redrawn on the textures of the scale.
    layer->removeAllChildrenWithCleanup(true);
    layer->initMainElements();
    shoot(QStringLiteral("1-setup"));
    for (int i = 0; i < 4; ++i)
        place(kFleet[i]);
    shoot(QStringLiteral("2-placing"));
    for (int i = 4; i < 10; ++i)
        place(kFleet[i]);
    ASSERT_EQ(layer->gameState(), ShipsGameLayer::ReadyToStart);
    shoot(QStringLiteral("3-ready"));
    game::TestDriver::tap(layer->startGamePanel()->boundingBox().topLeft() + QPointF(60, 35));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == ShipsGameLayer::Battle; }));
    ASSERT_TRUE(myTurnAgain());
    // After the bot's shot the own sea shows: the mini-map turns to the opponent's.
    if (layer->viewMyMap())
        game::TestDriver::tap(QPointF(50, 50));
    advance(0.5);
    shoot(QStringLiteral("4-battle"));

    const auto fleet = rules->fleetOf(server.roomOf(game_link_test::kOwn)->id(), 1);
    ASSERT_EQ(fleet.size(), 10u);
    const auto isShip = [&](int x, int y) { return fleetCovers(fleet, x, y); };
    std::vector<QPoint> water;
    for (int x = 0; x < 10 && water.size() < 3; ++x)
        for (int y = 0; y < 10 && water.size() < 3; ++y)
            if (!isShip(x, y))
                water.push_back(QPoint(x, y));
    // A marker, then two misses (each lets the bot shoot at the own sea).
    layer->buttonChangeBoja(nullptr);
    aimAndTap(water[0].x(), water[0].y());
    ASSERT_TRUE(qxtest::runUntil([&] { return ShipsGameLayer::oppPlayer()->cell(water[0].x(), water[0].y()) == "3"; }));
    layer->buttonChangeBoja(nullptr);
    for (std::size_t i = 1; i < 3; ++i) {
        aimAndTap(water[i].x(), water[i].y());
        ASSERT_TRUE(qxtest::runUntil([&] { return ShipsGameLayer::oppPlayer()->cell(water[i].x(), water[i].y()) == "2"; }));
        ASSERT_TRUE(myTurnAgain());
    }
    // The fleet shot down ship by ship; the pictures midway.
    for (const auto& ship : fleet) {
        for (int k = 0; k < ship.size; ++k) {
            const int x = ship.cell(k).x(), y = ship.cell(k).y();
            aimAndTap(x, y);
            if (&ship == &fleet.back() && k == ship.size - 1)
                break;
            ASSERT_TRUE(qxtest::runUntil([&] {
                return layer->lastMoveX() == x && layer->lastMoveY() == y && !layer->getChildByTag(ShipsGameLayer::kBlinkTag);
            }));
        }
        if (&ship == &fleet[2]) {
            advance(0.5);
            shoot(QStringLiteral("5-hits-and-misses"));
            // A tap on the mini-map turns to the other sea and back.
            game::TestDriver::tap(QPointF(50, 50));
            advance(0.5);
            shoot(QStringLiteral("6-own-sea"));
            game::TestDriver::tap(QPointF(50, 50));
            advance(0.5);
            layer->buttonHelp(nullptr);
            advance(1.0);
            shoot(QStringLiteral("7-help"));
            game::TestDriver::tap(QPointF(160, 240));
            advance(1.0);
        }
    }
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->getChildByTag(ShipsGameLayer::kPopUpTag); }));
    advance(2.0);
    shoot(QStringLiteral("8-won"));
}

INSTANTIATE_TEST_SUITE_P(Scales, ShipsGallery, ::testing::Values(1, 2));

} // namespace
