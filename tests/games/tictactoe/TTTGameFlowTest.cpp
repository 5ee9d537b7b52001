// The game flow of five in a row against the loopback bot: the turns, the result and its
// pop-up, the draw dialogs, surrender, the help screen, a refused mark and the ways out.
#include "tests/games/tictactoe/TTTGameTestSupport.h"

namespace ttt_test {
namespace {

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST_F(TTTGameTest, FiveInARowWinsWithTheLineAndTheResultPopUpFollowsAfterItsPause)
{
    ASSERT_TRUE(start());
    play(1.0);
    // The bot answers each mark next to its own first one, far from the player's row.
    rules->scriptBotMarks({{30, 40}, {31, 40}, {32, 40}, {33, 40}});
    for (int x = 3; x <= 6; ++x) {
        bringFieldTo(x, 10, centre());
        game::TestDriver::tap(centre());
        ASSERT_TRUE(markSent(QStringLiteral("%1,10,X").arg(x).toUtf8()));
        // The turn is still ours until the server echoes the mark: wait for the bot's answer.
        ASSERT_TRUE(qxtest::runUntil([&] {
            return layer->board().objectAtRowAndColumn(27 + x, 40) == "O" && scene->myPlayer()->isMyTurn();
        }));
    }
    EXPECT_EQ(layer->board().objectAtRowAndColumn(33, 40), "O");
    bringFieldTo(7, 10, centre());
    game::TestDriver::tap(centre());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::Result; }));
    // The result flag is set at once, the link closed, and the last mark drawn with the line.
    EXPECT_TRUE(GameManager::sharedGameManager()->getResult());
    EXPECT_TRUE(layer->network()->mineDisconnect());
    EXPECT_TRUE(scene->myPlayer()->isWinner());
    EXPECT_EQ(layer->board().objectAtRowAndColumn(7, 10), "X");
    game::Node* marks = layer->gameLayer()->getChildByTag(TTTGameLayer::kMarksLayerTag);
    EXPECT_EQ(spriteImage(marks->getChildByTag(TTTGameLayer::kLineTag)), QStringLiteral("tictactoe_line_blue1.png"));
    EXPECT_TRUE(marks->getChildByTag(TTTGameLayer::fieldTag(7, 10)));
    EXPECT_FALSE(layer->getChildByTag(TTTGameLayer::kPopUpTag));
    play(1.3);
    EXPECT_FALSE(layer->getChildByTag(TTTGameLayer::kPopUpTag));
    play(0.3);
    EXPECT_EQ(popUpText(), QStringLiteral("Sukces! 5 kropek to nie jedna :)"));
    EXPECT_FALSE(scene->getChildByTag(TTTGameScene::kPanelTag));
    // Touches on the board no longer mark anything.
    play(2.0);
    game::TestDriver::tap(QPointF(100, 300));
    // "Zamknij" goes back to the chat.
    tapMenuItem(layer.get(), TTTGameLayer::kPopUpButtonsTag, 2);
    EXPECT_EQ(gameHost->calls, QStringList{"back"});
    EXPECT_EQ(sentMarks().size(), 5);
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(TTTGameTest, TheBotCompletesItsFourAndTheLossIsShown)
{
    rules->setXPlayer(kOpponent);
    rules->scriptBotMarks({{20, 20}, {21, 20}, {22, 20}, {23, 20}});
    ASSERT_TRUE(start());
    // The bot plays X and opens; the own player plays O.
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->board().objectAtRowAndColumn(20, 20) == "X"; }));
    EXPECT_FALSE(scene->myPlayer()->amIX());
    EXPECT_EQ(scene->myPlayer()->sign(), "O");
    for (int y = 0; y < 4; ++y) {
        ASSERT_TRUE(qxtest::runUntil([&] {
            return layer->board().objectAtRowAndColumn(20 + y, 20) == "X" && scene->myPlayer()->isMyTurn();
        }));
        play(1.0);
        bringFieldTo(2, 2 + 2 * y, centre());
        game::TestDriver::tap(centre());
        ASSERT_TRUE(markSent(QStringLiteral("2,%1,O").arg(2 + 2 * y).toUtf8()));
    }
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::Result; }));
    EXPECT_EQ(layer->board().objectAtRowAndColumn(19, 20), "X");
    EXPECT_TRUE(scene->oppPlayer()->isWinner());
    play(1.6);
    EXPECT_EQ(popUpText(), QStringLiteral("Przegrana. Tym razem przeciwnik był sprytniejszy."));
    // "Pokaż inne gry" leaves to the list of games.
    play(2.0);
    tapMenuItem(layer.get(), TTTGameLayer::kPopUpButtonsTag, 1);
    EXPECT_EQ(gameHost->calls, QStringList{"list"});
}

TEST_F(TTTGameTest, AResultPopUpFollowsItsCauseAndWinner)
{
    const struct {
        const char* result;
        qint32 state;
        const char* text; // "" for no pop-up
    } cases[] = {
        {R"({"o":{"_cmd":"rs","line":"","winner":"54321","cause":"SURRENDER"}})", TTTGameLayer::Result, "Poddałeś się!"},
        {R"({"o":{"_cmd":"rs","line":"","winner":"12345","cause":"SURRENDER"}})", TTTGameLayer::Result,
         "Twój przeciwnik się poddał!"},
        {R"({"o":{"_cmd":"rs","line":"","winner":"draw","cause":"DRAW"}})", TTTGameLayer::DrawDialog,
         "Remis. Może dogrywka?"},
        {R"({"o":{"_cmd":"rs","line":"","winner":"12345","cause":"DRAW"}})", TTTGameLayer::DrawDialog, ""},
        {R"({"o":{"_cmd":"rs","line":"","winner":"12345","cause":"TIMEOUT"}})", TTTGameLayer::Result, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        ASSERT_TRUE(start());
        server.sendExtension(kOwn, json(c.result));
        ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::Result; }));
        play(1.6);
        EXPECT_EQ(layer->gameState(), c.state);
        EXPECT_EQ(popUpText(), QString::fromUtf8(c.text));
        GameManager::sharedGameManager()->quitGame();
    }
}

TEST_F(TTTGameTest, SurrenderFromTheHostIsLost)
{
    ASSERT_TRUE(start());
    GameManager::sharedGameManager()->gameMakeSurrender();
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::Result; }));
    EXPECT_TRUE(rules->isOver(room().id()));
    play(1.6);
    EXPECT_EQ(popUpText(), QStringLiteral("Poddałeś się!"));
}

TEST_F(TTTGameTest, ADrawOfferedByTheBotIsRefusedAndTheGameGoesOn)
{
    ASSERT_TRUE(start());
    rules->offerDraw(room());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::DrawDialog; }));
    EXPECT_EQ(popUpText(), QStringLiteral("Zaproponowano remis. Zgodzisz się?"));
    EXPECT_FALSE(scene->getChildByTag(TTTGameScene::kPanelTag));
    // A tap on the board in the dialog marks nothing.
    game::TestDriver::tap(layer->screenPointOfField(2, 2));
    play(2.0);
    tapMenuItem(layer.get(), TTTGameLayer::kPopUpButtonsTag, 1);
    EXPECT_EQ(layer->gameState(), TTTGameLayer::InPlay);
    // The pop-up stays until the answer comes back.
    EXPECT_TRUE(layer->getChildByTag(TTTGameLayer::kPopUpTag));
    ASSERT_TRUE(qxtest::runUntil([&] { return !layer->getChildByTag(TTTGameLayer::kPopUpTag); }));
    EXPECT_FALSE(layer->getChildByTag(TTTGameLayer::kPopUpButtonsTag));
    EXPECT_TRUE(scene->getChildByTag(TTTGameScene::kPanelTag));
    EXPECT_TRUE(scene->getChildByTag(TTTGameScene::kTurnFieldTag));
    EXPECT_TRUE(sentMarks().isEmpty());
    EXPECT_FALSE(rules->isOver(room().id()));
    game::TestDriver::tap(layer->screenPointOfField(2, 2));
    ASSERT_TRUE(markSent("2,2,X"));
}

TEST_F(TTTGameTest, ADrawAcceptedKeepsItsPopUpUntilTheAnswerThenTheDrawResult)
{
    ASSERT_TRUE(start());
    rules->offerDraw(room());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::DrawDialog; }));
    play(2.0);
    tapMenuItem(layer.get(), TTTGameLayer::kPopUpButtonsTag, 0);
    EXPECT_TRUE(layer->getChildByTag(TTTGameLayer::kPopUpTag));
    EXPECT_EQ(layer->gameState(), TTTGameLayer::DrawDialog);
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::Result; }));
    EXPECT_TRUE(lastFromOwn().contains("\"resp\":\"YES\""));
    play(1.6);
    EXPECT_EQ(popUpText(), QStringLiteral("Remis. Może dogrywka?"));
}

TEST_F(TTTGameTest, TheOwnDrawOfferWaitsForTheBotsAnswer)
{
    const struct {
        const char* answer;
        qint32 state;
        const char* text;
    } cases[] = {{"NO", TTTGameLayer::InPlay, ""}, {"YES", TTTGameLayer::DrawDialog, "Remis. Może dogrywka?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        rules->scriptDrawAnswers({QString::fromLatin1(c.answer)});
        ASSERT_TRUE(start());
        const int replies = gameHost->busyOff;
        GameManager::sharedGameManager()->gameMakeDraw();
        // The offer is received, its own pop-up shown and closed by the answer.
        ASSERT_TRUE(qxtest::runUntil([&] { return gameHost->busyOff >= replies + 3; }));
        EXPECT_FALSE(layer->getChildByTag(TTTGameLayer::kPopUpButtonsTag));
        if (c.state == TTTGameLayer::DrawDialog) {
            ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::Result; }));
        }
        play(1.6);
        EXPECT_EQ(layer->gameState(), c.state);
        EXPECT_EQ(popUpText(), QString::fromUtf8(c.text));
        GameManager::sharedGameManager()->quitGame();
    }
}

TEST_F(TTTGameTest, CancellingTheOwnOfferTellsTheServerAndTheGameGoesOn)
{
    rules->scriptDrawAnswers({QString()});
    ASSERT_TRUE(start());
    // A bot that does not answer: the own offer waits.
    layer->showDialogPopUp({QStringLiteral("CANCEL")});
    EXPECT_EQ(popUpText(), QStringLiteral("Proponujesz remis. Czekamy na odpowiedź przeciwnika..."));
    play(2.0);
    tapMenuItem(layer.get(), TTTGameLayer::kPopUpButtonsTag, 0);
    EXPECT_EQ(layer->gameState(), TTTGameLayer::InPlay);
    ASSERT_TRUE(qxtest::runUntil([&] { return !layer->getChildByTag(TTTGameLayer::kPopUpTag); }));
    EXPECT_TRUE(lastFromOwn().contains("\"resp\":\"CANCEL\""));
    // A dialog with neither one nor two buttons locks the board without a pop-up.
    layer->showDialogPopUp({});
    EXPECT_EQ(layer->gameState(), TTTGameLayer::DrawDialog);
    EXPECT_FALSE(layer->getChildByTag(TTTGameLayer::kPopUpTag));
}

TEST_F(TTTGameTest, ClosingTheHelpScreenByATouchMarksNothing)
{
    ASSERT_TRUE(start());
    play(1.0);
    tapMenuItem(scene.get(), TTTGameScene::kHelpButtonTag);
    EXPECT_TRUE(layer->isHelpScreenOpen());
    EXPECT_TRUE(layer->getChildByTag(TTTGameLayer::kHelpScreenTag));
    EXPECT_FALSE(scene->getChildByTag(TTTGameScene::kPanelTag));
    const QPointF field = layer->screenPointOfField(3, 3);
    game::TestDriver::tap(field);
    EXPECT_FALSE(layer->isHelpScreenOpen());
    EXPECT_FALSE(layer->getChildByTag(TTTGameLayer::kHelpScreenTag));
    EXPECT_TRUE(scene->getChildByTag(TTTGameScene::kPanelTag));
    EXPECT_EQ(layer->spriteToBlink(), nullptr);
    game::TestDriver::tap(layer->screenPointOfField(4, 4));
    ASSERT_TRUE(markSent("4,4,X"));
    EXPECT_EQ(sentMarks(), QList<QByteArray>{"4,4,X"});
}

// A game that starts on an empty board has no last mark: no field of the paper fades to the wood
// beneath as a mark would blink.
TEST_F(TTTGameTest, AnEmptyBoardAtTheStartBlinksNoField)
{
    ASSERT_TRUE(start());
    ASSERT_EQ(layer->board().objectAtRowAndColumn(0, 0), "0");
    for (int step = 0; step < 30; ++step) {
        play(0.1);
        ASSERT_EQ(layer->cellAt(0, 0)->opacity(), 255) << "at " << (step + 1) * 0.1 << " s";
    }
}

TEST_F(TTTGameTest, ARefusedMarkStopsBlinkingAndSaysSoWhileTheTurnStays)
{
    ASSERT_TRUE(start());
    play(1.0);
    const QPointF field = layer->screenPointOfField(3, 3);
    game::TestDriver::tap(field);
    ASSERT_TRUE(markSent("3,3,X"));
    ASSERT_TRUE(qxtest::runUntil([&] {
        return layer->board().objectAtRowAndColumn(layer->lastMoveX(), layer->lastMoveY()) == "O"
               && scene->myPlayer()->isMyTurn();
    }));
    // The bot's mark: the field is taken, the server refuses a mark there.
    const int x = layer->lastMoveX();
    const int y = layer->lastMoveY();
    bringFieldTo(x, y, centre());
    game::TestDriver::tap(centre());
    EXPECT_EQ(layer->spriteToBlink(), layer->cellAt(x, y));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->getChildByTag(TTTGameLayer::kErrorTextTag); }));
    const auto* text = dynamic_cast<game::Label*>(layer->getChildByTag(TTTGameLayer::kErrorTextTag));
    EXPECT_EQ(text->string(), QStringLiteral("Ten ruch jest niedozwolony."));
    EXPECT_EQ(layer->spriteToBlink(), nullptr);
    EXPECT_TRUE(scene->myPlayer()->isMyTurn());
    EXPECT_EQ(layer->gameState(), TTTGameLayer::InPlay);
    play(2.5);
    EXPECT_EQ(layer->cellAt(x, y)->opacity(), 255);
    EXPECT_EQ(spriteImage(layer->getChildByTag(TTTGameLayer::kErrorWindowTag)), QStringLiteral("baloons_window.png"));
    tapMenuItem(layer.get(), TTTGameLayer::kErrorButtonTag);
    for (int tag = TTTGameLayer::kErrorLayerTag; tag <= TTTGameLayer::kErrorButtonTag; ++tag)
        EXPECT_FALSE(layer->getChildByTag(tag)) << tag;
}

TEST_F(TTTGameTest, AFullStateNamingNeitherPlayerKeepsTheSignsAndALostLinkLeaves)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(scene->myPlayer()->amIX());
    server.sendExtension(kOwn, json(R"({"o":{"_cmd":"t","bs":{"data":"","O":"1","X":"2","lm":{"data":null}},"p":"1"}})"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !scene->myPlayer()->isMyTurn(); }));
    EXPECT_TRUE(scene->myPlayer()->amIX());
    EXPECT_EQ(scene->myPlayer()->sign(), "X");
    EXPECT_FALSE(scene->oppPlayer()->amIX());
    // Not the own turn: a tap marks nothing.
    play(1.0);
    game::TestDriver::tap(layer->screenPointOfField(5, 5));
    EXPECT_EQ(layer->spriteToBlink(), nullptr);
    server.dropPlayer(kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return gameHost->calls == QStringList{"back"}; }));
    EXPECT_TRUE(sentMarks().isEmpty());
}

TEST_F(TTTGameTest, ANewLayerTakesTheGameUpAndTheOldOnesEndClosesItsLink)
{
    ASSERT_TRUE(start());
    const std::weak_ptr<TTTGameLayer> first = layer;
    const std::weak_ptr<TTTGameNetwork> link = layer->network();
    const int firstRoom = room().id();
    rules->scriptBotMarks({{1, 1}});
    game::TestDriver::tap(layer->screenPointOfField(5, 5));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->board().objectAtRowAndColumn(1, 1) == "O"; }));
    const QList<QStringList> left = layer->board().board();
    layer.reset();
    scene.reset();
    ASSERT_TRUE(start());
    // The game without a result goes on in its room, its board as it was left; the old layer
    // went with its scene and closed its link.
    EXPECT_EQ(layer->network()->roomID(), firstRoom);
    EXPECT_EQ(layer->board().board(), left);
    play(0.1);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(link.expired() || link.lock()->mineDisconnect());
    ASSERT_TRUE(qxtest::runUntil([&] { return server.openConnections() == 1; }));
    EXPECT_TRUE(gameHost->calls.isEmpty());
}

} // namespace
} // namespace ttt_test
