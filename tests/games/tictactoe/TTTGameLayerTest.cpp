// The board view of five in a row against the loopback bot: finding the field under a finger
// at any zoom, scrolling and zooming within the limits, centring, the marks and the line.
#include "tests/games/tictactoe/TTTGameTestSupport.h"

namespace ttt_test {
namespace {

TEST_F(TTTGameTest, TheLoadingScreenStaysUntilTheBoardIsDrawnWithItsControls)
{
    GameManager::sharedGameManager()->runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext(
        QStringLiteral("15"), QString::number(kOpponent), QStringLiteral("Ala"), context);
    scene = std::dynamic_pointer_cast<TTTGameScene>(GameManager::sharedGameManager()->sceneToRun());
    ASSERT_TRUE(scene);
    layer = scene->layer();
    EXPECT_EQ(layer->gameState(), TTTGameLayer::Starting);
    const auto* text = dynamic_cast<game::Label*>(layer->getChildByTag(TTTGameLayer::kLoadingTextTag));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), QStringLiteral("Czekaj... Rysujemy kratki w zeszycie..."));
    EXPECT_EQ(text->fontName(), QStringLiteral("Courier"));
    EXPECT_TRUE(layer->getChildByTag(TTTGameLayer::kSpinnerTag));
    EXPECT_FALSE(scene->getChildByTag(TTTGameScene::kPanelTag));

    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::InPlay; }));
    EXPECT_FALSE(layer->getChildByTag(TTTGameLayer::kLoadingTextTag));
    EXPECT_FALSE(layer->getChildByTag(TTTGameLayer::kSpinnerTag));
    ASSERT_TRUE(layer->gameLayer());
    const auto* cells = game::TestDriver::nodeForTagPath(
        layer->gameLayer(), {TTTGameLayer::kCellsLayerTag, TTTGameLayer::kCellsTag});
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->children().size(), 37u * 47u);
    EXPECT_EQ(layer->cellAt(36, 46)->tag(), 1738);
    EXPECT_EQ(layer->cellAt(1, 0)->tag(), 47);
    EXPECT_TRUE(layer->gameLayer()->getChildByTag(TTTGameLayer::kFrameLayerTag));
    EXPECT_EQ(layer->gameLayer()->contentSize(), QSizeF(37 * 35, 47 * 35));
    // The own player plays X and moves first.
    EXPECT_TRUE(scene->myPlayer()->amIX());
    EXPECT_EQ(scene->myPlayer()->qx_id(), QString::number(kOwn));
    EXPECT_TRUE(scene->myPlayer()->isMyTurn());
    EXPECT_TRUE(gameHost->myTurn);
    const auto* turn = scene->getChildByTag(TTTGameScene::kTurnFieldTag);
    ASSERT_TRUE(turn);
    EXPECT_EQ(spriteImage(turn->children().front().get()), QStringLiteral("tictactoe_move_youx.png"));
    EXPECT_TRUE(scene->getChildByTag(TTTGameScene::kPanelTag));
    EXPECT_TRUE(scene->getChildByTag(TTTGameScene::kHelpButtonTag));

    // Drawn, the turn field stands at the lower left and the panel at the lower right.
    play(1.0);
    const QImage shot = game::TestDriver::renderRunningScene(1);
    const auto colourOf = [](const QString& image) {
        return QImage(TTTGameScene::imagePath(image)).pixelColor(4, 4);
    };
    EXPECT_EQ(shot.pixelColor(4, 480 - 5), colourOf(QStringLiteral("tictactoe_move_youx.png")));
    EXPECT_EQ(shot.pixelColor(320 - 160 + 4, 480 - 5), colourOf(QStringLiteral("tictactoe_panel.png")));

    scene->removeLayerForEndOFGame();
    scene->removeLayerForEndOFGame();
    EXPECT_FALSE(scene->getChildByTag(TTTGameScene::kTurnFieldTag));
    EXPECT_FALSE(scene->getChildByTag(TTTGameScene::kPanelTag));
    EXPECT_FALSE(scene->getChildByTag(TTTGameScene::kHelpButtonTag));
}

TEST_F(TTTGameTest, TheFieldUnderAFingerIsTheSameAtEveryZoom)
{
    ASSERT_TRUE(start());
    play(1.0);
    for (const qreal zoom : {1.0, 0.4, 0.3}) {
        SCOPED_TRACE(zoom);
        layer->setCameraZoom(zoom);
        bringFieldTo(10, 20, centre());
        const qreal inside = 35 * zoom / 2 - 0.5;
        for (const QPointF offset : {QPointF(0, 0), QPointF(-inside, -inside), QPointF(inside, inside)})
            EXPECT_EQ(layer->getDataToSendForPositionY(centre() + offset), QStringLiteral("10,20,X"));
        EXPECT_EQ(layer->getDataToSendForPositionY(centre() + QPointF(35 * zoom, 0)), QStringLiteral("11,20,X"));
        EXPECT_EQ(layer->getDataToSendForPositionY(centre() + QPointF(0, 35 * zoom)), QStringLiteral("10,19,X"));
    }

    // A tap on the frame marks nothing; a tap at zoom 0.4 marks the field under it and it blinks.
    layer->setCameraZoom(0.4);
    bringFieldTo(0, 10, centre());
    game::TestDriver::tap(centre() - QPointF(35 * 0.4, 0));
    const auto blinking = [&] {
        int count = 0;
        for (int x = 0; x < 37; ++x)
            for (int y = 0; y < 47; ++y)
                count += layer->cellAt(x, y)->getActionByTag(TTTGameLayer::kBlinkActionTag) != nullptr;
        return count;
    };
    EXPECT_EQ(blinking(), 0);
    bringFieldTo(10, 20, centre());
    game::TestDriver::tap(centre());
    EXPECT_EQ(layer->spriteToBlink(), layer->cellAt(10, 20));
    EXPECT_EQ(blinking(), 1);
    ASSERT_TRUE(markSent("10,20,X"));
    EXPECT_EQ(sentMarks(), QList<QByteArray>{"10,20,X"});
    // The bot answers next to the mark it blocks nothing of: the turn comes back and the blink stops.
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->board().objectAtRowAndColumn(10, 20) == "X"; }));
    ASSERT_TRUE(qxtest::runUntil([&] { return scene->myPlayer()->isMyTurn(); }));
    EXPECT_EQ(layer->spriteToBlink(), nullptr);
    EXPECT_EQ(layer->cellAt(10, 20)->opacity(), 255);
    EXPECT_EQ(blinking(), 0);
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(TTTGameTest, ScrollingAndZoomingStayWithinTheLimits)
{
    ASSERT_TRUE(start());
    play(1.0);
    // Centred on the top left corner at zoom 1.0, the board stops at (-22.5, -7.5).
    EXPECT_NEAR(layer->gameLayer()->position().x(), -22.5, 0.01);
    EXPECT_NEAR(layer->gameLayer()->position().y(), -7.5, 0.01);

    // A drag to the right stops with column 0 at 25 points.
    game::TestDriver::drag(QPointF(100, 250), QPointF(260, 250));
    EXPECT_NEAR(cellCorner(0, 0).x(), 25, 0.01);
    EXPECT_TRUE(sentMarks().isEmpty());

    // The panel's buttons: out three times, a fourth does nothing, in three times.
    const struct {
        std::size_t button; // magnifier, plus, minus
        qreal zoom;
    } steps[] = {{2, 0.8}, {2, 0.6}, {2, 0.4}, {2, 0.4}, {1, 0.6}, {1, 0.8}, {1, 1.0}, {1, 1.0}};
    for (const auto& step : steps) {
        tapMenuItem(scene.get(), TTTGameScene::kPanelTag, step.button);
        EXPECT_NEAR(layer->cameraZoom(), step.zoom, 1e-9);
        EXPECT_NEAR(layer->gameLayer()->scale(), step.zoom, 1e-9);
        // The limits hold at every zoom.
        EXPECT_LE(cellCorner(0, 0).x(), 25 * step.zoom + 0.01);
        EXPECT_GE(cellCorner(36, 46).x(), 320 - 45 * step.zoom - 0.01);
    }
    // A zoom step in the middle of the board keeps the field under the centre where it was.
    bringFieldTo(18, 23, centre());
    const QPointF before = cellCorner(18, 23);
    tapMenuItem(scene.get(), TTTGameScene::kPanelTag, 2);
    EXPECT_NEAR(cellCorner(18, 23).x(), before.x(), 0.01);
    EXPECT_NEAR(cellCorner(18, 23).y(), before.y(), 0.01);

    // Two fingers zoom, held between 0.3 and 1.0.
    game::TestDriver::pinch(centre(), 40, 300, 8);
    EXPECT_DOUBLE_EQ(layer->cameraZoom(), 1.0);
    for (int i = 0; i < 3; ++i)
        game::TestDriver::pinch(centre(), 300, 10, 12);
    EXPECT_DOUBLE_EQ(layer->cameraZoom(), 0.3);
    EXPECT_DOUBLE_EQ(layer->gameLayer()->scale(), 0.3);
    EXPECT_TRUE(sentMarks().isEmpty());
}

TEST_F(TTTGameTest, ALastMarkOutOfViewGetsAnArrowThatCentresOnIt)
{
    ASSERT_TRUE(start());
    play(1.0);
    game::TestDriver::tap(layer->screenPointOfField(2, 2));
    ASSERT_TRUE(markSent("2,2,X"));
    // The turn is still ours until the server echoes the mark: wait for the bot's answer.
    ASSERT_TRUE(qxtest::runUntil([&] {
        return layer->board().objectAtRowAndColumn(layer->lastMoveX(), layer->lastMoveY()) == "O"
               && scene->myPlayer()->isMyTurn();
    }));
    // Scroll away from the marks: the bot's mark is out of view.
    bringFieldTo(30, 40, centre());
    layer->checkIfMarkIsInView();
    const auto* arrow = layer->getChildByTag(TTTGameLayer::kArrowTag);
    ASSERT_TRUE(arrow);
    // The marks lie up and to the left: the arrow points that way, at the edge.
    const game::Menu* menu = findMenu(const_cast<game::Node*>(arrow));
    ASSERT_TRUE(menu);
    const auto* item = menu->children().front().get();
    EXPECT_DOUBLE_EQ(item->rotation(), -135);
    const QPointF at = menu->convertToWorldSpace(item->position());
    EXPECT_LT(at.x(), 160);
    EXPECT_GT(at.y(), 240);
    tapMenuItem(layer.get(), TTTGameLayer::kArrowTag);
    EXPECT_FALSE(layer->getChildByTag(TTTGameLayer::kArrowTag));
    play(1.0);
    const QPointF mark = cellCorner(layer->lastMoveX(), layer->lastMoveY());
    EXPECT_LE(std::abs(mark.x() - 160), 160);
    EXPECT_LE(std::abs(mark.y() - 240), 240);
    layer->checkIfMarkIsInView();
    EXPECT_FALSE(layer->getChildByTag(TTTGameLayer::kArrowTag));
}

TEST_F(TTTGameTest, AFullStateWithoutALastMoveCentresOnTheLastCode)
{
    ASSERT_TRUE(start());
    // Field (20, 30) is 30 × 37 + 20 = 1130 = 0x46A; an O in (1, 1) is 0x826.
    server.sendExtension(kOwn, QJsonDocument::fromJson(R"({"o":{"_cmd":"t","bs":{"data":"82600046A","O":"54321",
        "X":"12345","lm":{"data":null}},"p":"12345"}})").object());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->board().objectAtRowAndColumn(20, 30) == "X"; }));
    EXPECT_EQ(layer->board().objectAtRowAndColumn(1, 1), "O");
    EXPECT_EQ(layer->board().objectAtRowAndColumn(0, 0), "X");
    EXPECT_EQ(layer->lastMoveX(), 20);
    EXPECT_EQ(layer->lastMoveY(), 30);
    play(1.0);
    const QPointF mark = cellCorner(20, 30);
    EXPECT_NEAR(mark.x(), 160, 0.01);
    EXPECT_NEAR(mark.y(), 240, 0.01);
    // The marks of the state stand in their groups, one image each.
    const auto* crosses = game::TestDriver::nodeForTagPath(
        layer->gameLayer(), {TTTGameLayer::kMarksLayerTag, TTTGameLayer::kSetupXGroupTag});
    ASSERT_TRUE(crosses);
    EXPECT_EQ(crosses->children().size(), 2u);
    EXPECT_TRUE(crosses->getChildByTag(TTTGameLayer::fieldTag(20, 30)));

    // A last move given is the one centred on.
    server.sendExtension(kOwn, QJsonDocument::fromJson(R"({"o":{"_cmd":"t","bs":{"data":"82600046A","O":"54321",
        "X":"12345","lm":{"data":"1,1,O"}},"p":"12345"}})").object());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->lastMoveX() == 1; }));
    EXPECT_EQ(layer->lastMoveY(), 1);
}

TEST_F(TTTGameTest, TheWinningLineRunsFromItsFirstFieldTurnedByItsDirection)
{
    ASSERT_TRUE(start());
    // The own player plays X; an O line is the opponent's, drawn red.
    const struct {
        const char* line;
        const char* winner;
        const char* image;
        qreal turn;
        QPoint from;
        QPoint to;
    } cases[] = {
        {"800826", "54321", "tictactoe_line_red1.png", 135, {0, 0}, {4, 4}},
        {"826800", "54321", "tictactoe_line_red1.png", 135, {0, 0}, {4, 4}},
        {"000001", "12345", "tictactoe_line_blue1.png", 270, {0, 0}, {4, 0}},
        {"0250000", "12345", "tictactoe_line_blue1.png", 0, {0, 0}, {0, 4}},
        {"0290050", "12345", "tictactoe_line_blue1.png", 45, {5, 0}, {1, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        layer->drawMarkLineWithDataWinner(QString::fromLatin1(c.line), QString::fromLatin1(c.winner));
        game::Node* marks = layer->gameLayer()->getChildByTag(TTTGameLayer::kMarksLayerTag);
        auto* line = dynamic_cast<game::Sprite*>(marks->getChildByTag(TTTGameLayer::kLineTag));
        ASSERT_TRUE(line);
        EXPECT_EQ(spriteImage(line), QString::fromLatin1(c.image));
        EXPECT_DOUBLE_EQ(line->rotation(), c.turn);
        // Once drawn, its middle lies on the middle of the five fields.
        play(1.5);
        const QSizeF size = line->contentSize();
        const QPointF middle = line->convertToWorldSpace(QPointF(size.width() / 2, size.height() / 2));
        const QPointF expected = (layer->screenPointOfField(c.from.x(), c.from.y())
                                  + layer->screenPointOfField(c.to.x(), c.to.y())) / 2;
        EXPECT_NEAR(middle.x(), expected.x(), 0.01);
        EXPECT_NEAR(middle.y(), expected.y(), 0.01);
        EXPECT_GT(size.height(), 4 * 35);
        marks->removeChildByTagCleanup(TTTGameLayer::kLineTag);
    }
    // Fewer than two fields draw nothing.
    layer->drawMarkLineWithDataWinner(QStringLiteral("800"), QStringLiteral("54321"));
    EXPECT_FALSE(game::TestDriver::nodeForTagPath(layer->gameLayer(), {TTTGameLayer::kMarksLayerTag, TTTGameLayer::kLineTag}));
}

} // namespace
} // namespace ttt_test
