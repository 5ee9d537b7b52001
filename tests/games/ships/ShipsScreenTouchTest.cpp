// The battleships screen by touches: ships dragged from their piles onto the sea, turned, sent
// back and tested for collisions; the aim dragged, quick taps that fire or mark; the mini-map.
#include "tests/games/ships/ShipsScreenTestSupport.h"

#include "platform/game/Label.h"

#include <QJsonArray>

namespace {

using ships_test::ShipsScreenTest;

using ships_test::kPilePlaces;
using ships_test::kPiles;
const QPointF kRotate(280, 30);

class ShipsTouchTest : public ShipsScreenTest {
protected:
    void SetUp() override
    {
        ShipsScreenTest::SetUp();
        ASSERT_TRUE(qxtest::runUntil([&] { return !ShipsGameLayer::ownPlayer()->qx_id().isEmpty(); }));
    }
    void setup() { layer->setupBoardState(); }
    // Drags the finger from `from` so that the ship under it lands with its lower-left corner
    // inside the cell (column c, row r from the bottom).
    void dropAt(QPointF from, QPointF shipCorner, int c, int r)
    {
        const QPointF target(5 + 31 * c + 2, 104 + 31 * r + 2);
        game::TestDriver::drag(from, from + (target - shipCorner));
        advance(0.1);
    }
    void dropFromPile(int size, int c, int r) { dropAt(kPiles[size], kPilePlaces[size], c, r); }
    // A finger on a ship that lies on the sea, to drag it again.
    void moveShip(int slot, int c, int r)
    {
        const QPointF corner = layer->movableSprites()[std::size_t(slot)]->position();
        dropAt(corner + QPointF(5, 5), corner, c, r);
    }
    QString count(int size) const { return layer->countLabel(size) ? layer->countLabel(size)->string() : QString("none"); }
    QByteArray sent(int before) const
    {
        const auto texts = server.receivedFrom(game_link_test::kOwn);
        return texts.size() > before ? texts.back() : QByteArray();
    }
    static QByteArray move(const char* name, const char* cell)
    {
        return QStringLiteral("{\"b\":{\"p\":{\"m\":\"%1\",\"data\":\"%2\"},\"c\":\"mv\",\"x\":\"ZendalShips\",\"r\":\"1\"},\"t\":\"xt\"}")
            .arg(QLatin1String(name), QLatin1String(cell))
            .toUtf8();
    }
    // The battle with the own turn (or the opponent's), the aim where the battle puts it.
    void battle(bool mine)
    {
        const auto sea = [](const char* owner) {
            return QJsonObject{{QStringLiteral("p"), QLatin1String(owner)}, {QStringLiteral("ships"), QJsonArray{"0001"}}};
        };
        layer->setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(sea("12345"), sea("54321"), "none",
                                                                               "SETUP", "", "", "");
        layer->startGameAfterSetup(mine ? QStringLiteral("12345") : QStringLiteral("54321"));
    }
    int received() const { return int(server.receivedFrom(game_link_test::kOwn).size()); }
};

TEST_F(ShipsTouchTest, ShipsSnapInsideTheSea)
{
    setup();
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Setup);
    // A horizontal size-4 ship with its left edge in column 8 is pulled back to column 6.
    dropFromPile(4, 8, 5);
    const auto& four = layer->shipMyObjects()[9];
    EXPECT_EQ(four.shipType(), 4);
    EXPECT_EQ(four.beginX(), 6);
    EXPECT_EQ(four.beginY(), 4);
    EXPECT_EQ(layer->movableSprites()[9]->position(), QPointF(5 + 6 * 31, 104 + 5 * 31));
    EXPECT_EQ(count(4), QString());

    // A size-3 ship laid on the sea, turned there, then dropped on the top row: it ends
    // three rows high with its top cell on row 0. Turning took no second ship of its size.
    dropFromPile(3, 2, 0);
    EXPECT_EQ(count(3), QStringLiteral("1"));
    game::TestDriver::tap(kRotate);
    advance(0.1);
    EXPECT_TRUE(layer->shipMyObjects()[7].isVertical());
    EXPECT_EQ(layer->movableSprites()[7]->contentSize(), QSizeF(31, 93));
    EXPECT_EQ(count(3), QStringLiteral("1"));
    moveShip(7, 2, 9);
    const auto& three = layer->shipMyObjects()[7];
    EXPECT_EQ(three.beginY(), 0);
    EXPECT_EQ(three.beginX(), 2);
    EXPECT_EQ(layer->movableSprites()[7]->position(), QPointF(5 + 2 * 31, 104 + 7 * 31));
    EXPECT_EQ(count(3), QStringLiteral("1"));
    EXPECT_FALSE(layer->isCollision());

    // Dropped below the sea, the ship goes back to its pile, horizontal, and the count rises.
    const QPointF corner = layer->movableSprites()[7]->position();
    game::TestDriver::drag(corner + QPointF(5, 5), QPointF(160, 60));
    advance(0.1);
    EXPECT_EQ(count(3), QStringLiteral("2"));
    EXPECT_EQ(layer->movableSprites()[7]->position(), QPointF(150, 50));
    EXPECT_FALSE(layer->shipMyObjects()[7].isVertical());
    EXPECT_EQ(layer->movableSprites()[7]->contentSize(), QSizeF(93, 31));
}

TEST_F(ShipsTouchTest, ShipsMayNotTouch)
{
    setup();
    dropFromPile(1, 0, 9);
    EXPECT_FALSE(layer->isCollision());
    // Corner to corner: a collision, drawn over the occupied mark; only that ship moves now.
    dropFromPile(1, 1, 8);
    EXPECT_TRUE(layer->isCollision());
    advance(0.1);
    // The colliding ship lies under its zone's "occupied" marks, as does the water around it.
    const QImage image = game::TestDriver::renderRunningScene(1);
    const auto blend = [](QColor under, QColor over) {
        const double a = 90.0 / 255;
        return QColor::fromRgbF(under.redF() * (1 - a) + over.redF() * a, under.greenF() * (1 - a) + over.greenF() * a,
                                under.blueF() * (1 - a) + over.blueF() * a);
    };
    const QColor occupied = colourOf("field_occ.png");
    const QPointF second = layer->movableSprites()[1]->position();
    EXPECT_TRUE(gametest::colorNear(gametest::pixelAt(image, second.x() + 8, second.y() + 8),
                                    blend(colourOf("bottom_area_ship_1.png"), occupied), 8));
    EXPECT_TRUE(gametest::colorNear(gametest::pixelAt(image, 5 + 2 * 31 + 8, 384 + 8), blend(colourOf("bg_ships.png"), occupied), 8));
    game::TestDriver::drag(kPiles[1], kPiles[1] + QPointF(0, 200));
    advance(0.1);
    EXPECT_EQ(layer->movableSprites()[2]->position(), QPointF(200, 17)); // the pile did not give
    // Two columns apart: no collision.
    moveShip(1, 2, 9);
    EXPECT_FALSE(layer->isCollision());
    // A third one right onto the first collides too.
    dropFromPile(1, 0, 9);
    EXPECT_TRUE(layer->isCollision());
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Setup);
}

TEST_F(ShipsTouchTest, AFullFleetIsSentFromTheStartPanel)
{
    setup();
    const struct {
        int size, c, r;
        bool turn;
    } fleet[] = {{1, 0, 9, false}, {1, 2, 9, false}, {1, 4, 9, false}, {1, 6, 9, false}, {2, 0, 7, false},
                 {2, 3, 7, false}, {2, 6, 7, false}, {3, 0, 3, false},  {3, 4, 3, false},  {4, 0, 0, false}};
    for (const auto& ship : fleet)
        dropFromPile(ship.size, ship.c, ship.r);
    EXPECT_FALSE(layer->isCollision());
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::ReadyToStart);
    ASSERT_NE(layer->startGamePanel(), nullptr);
    // A tap on the panel's right end, over the rotate button, sends the fleet and turns
    // nothing: the fleet on screen stays the one sent.
    const QRectF panel = layer->startGamePanel()->boundingBox();
    const int before = received();
    game::TestDriver::tap(QPointF(panel.right() - 5, panel.top() + 15));
    ASSERT_TRUE(serverHas(before + 1));
    EXPECT_EQ(sent(before), QByteArray("{\"b\":{\"c\":\"mv\",\"p\":{\"m\":\"SETUP\", \"data\":[\"0001\",\"0201\",\"0401\",\"0601\","
                                       "\"0022\",\"0322\",\"0622\",\"0063\",\"0463\",\"0094\"]},\"x\":\"ZendalShips\",\"r\":\"1\"},\"t\":\"xt\"}"));
    advance(0.1);
    EXPECT_FALSE(layer->shipMyObjects()[9].isVertical());
    EXPECT_EQ(layer->movableSprites()[9]->contentSize(), QSizeF(124, 31));
    EXPECT_FALSE(layer->isCollision());
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::ReadyToStart);
    EXPECT_EQ(layer->startGamePanel()->boundingBox(), panel);
    EXPECT_EQ(received(), before + 1);
}

TEST_F(ShipsTouchTest, QuickTapsOnTheAimedCellFire)
{
    battle(true);
    const QPointF anywhere(200, 300);
    // The first tap of the battle only puts the aim down (column 4, row 5 from the top).
    int before = received();
    game::TestDriver::tap(anywhere);
    EXPECT_TRUE(layer->move());
    EXPECT_EQ(ShipsGameLayer::ownPlayer()->aimX(), 4);
    EXPECT_EQ(ShipsGameLayer::ownPlayer()->aimY(), 4);
    // A tap held 0.6 s only aims; one of 0.3 s fires at the aimed cell.
    game::TestDriver::press(anywhere, *clock, 0.6);
    qxtest::drainEvents();
    EXPECT_EQ(received(), before);
    game::TestDriver::press(anywhere, *clock, 0.3);
    ASSERT_TRUE(serverHas(before + 1));
    EXPECT_EQ(sent(before), move("SHOOT", "45"));
    EXPECT_NE(layer->getChildByTag(ShipsGameLayer::kBlinkTag), nullptr);

    // A cell already shot sends nothing.
    ShipsGameLayer::oppPlayer()->replaceMyMapAndYWithValue(4, 5, QStringLiteral("2"));
    before = received();
    game::TestDriver::press(anywhere, *clock, 0.3);
    qxtest::drainEvents();
    EXPECT_EQ(received(), before);

    // Dragging the aim one cell right and one up aims at column 5, row 4 from the top.
    game::TestDriver::drag(anywhere, anywhere + QPointF(31, 31));
    EXPECT_EQ(ShipsGameLayer::ownPlayer()->aimX(), 5);
    EXPECT_EQ(ShipsGameLayer::ownPlayer()->aimY(), 5);
    game::TestDriver::press(anywhere, *clock, 0.3);
    ASSERT_TRUE(serverHas(before + 1));
    EXPECT_EQ(sent(before), move("SHOOT", "54"));
}

TEST_F(ShipsTouchTest, TheTapThatClosesTheHelpFiresNothing)
{
    battle(true);
    const QPointF anywhere(200, 300);
    game::TestDriver::tap(anywhere); // the aim lies on the cell under the finger
    ASSERT_TRUE(layer->move());
    const int before = received();
    layer->showHelpScreen();
    ASSERT_EQ(layer->gameState(), ShipsGameLayer::Help);
    // A quick tap on the aimed cell closes the help, and only that.
    game::TestDriver::press(anywhere, *clock, 0.1);
    qxtest::drainEvents();
    EXPECT_FALSE(layer->helpScreen());
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Battle);
    EXPECT_EQ(received(), before);
    EXPECT_EQ(layer->getChildByTag(ShipsGameLayer::kBlinkTag), nullptr);
    // The next one fires.
    game::TestDriver::press(anywhere, *clock, 0.1);
    ASSERT_TRUE(serverHas(before + 1));
    EXPECT_EQ(sent(before), move("SHOOT", "45"));
}

TEST_F(ShipsTouchTest, MarkersOnEitherTurn)
{
    battle(false);
    EXPECT_TRUE(layer->viewMyMap());
    // The mini-map brings the opponent's sea, with the aim.
    game::TestDriver::tap(QPointF(50, 50));
    EXPECT_FALSE(layer->viewMyMap());
    ASSERT_NE(layer->aimSprite(), nullptr);
    const QPointF anywhere(200, 300);
    const int before = received();
    game::TestDriver::tap(anywhere);
    game::TestDriver::press(anywhere, *clock, 0.3);
    qxtest::drainEvents();
    EXPECT_EQ(received(), before); // not our turn, not marking
    EXPECT_FALSE(layer->move());

    layer->buttonChangeBoja(nullptr);
    game::TestDriver::tap(anywhere);
    EXPECT_TRUE(layer->move());
    game::TestDriver::press(anywhere, *clock, 0.3);
    ASSERT_TRUE(serverHas(before + 1));
    EXPECT_EQ(sent(before), move("MARK", "45"));
    ShipsGameLayer::oppPlayer()->replaceMyMapAndYWithValue(4, 5, QStringLiteral("3"));
    game::TestDriver::press(anywhere, *clock, 0.3);
    ASSERT_TRUE(serverHas(before + 2));
    EXPECT_EQ(sent(before + 1), move("UNMARK", "45"));
}

TEST_F(ShipsTouchTest, TheMiniMapSwitchesSeasWithoutMovingTheAim)
{
    battle(true);
    game::TestDriver::drag(QPointF(200, 300), QPointF(231, 300));
    const int aimX = ShipsGameLayer::ownPlayer()->aimX();
    EXPECT_EQ(aimX, 5);
    layer->repaintMap(false);
    game::TestDriver::tap(QPointF(50, 50));
    EXPECT_TRUE(layer->viewMyMap());
    EXPECT_EQ(ShipsGameLayer::ownPlayer()->aimX(), aimX);
    game::TestDriver::tap(QPointF(50, 50));
    EXPECT_FALSE(layer->viewMyMap());
    EXPECT_EQ(ShipsGameLayer::ownPlayer()->aimX(), aimX);
    // The corner square is taken and does nothing.
    game::TestDriver::tap(QPointF(300, 380));
    EXPECT_FALSE(layer->viewMyMap());
}

} // namespace
