// The battleships screen's drawing: the waiting screen, the battle field's geometry, a sea
// with its ships, marks, last move and aim, and picking a ship.
#include "tests/games/ships/ShipsScreenTestSupport.h"

#include "platform/game/ColorLayer.h"

namespace {

using ships_test::ShipsScreenTest;

// The height comes from a static function, so no screen has to be built. The expected values are
// the window's height less 80, as in 568 - 80 = 488 and 500 - 80 = 420, but 460 still gives 400
// and not 380.
TEST(ShipsScreenGeometry, PlayAreaHeightForTheWindow)
{
    const std::pair<qreal, int> cases[] = {{460, 400}, {480, 400}, {568, 488}, {500, 420}};
    for (const auto& [window, height] : cases)
        EXPECT_EQ(ShipsGameLayer::screenHeightForWindowHeight(window), height) << window;
}

TEST_F(ShipsScreenTest, WaitsWithTheIntroAndSpinnerThenLaysTheField)
{
    EXPECT_EQ(layer->screenHeight(), 400);
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Waiting);
    // The order of the children matters: the intro picture comes first, so the spinner added after
    // it is drawn over it.
    ASSERT_EQ(layer->children().size(), 2u);
    EXPECT_TRUE(shows(layer->children()[0].get(), "intro_ships.png"));
    const auto* spinner = layer->children()[1].get();
    EXPECT_TRUE(shows(spinner, "spinner_ships_1.png"));
    EXPECT_EQ(spinner->position(), QPointF(160, 200));
    EXPECT_EQ(spinner->numberOfRunningActions(), 1u);
    EXPECT_EQ(ShipsGameLayer::ownPlayer()->nick(), QStringLiteral("Ala"));
    EXPECT_EQ(ShipsGameLayer::oppPlayer()->nick(), QStringLiteral("Ola"));
    // Both fleets start with slot codes of ten times the ship's size, in the order of the slots:
    // four of size 1, three of size 2, two of size 3 and one of size 4. Other tests rely on this
    // when they pick a ship by its index.
    for (const auto* fleet : {&layer->shipMyObjects(), &layer->shipOppObjects()}) {
        std::vector<int> types;
        for (const auto& ship : *fleet)
            types.push_back(ship.shipType());
        EXPECT_EQ(types, (std::vector<int>{10, 10, 10, 10, 20, 20, 20, 30, 30, 40}));
    }

    buildBattle();
    EXPECT_EQ(layer->positionX(), 5);
    EXPECT_EQ(layer->positionY(), 382); // the setup's field lies two points lower
    // The repaint moves the field's origin to 384. The positions expected in the tests below are
    // counted from there, with rows going down.
    layer->repaintMap(true);
    EXPECT_EQ(layer->positionY(), 384);
}

TEST_F(ShipsScreenTest, TheAimOnlyOnTheOpponentsSea)
{
    buildBattle();
    const QSizeF cell = layer->cellSize();
    // No aim has been set in this test, and the repaint still has to put one on the sea.
    layer->repaintMap(false);
    EXPECT_FALSE(layer->viewMyMap());
    auto* aim = board()->getChildByTag(ShipsGameLayer::kAimTag);
    ASSERT_NE(aim, nullptr);
    EXPECT_TRUE(shows(aim, "aim.png"));
    // Column 4, row 5 from the top, centred on the cell.
    const QSizeF size = aim->contentSize();
    // Half the difference between the cell and the picture is added on both axes. This centres the
    // aim also when its picture is larger than a cell, as the offset then turns negative.
    EXPECT_EQ(aim->position(), QPointF(5 + 4 * cell.width() + (cell.width() - size.width()) * 0.5,
                                       384 - 5 * cell.height() + (cell.height() - size.height()) * 0.5));

    // Aimed at column 7, row 2 from the bottom (7 from the top).
    ShipsGameLayer::ownPlayer()->setAimX(7);
    // The aim's row is counted from the bottom, while drawing counts from the top: 9 - 2 = 7.
    ShipsGameLayer::ownPlayer()->setAimY(2);
    layer->setIsBojaOn(true);
    layer->repaintMap(false);
    // The aim is looked up again after the repaint, because the node found before need not have
    // outlived the redraw.
    aim = board()->getChildByTag(ShipsGameLayer::kAimTag);
    ASSERT_NE(aim, nullptr);
    EXPECT_TRUE(shows(aim, "aim_boja.png"));
    // The marker's aim lies 1 point further right and 3 lower than the centred position. The size
    // used here is still the one measured on aim.png.
    EXPECT_EQ(aim->position(), QPointF(5 + 7 * cell.width() + (cell.width() - size.width()) * 0.5 + 1,
                                       384 - 7 * cell.height() + (cell.height() - size.height()) * 0.5 - 3));

    layer->repaintMap(true);
    EXPECT_TRUE(layer->viewMyMap());
    EXPECT_TRUE(layer->lastViewMyMap());
    // Looking by tag and then by picture also catches an aim left on the board under another tag.
    EXPECT_EQ(board()->getChildByTag(ShipsGameLayer::kAimTag), nullptr);
    EXPECT_TRUE(spritesShowing(board(), "aim_boja.png").empty());
}

TEST_F(ShipsScreenTest, TheLastMoveOnlyOnTheOwnSeaAfterTheOpponentsShot)
{
    buildBattle();
    const auto own = ShipsGameLayer::ownPlayer();
    // The sign needs three things at once: the own sea in view, the opponent having moved last,
    // and a last move that exists. Each of the other rows breaks one or two of them.
    const struct {
        const char* what;
        int x;
        bool ownSea;
        bool ownMovedLast;
        bool shown;
    } cases[] = {
        {"opponent's shot, own sea", 3, true, false, true},
        {"own shot, own sea", 3, true, true, false},
        {"opponent's shot, opponent's sea", 3, false, false, false},
        {"no last move", -1, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both coordinates are -1 when there is no last move, so a column of -1 sets the row to -1
        // as well.
        layer->setLastMove(c.x, c.x == -1 ? -1 : 6);
        own->setMyLastMove(c.ownMovedLast);
        layer->repaintMap(c.ownSea);
        const auto signs = positions(spritesShowing(board(), "ostatniruch.png"));
        // With cells of 31 points, column 3 and row 6 give (113.5, 213.5), the cell's corner plus
        // 15.5 on both axes.
        if (c.shown)
            EXPECT_EQ(signs, std::vector<QPointF>{QPointF(5 + 31 * 3 + 15.5, 384 - 31 * 6 + 15.5)});
        else
            EXPECT_TRUE(signs.empty());
    }
}

TEST_F(ShipsScreenTest, ShipsByTypeDirectionAndSinking)
{
    buildBattle();
    const QSizeF cell = layer->cellSize();
    // The type has to be changed from the slot code to the real size before a ship is drawn; index
    // 7 is a slot of size 3 and index 4 one of size 2.
    auto& mine = layer->shipMyObjects();
    mine[7].setShipType(3); // vertical size 3 at column 2, row 4
    mine[7].setBeginX(2);
    mine[7].setBeginY(4);
    mine[7].setIsVertical(true);
    mine[4].setShipType(2); // horizontal size 2 at column 5, row 1, sunk
    mine[4].setBeginX(5);
    mine[4].setBeginY(1);
    mine[4].setIsSink(true);
    mine[9].setBeginX(0); // placed but still of its slot code: not drawn
    mine[9].setBeginY(9);
    layer->repaintMap(true);
    // A picture is placed by its lower left corner. The vertical ship fills rows 4 to 6, so its y
    // comes from the last row, 4 + 3 - 1 = 6. The horizontal one below uses its own row 1.
    EXPECT_EQ(positions(spritesShowing(board(), "bottom_area_ship_3p.png")),
              std::vector<QPointF>{QPointF(5 + 2 * cell.width(), 384 - 6 * cell.height())});
    EXPECT_EQ(positions(spritesShowing(board(), "ships_statek_2_zatopiony.png")),
              std::vector<QPointF>{QPointF(5 + 5 * cell.width(), 384 - 1 * cell.height())});
    EXPECT_TRUE(spritesShowing(board(), "bottom_area_ship_4.png").empty());

    // The opponent's ships show once revealed, not while only hit.
    auto& theirs = layer->shipOppObjects();
    theirs[0].setBeginX(1);
    theirs[0].setBeginY(1);
    ShipsGameLayer::oppPlayer()->replaceMyMapAndYWithValue(1, 1, QStringLiteral("4"));
    layer->repaintMap(false);
    // The ship has a position but still its slot code, so the hit mark must appear on the cell
    // without giving away the ship under it.
    EXPECT_TRUE(spritesShowing(board(), "bottom_area_ship_1.png").empty());
    EXPECT_TRUE(spritesShowing(board(), "ships_statek_1_zatopiony.png").empty());
    EXPECT_EQ(spritesShowing(board(), "field_hited.png").size(), 1u);
    // The size and the sunk flag are set together, and the next repaint draws the sunk picture.
    theirs[0].setShipType(1);
    theirs[0].setIsSink(true);
    layer->repaintMap(false);
    EXPECT_EQ(spritesShowing(board(), "ships_statek_1_zatopiony.png").size(), 1u);
}

TEST_F(ShipsScreenTest, CellValuesAndTheirMarks)
{
    buildBattle();
    const auto own = ShipsGameLayer::ownPlayer();
    // Each value gets its own column in row 0, so the x of a mark tells which value it came from:
    // 5 + 31 x column, for example 98 for "50" in column 3 and 129 for "-50" in column 4. Neither
    // "7" nor the null text may add a mark to the lists below.
    own->replaceMyMapAndYWithValue(0, 0, QStringLiteral("2"));
    own->replaceMyMapAndYWithValue(1, 0, QStringLiteral("3"));
    own->replaceMyMapAndYWithValue(2, 0, QStringLiteral("4"));
    own->replaceMyMapAndYWithValue(3, 0, QStringLiteral("50"));
    own->replaceMyMapAndYWithValue(4, 0, QStringLiteral("-50"));
    own->replaceMyMapAndYWithValue(5, 0, QStringLiteral("7"));
    own->replaceMyMapAndYWithValue(6, 0, QString());
    // The search starts at the layer because some marks lie outside the board. Direct children of
    // the layer are left out, as the marks sit one level deeper, inside a batch.
    const auto marksOf = [&](const char* image) {
        std::vector<std::pair<QPointF, int>> out;
        for (const auto* node : spritesShowing(layer.get(), QString::fromLatin1(image)))
            if (node->parent() != layer.get()) // not a ship stock picture
                out.emplace_back(node->position(), node->opacity());
        return out;
    };
    using Marks = std::vector<std::pair<QPointF, int>>;
    layer->repaintMap(true);
    EXPECT_EQ(marksOf("field_missed.png"), (Marks{{QPointF(5, 384), 70}}));
    EXPECT_EQ(marksOf("field_marked.png"), (Marks{{QPointF(36, 384), 255}}));
    EXPECT_EQ(marksOf("field_hited.png"), (Marks{{QPointF(67, 384), 255}}));
    // The "-50" in column 4 is in the sea but draws nothing during the battle.
    EXPECT_TRUE(marksOf("field_occ.png").empty());

    // During the setup the placing marks show too, the collision ones in the screen's batch.
    layer->removeAllChildrenWithCleanup(true);
    layer->setGameState(ShipsGameLayer::Setup);
    layer->initMainElements();
    layer->repaintMap(true);
    // The value "50" uses the same faint picture as a miss, so a second mark appears at x 98
    // during the setup.
    EXPECT_EQ(marksOf("field_missed.png"), (Marks{{QPointF(5, 384), 70}, {QPointF(98, 384), 70}}));
    const auto occupied = spritesShowing(layer.get(), "field_occ.png");
    ASSERT_EQ(occupied.size(), 1u);
    EXPECT_EQ(occupied[0]->position(), QPointF(129, 384));
    EXPECT_EQ(occupied[0]->opacity(), 90);
    // The batch hangs on the layer itself at order 20, above the order 6 that a picked ship gets,
    // so the collision marks stay visible over a dragged ship.
    EXPECT_EQ(occupied[0]->parent()->parent(), layer.get());
    EXPECT_EQ(occupied[0]->parent()->zOrder(), 20);
}

TEST_F(ShipsScreenTest, RenderedSeaLiesOnTheGrid)
{
    buildBattle();
    const auto opp = ShipsGameLayer::oppPlayer();
    // Hits fill two opposite corners and markers the other two. A sea mirrored left to right or
    // top to bottom would then show the wrong colour in the corners.
    opp->replaceMyMapAndYWithValue(0, 0, QStringLiteral("4"));
    opp->replaceMyMapAndYWithValue(9, 9, QStringLiteral("4"));
    opp->replaceMyMapAndYWithValue(9, 0, QStringLiteral("3"));
    opp->replaceMyMapAndYWithValue(0, 9, QStringLiteral("3"));
    ShipsGameLayer::ownPlayer()->setAimX(5); // the aim away from the corners
    ShipsGameLayer::ownPlayer()->setAimY(5);
    layer->repaintMap(false);
    const QImage image = game::TestDriver::renderRunningScene(1);
    const QColor hit = colourOf("field_hited.png");
    const QColor marker = colourOf("field_marked.png");
    // Each corner cell: 31 points from its outer edge, its colour 3 points inside it.
    using gametest::colorNear;
    using gametest::pixelAt;
    // The grid runs from 5 to 5 + 10 x 31 = 315 across and from 415 down to 415 - 310 = 105. The
    // top row's pictures start at 384 and reach up 31 points to 415.
    EXPECT_TRUE(colorNear(pixelAt(image, 5 + 3, 415 - 3), hit));
    EXPECT_TRUE(colorNear(pixelAt(image, 315 - 3, 105 + 3), hit));
    EXPECT_TRUE(colorNear(pixelAt(image, 315 - 3, 415 - 3), marker));
    EXPECT_TRUE(colorNear(pixelAt(image, 5 + 3, 105 + 3), marker));
    // Outside the grid the background shows.
    EXPECT_FALSE(colorNear(pixelAt(image, 2, 413), hit));
    // These points lie 3 points beyond an edge, below 105 here and above 415 in the next line, so
    // a grid shifted or stretched by a few points would be noticed.
    EXPECT_FALSE(colorNear(pixelAt(image, 313, 102), hit));
    EXPECT_FALSE(colorNear(pixelAt(image, 5 + 3, 418), hit));
}

TEST_F(ShipsScreenTest, PickingAShipToDrag)
{
    layer->removeAllChildrenWithCleanup(true);
    layer->setGameState(ShipsGameLayer::Setup);
    layer->initMainElements();
    const auto& ships = layer->movableSprites();
    ASSERT_EQ(ships.size(), 10u);
    // The size-2 pile at (65, 50): the first of the three is taken.
    layer->selectSpriteForTouch(QPointF(80, 60));
    EXPECT_EQ(layer->selSprite(), ships[4].get());
    EXPECT_EQ(layer->spritePos(), 4);
    EXPECT_EQ(ships[4]->zOrder(), 6);
    EXPECT_EQ(layer->movedSprites().size(), 1u);
    // A touch outside every ship keeps the selection.
    layer->selectSpriteForTouch(QPointF(300, 300));
    EXPECT_EQ(layer->selSprite(), ships[4].get());
    EXPECT_EQ(layer->spritePos(), 4);

    // While two ships collide only the one that may move can be picked.
    layer->setIsCollision(true);
    // The touch on the size 1 pile is refused and leaves ship 4 selected. The same kind of touch
    // on slot 9 works, because that is the ship allowed to move.
    layer->setSpriteCanBeMoved(ships[9]);
    layer->selectSpriteForTouch(QPointF(210, 25)); // the size-1 pile
    EXPECT_EQ(layer->selSprite(), ships[4].get());
    layer->selectSpriteForTouch(QPointF(70, 25)); // the size-4 ship
    EXPECT_EQ(layer->selSprite(), ships[9].get());
    // There is still one entry after the second successful pick, so the list does not grow with
    // each new selection.
    EXPECT_EQ(layer->movedSprites().size(), 1u);

    // In the battle every drag moves the aim.
    layer->setIsCollision(false);
    buildBattle();
    layer->repaintMap(false);
    // The point (1, 1) is outside the grid and still selects the aim, so a drag may start
    // anywhere. The repaint of the opponent's sea has to come first, as it creates the aim.
    layer->selectSpriteForTouch(QPointF(1, 1));
    EXPECT_EQ(layer->selSprite(), layer->aimSprite());
}

} // namespace
