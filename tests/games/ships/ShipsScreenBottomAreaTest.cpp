// The bottom areas of the battleships screen: the setup stock with its counts and start
// panel, the battle's mini-map, turn panel and buttons.
#include "tests/games/ships/ShipsScreenTestSupport.h"

#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/ui/StringDrawing.h"

namespace {

using ships_test::ShipsScreenTest;

// Adds helpers that read the result from the drawn nodes, so the tests check what is on the screen
// and not just the model behind it.
class ShipsBottomAreaTest : public ShipsScreenTest {
protected:
    // The old children go first, because inPile() counts the layer's direct children and leftovers
    // of an earlier screen could be counted too. The state is set before the elements are built.
    void buildSetup()
    {
        layer->removeAllChildrenWithCleanup(true);
        layer->setGameState(ShipsGameLayer::Setup);
        layer->initMainElements();
    }
    // What a drop does: the screen cleared, the field and its bottom area drawn again.
    void redrawSetup()
    {
        // Unlike buildSetup(), this does not set the game state. A change to ReadyToStart seen
        // afterwards therefore comes from the redraw itself.
        layer->removeAllChildrenWithCleanup(true);
        layer->initBattleField();
        layer->updateBottomAreaIntro();
    }
    // Tells a missing label, "none", from a label that is there with an empty text. The first
    // belongs to the start panel's view, the second to a stock class that has run out.
    QStringList labels() const
    {
        QStringList out;
        for (int size = 1; size <= 4; ++size)
            out << (layer->countLabel(size) ? layer->countLabel(size)->string() : QStringLiteral("none"));
        return out;
    }
    // The stock pictures of a size lying in their pile.
    int inPile(const QString& image, QPointF at) const
    {
        // Pictures of one pile lie on exactly the same point, so the number of matches is the
        // height of the pile. A ship dragged elsewhere drops out of the count.
        int count = 0;
        for (const auto& child : layer->children())
            if (shows(child.get(), image) && child->position() == at)
                ++count;
        return count;
    }
    game::Node* miniMap() const { return layer->getChildByTag(ShipsGameLayer::kMiniMapTag); }
    std::vector<std::pair<QPointF, int>> miniCells(const char* image) const
    {
        // Keeps the opacity beside the position, because the same picture is used both faint and
        // solid on the mini-map.
        std::vector<std::pair<QPointF, int>> out;
        for (const auto* node : spritesShowing(miniMap(), QString::fromLatin1(image)))
            out.emplace_back(node->position(), node->opacity());
        return out;
    }
    // Cells are 10 points wide and row 0 is at the top, so y falls as the row grows. Cell (0, 0)
    // is at (5.5, 96.5) and cell (1, 9) at (15.5, 6.5).
    static QPointF miniCell(int c, int r) { return QPointF(10 * c + 5.5, 106 + 0.5 - 10 * (r + 1)); }
};

TEST_F(ShipsBottomAreaTest, StockCountsPilesAndTheStartPanel)
{
    buildSetup();
    EXPECT_EQ(labels(), QStringList({"4", "3", "2", "1"}));
    EXPECT_EQ(layer->countLabel(1)->position(), QPointF(205 - 15, 22));
    EXPECT_EQ(layer->countLabel(1)->fontSize(), 24);
    // The piles must be as high as the labels say: 4 + 3 + 2 + 1 make the ten movable ships.
    EXPECT_EQ(inPile("bottom_area_ship_1.png", QPointF(200, 17)), 4);
    EXPECT_EQ(inPile("bottom_area_ship_2.png", QPointF(65, 50)), 3);
    EXPECT_EQ(inPile("bottom_area_ship_3.png", QPointF(150, 50)), 2);
    EXPECT_EQ(inPile("bottom_area_ship_4.png", QPointF(62, 17)), 1);
    // The tag equals the index in movableSprites(), which is also the slot number used with the
    // pool below.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(layer->movableSprites()[std::size_t(i)]->tag(), i);

    // The size-4 ship went to the sea: its class shows an empty label and no picture.
    layer->shipsBoard().reduceShipCount(9);
    layer->movableSprites()[9]->setPosition(QPointF(5, 200));
    redrawSetup();
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Setup);
    EXPECT_EQ(labels(), QStringList({"4", "3", "2", ""}));
    EXPECT_EQ(inPile("bottom_area_ship_4.png", QPointF(62, 17)), 0);
    EXPECT_EQ(inPile("bottom_area_ship_4.png", QPointF(5, 200)), 1); // the dragged ship shows where it is
    EXPECT_EQ(layer->startGamePanel(), nullptr);

    // All placed but two overlap: the stock stays without the start panel.
    for (int slot = 0; slot < 10; ++slot)
        layer->shipsBoard().reduceShipCount(slot);
    layer->setIsCollision(true);
    redrawSetup();
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Setup);
    EXPECT_EQ(layer->startGamePanel(), nullptr);
    EXPECT_EQ(labels(), QStringList({"", "", "", ""}));

    // The pool is the same as before and just the collision flag changes, so the flag alone held
    // the start panel back. The count labels are now gone altogether, not merely empty.
    layer->setIsCollision(false);
    redrawSetup();
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::ReadyToStart);
    ASSERT_NE(layer->startGamePanel(), nullptr);
    EXPECT_EQ(layer->startGamePanel()->position(), QPointF(35, 15));
    EXPECT_EQ(labels(), QStringList({"none", "none", "none", "none"}));
    // The redraw removed the ships from the layer, so this checks that they are attached again
    // beside the start panel.
    EXPECT_EQ(layer->movableSprites()[0]->parent(), layer.get());
}

TEST_F(ShipsBottomAreaTest, TheMiniMapSwapsItsSea)
{
    // Before the first swap the mini-map is empty.
    layer->removeAllChildrenWithCleanup(true);
    layer->setGameState(ShipsGameLayer::Battle);
    // A hit is put into the own sea before drawing. The mini-map staying empty then means that no
    // sea was chosen yet, not that there was nothing to show.
    ShipsGameLayer::ownPlayer()->replaceMyMapAndYWithValue(0, 0, QStringLiteral("4"));
    layer->initBattleField();
    layer->initBottomAreaInGameOnlyBojaShouldChangeMapView(false, false, false);
    EXPECT_EQ(ShipsGameLayer::miniMapPlayer(), nullptr);
    EXPECT_TRUE(miniCells("minimap_hit.png").empty());
    EXPECT_EQ(layer->getChildByTag(ShipsGameLayer::kMenuTag), nullptr);

    // Building the battle brings the first swap, which picks the own sea, and the hit set above
    // appears in the top left cell.
    buildBattle();
    EXPECT_EQ(ShipsGameLayer::miniMapPlayer(), ShipsGameLayer::ownPlayer());
    EXPECT_TRUE(layer->myShipsMap());
    EXPECT_EQ(miniCells("minimap_hit.png"), (std::vector<std::pair<QPointF, int>>{{miniCell(0, 0), 255}}));
    // True swaps the sea and false redraws the one already shown. The calls lead from the own sea
    // to the opponent's, stay there once, and then return to the own one.
    layer->initBottomArea(true);
    EXPECT_EQ(ShipsGameLayer::miniMapPlayer(), ShipsGameLayer::oppPlayer());
    EXPECT_FALSE(layer->myShipsMap());
    EXPECT_TRUE(miniCells("minimap_hit.png").empty());
    layer->initBottomArea(false);
    EXPECT_EQ(ShipsGameLayer::miniMapPlayer(), ShipsGameLayer::oppPlayer());
    layer->initBottomArea(true);
    EXPECT_EQ(ShipsGameLayer::miniMapPlayer(), ShipsGameLayer::ownPlayer());
}

TEST_F(ShipsBottomAreaTest, MiniMapCellsShipsAndSinks)
{
    const auto own = ShipsGameLayer::ownPlayer();
    own->replaceMyMapAndYWithValue(4, 4, QStringLiteral("2")); // the opponent's miss
    own->replaceMyMapAndYWithValue(5, 5, QStringLiteral("3")); // a marker: nothing
    auto& mine = layer->shipMyObjects();
    mine[4].setShipType(2);
    // Slot 4 gets its placed size 2 in place of its slot code. Vertical from column 1, row 8, it
    // fills rows 8 and 9, the last two of the sea.
    mine[4].setBeginX(1);
    mine[4].setBeginY(8);
    mine[4].setIsVertical(true);
    mine[4].setIsSink(true);
    mine[0].setShipType(1);
    mine[0].setBeginX(9);
    mine[0].setBeginY(0);
    buildBattle();
    using Cells = std::vector<std::pair<QPointF, int>>;
    // The picture names mislead here: minimap_miss.png draws the cells of ships, while
    // minimap_sink.png draws both misses and sunk cells. The ships come in slot order, so slot 0
    // at (9, 0) stands before the two cells of slot 4. The sunk ship is in both lists, and the
    // marker at (5, 5) in neither.
    EXPECT_EQ(miniCells("minimap_miss.png"), (Cells{{miniCell(9, 0), 255}, {miniCell(1, 8), 255}, {miniCell(1, 9), 255}}));
    // The sink batch draws above the ship cells: the miss at 60, then the sunk ship's cells.
    EXPECT_EQ(miniCells("minimap_sink.png"), (Cells{{miniCell(4, 4), 60}, {miniCell(1, 8), 255}, {miniCell(1, 9), 255}}));
    auto* map = miniMap();
    ASSERT_NE(map, nullptr);
    const auto& batches = map->children();
    ASSERT_EQ(batches.size(), 4u); // the water, then the three batches in order
    EXPECT_TRUE(shows(batches[0].get(), "minimap_panel_water.png"));
}

TEST_F(ShipsBottomAreaTest, LastMoveSignOnTheSideWhereItLanded)
{
    const auto own = ShipsGameLayer::ownPlayer();
    // The sign belongs to the sea that was shot at. It shows when the player who moved last is not
    // the one whose sea is on the map, so the two flags must differ.
    const struct {
        const char* what;
        bool ownMovedLast;
        bool miniMapShowsOwn;
        bool shown;
    } cases[] = {
        {"own shot, opponent's sea on the map", true, false, true},
        {"own shot, own sea on the map", true, true, false},
        {"opponent's shot, own sea on the map", false, true, true},
        {"opponent's shot, opponent's sea on the map", false, false, false},
    };
    buildBattle();
    layer->setLastMove(2, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        own->setMyLastMove(c.ownMovedLast);
        layer->setMyShipsMap(!c.miniMapShowsOwn); // the swap turns it round
        layer->initBottomArea(true);
        const auto signs = positions(spritesShowing(miniMap(), "ostatniruch_minimapa.png"));
        // For the last move at column 2, row 3 this is the point (30.5, 71.5), which is 5 points
        // right of and 5 above miniCell(2, 3) at (25.5, 66.5).
        if (c.shown)
            EXPECT_EQ(signs, std::vector<QPointF>{QPointF(20 + 5.5 + 5, 106 + 0.5 + 5 - 40)});
        else
            EXPECT_TRUE(signs.empty());
    }
}

TEST_F(ShipsBottomAreaTest, TurnPanelNamesCountsAndButtons)
{
    // The name is chosen too long for its 90 points, so that the label has to shorten it. The
    // count beside it becomes 20 - 3 = 17.
    ShipsGameLayer::oppPlayer()->setNick(QStringLiteral("Bardzo długie imię przeciwnika z nazwiskiem"));
    ShipsGameLayer::oppPlayer()->changeShips(-3);
    ShipsGameLayer::ownPlayer()->setIsMyTurn(true);
    buildBattle();
    auto* panel = layer->getChildByTag(ShipsGameLayer::kPanelTag);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(spritesShowing(panel, "my_turn_panel.png").size(), 1u);
    // The first argument picks the own player or the opponent, the second the count or the name.
    EXPECT_EQ(layer->userLabel(true, false)->string(), QStringLiteral("Ala"));
    EXPECT_EQ(layer->userLabel(true, true)->string(), QStringLiteral("20"));
    EXPECT_EQ(layer->userLabel(false, true)->string(), QStringLiteral("17"));
    const auto* nick = layer->userLabel(false, false);
    // The check for one line comes before front() is used. The width is measured with the label's
    // own font, because the limit holds for the drawn text including its ellipsis.
    ASSERT_EQ(nick->lines().size(), 1);
    EXPECT_TRUE(nick->lines().front().endsWith(QChar(0x2026)));
    EXPECT_LE(ui::sizeWithFont(nick->lines().front(), nick->font()).width(), 90);

    // The marker switch: the button and the aim change at once.
    layer->repaintMap(false);
    auto* menu = layer->getChildByTag(ShipsGameLayer::kMenuTag);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->children().size(), 2u);
    auto* boja = dynamic_cast<game::MenuItemImage*>(menu->children()[0].get());
    ASSERT_NE(boja, nullptr);
    EXPECT_TRUE(shows(boja->normalImage(), "boja_off.png"));
    // Activating the switch replaces its menu item: there are still two children, and the new
    // button stands at the end of the list. It is therefore fetched again from back(), and the old
    // pointer must not be used after this call.
    boja->activate();
    EXPECT_TRUE(layer->isBojaOn());
    EXPECT_TRUE(shows(board()->getChildByTag(ShipsGameLayer::kAimTag), "aim_boja.png"));
    ASSERT_EQ(menu->children().size(), 2u);
    auto* on = dynamic_cast<game::MenuItemImage*>(menu->children().back().get());
    EXPECT_TRUE(shows(on->normalImage(), "boja_on.png"));
    on->activate();
    EXPECT_FALSE(layer->isBojaOn());
    EXPECT_TRUE(shows(board()->getChildByTag(ShipsGameLayer::kAimTag), "aim.png"));

    // The help button opens and closes the overlay.
    game::MenuItemImage* help = nullptr;
    for (const auto& item : menu->children())
        if (auto* button = dynamic_cast<game::MenuItemImage*>(item.get()); button && shows(button->normalImage(), "help.png"))
            help = button;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->position(), QPointF(320 - 40 - 5, 0));
    // The same button opens and closes the help, and the second press has to bring back the Battle
    // state and not just hide the overlay.
    help->activate();
    EXPECT_TRUE(layer->helpScreen());
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Help);
    help->activate();
    EXPECT_FALSE(layer->helpScreen());
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Battle);
}

} // namespace
