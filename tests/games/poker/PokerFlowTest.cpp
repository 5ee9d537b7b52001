// The table screen's flow, buttons and pop-ups, fed with replies the test writes through the
// loopback server (no hand is dealt there: the opponent is no bot and never comes).
#include "tests/games/poker/PokerLinkScreenSupport.h"

#include "games/poker/CCSliderControl.h"
#include "games/poker/PokerValues.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"

namespace game_link_test {
namespace {

using pokertest::imageOf;

// Feeds the poker screen with hand-written server messages and checks what it shows, which state
// it enters and which moves it sends back. A message goes out through reply(), and the test then
// runs the event loop until the screen shows its effect, since nothing arrives at once. Turns are
// told apart by their pot, and results by game state 2; states 3 and 4 mean an open all-in
// question and a confirmed one. A new blind opens a notice, so many tests close that before they
// go on.
QJsonArray codes(std::initializer_list<int> list)
{
    QJsonArray out;
    for (const int code : list)
        out.append(code);
    return out;
}

class PokerFlowTest : public PokerScreenLinkTest {
protected:
    // Set in the constructor so that it already holds when SetUp() starts the game.
    PokerFlowTest() { withBot = false; }
    void SetUp() override
    {
        PokerScreenLinkTest::SetUp();
        start();
        // The screen must know its own player id first, as the messages below name players by id.
        // The "gs" message then opens a hand, and turns may follow.
        ASSERT_TRUE(qxtest::runUntil([&] { return me().qx_id == QStringLiteral("12345"); }));
        reply({{QStringLiteral("_cmd"), QStringLiteral("gs")}, {QStringLiteral("fp"), QStringLiteral("12345")}});
    }
    // The screen expects its data under "o", so each message is wrapped here and the tests write
    // the inner object alone.
    void reply(const QJsonObject& o) { server.sendExtension(kOwn, QJsonObject{{QStringLiteral("o"), o}}); }
    // A turn; the pot marks it so that the test knows when it was drawn.
    QJsonObject turnOf(const QString& player, int pot, QJsonObject extra = {})
    {
        // The default turn has 500 own chips and 700 for the opponent, given once as text and once
        // as a number, so both forms are read. There is nothing to call, the least raise is 20 and
        // the small blind is 10.
        QJsonObject turn{
            {QStringLiteral("_cmd"), QStringLiteral("t")},
            {QStringLiteral("p"), player},
            {QStringLiteral("ps"), QJsonArray{QJsonObject{{QStringLiteral("u_n"), QStringLiteral("12345")},
                                                          {QStringLiteral("chips"), QStringLiteral("500")},
                                                          {QStringLiteral("cards"), codes({48, 49})},
                                                          {QStringLiteral("bid"), 20},
                                                          {QStringLiteral("allIn"), 0}},
                                              QJsonObject{{QStringLiteral("u_n"), QStringLiteral("54321")},
                                                          {QStringLiteral("chips"), 700},
                                                          {QStringLiteral("cards"), QJsonArray{}},
                                                          {QStringLiteral("bid"), 10},
                                                          {QStringLiteral("allIn"), 0}}}},
            {QStringLiteral("ts"), QJsonObject{{QStringLiteral("chips"), pot}, {QStringLiteral("cards"), codes({0, 5, 10})}}},
            {QStringLiteral("cv"), 0},
            {QStringLiteral("mb"), 20},
            {QStringLiteral("blind"), 10},
        };
        // Extra fields replace the defaults at the top level and are not merged. Passing "ps"
        // therefore swaps the whole list of players, and a test that wants to change one field
        // inside it must edit a copy.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            turn.insert(it.key(), it.value());
        return turn;
    }
    // The pot must differ from the one on the table, or this returns true before the new turn has
    // come. The state is checked too, because a result stays on the screen in state 2 and holds
    // back the next turn.
    bool drawn(int pot)
    {
        return qxtest::runUntil([&] { return table().tableChips == QString::number(pot) && module().gameState != 2; });
    }
    bool turn(const QString& player, int pot, QJsonObject extra = {})
    {
        reply(turnOf(player, pot, std::move(extra)));
        return drawn(pot);
    }
    QJsonObject resultOf(QJsonObject fields)
    {
        // The default result is an own win in the middle of a series ("se" is 0). The chosen cards
        // are both own aces, 48 and 49, with 50, 15 and 10 from the table, which makes three of a
        // kind.
        QJsonObject result{
            {QStringLiteral("_cmd"), QStringLiteral("rs")},
            {QStringLiteral("cause"), QStringLiteral("NORMAL")},
            {QStringLiteral("winner"), QStringLiteral("12345")},
            {QStringLiteral("se"), 0},
            {QStringLiteral("ts"), QJsonObject{{QStringLiteral("chips"), 80}, {QStringLiteral("cards"), codes({0, 5, 10, 15, 50})}}},
            {QStringLiteral("ps"), QJsonArray{QJsonObject{{QStringLiteral("u_n"), QStringLiteral("12345")},
                                                          {QStringLiteral("chips"), 580},
                                                          {QStringLiteral("cards"), codes({48, 49})}},
                                              QJsonObject{{QStringLiteral("u_n"), QStringLiteral("54321")},
                                                          {QStringLiteral("chips"), 620},
                                                          {QStringLiteral("cards"), codes({1, 24})}}}},
            {QStringLiteral("variation"), QJsonObject{{QStringLiteral("chosenCards"), codes({48, 49, 50, 15, 10})},
                                                      {QStringLiteral("type"), QStringLiteral("THREE_OF_A_KIND")}}},
        };
        for (auto it = fields.begin(); it != fields.end(); ++it)
            result.insert(it.key(), it.value());
        return result;
    }
    // Returns as soon as the result is taken in. A second result sent while state 2 still holds
    // would pass at once, so a turn has to come in between.
    bool result(QJsonObject fields = {})
    {
        reply(resultOf(std::move(fields)));
        return qxtest::runUntil([&] { return module().gameState == 2; });
    }
    // The screen may keep its pointer to a pop-up that has been taken down, so having a parent is
    // what counts as open.
    game::ColorLayer* popUp() const { return screen->layer && screen->layer->parent() ? screen->layer.get() : nullptr; }
    // Looks at direct children, not deeper, and gives an empty list for a null node, so it can be
    // called when no pop-up is open.
    static QStringList texts(const game::Node* node)
    {
        QStringList out;
        if (node)
            for (const auto& child : node->children())
                if (const auto* label = dynamic_cast<const game::Label*>(child.get()))
                    out << label->string();
        return out;
    }
    // Unlike texts(), this needs a node that isn't null. It returns the first label whose whole
    // text matches, or null, so callers check the result before they use it.
    static const game::Label* labelWith(const game::Node* node, const QString& text)
    {
        for (const auto& child : node->children())
            if (const auto* label = dynamic_cast<const game::Label*>(child.get()); label && label->string() == text)
                return label;
        return nullptr;
    }
    // Filters the raw messages by their move mark, in the order the server got them. Draw answers
    // and surrenders are left out, so the counts in the tests speak of poker moves alone.
    QList<QByteArray> movesSent() const
    {
        QList<QByteArray> moves;
        for (const QByteArray& text : server.receivedFrom(kOwn))
            if (text.contains("\"c\":\"mv\""))
                moves << text;
        return moves;
    }
    void advanceEngine(double seconds)
    {
        // Long waits are cut into steps of half a second at most, each followed by a pass of the
        // main loop: 4.5 seconds make nine steps. Actions that start one another thus get their
        // turn in between.
        for (double left = seconds; left > 0; left -= 0.5) {
            advance(std::min(0.5, left));
            game::Director::sharedDirector().mainLoop();
        }
    }
};

TEST_F(PokerFlowTest, TheBlindsNoticeOpensWhenTheBlindChanges)
{
    ASSERT_TRUE(turn(QStringLiteral("12345"), 30));
    EXPECT_EQ(me().smallBlind, QStringLiteral("10"));
    // The big blind isn't in the message; it is twice the small one.
    EXPECT_EQ(me().bigBlind, QStringLiteral("20"));
    ASSERT_TRUE(popUp());
    EXPECT_EQ(popUp()->tag(), 400);
    EXPECT_EQ(popUp()->zOrder(), 7);
    const QStringList shown = texts(popUp());
    EXPECT_EQ(shown.count(QStringLiteral("OD TERAZ")), 1);
    EXPECT_EQ(shown.count(QStringLiteral("OK")), 1);
    // A notice has one button, so the second must be null, while the all-in question sets both.
    EXPECT_FALSE(screen->btn2);
    const auto* small = labelWith(popUp(), QStringLiteral("(Mała ciemna)"));
    const auto* big = labelWith(popUp(), QStringLiteral("(Duża ciemna)"));
    const auto* ten = labelWith(popUp(), QStringLiteral("10"));
    const auto* twenty = labelWith(popUp(), QStringLiteral("20"));
    ASSERT_TRUE(small && big && ten && twenty);
    // The amounts are found by their text, and each must stand 25 below its own caption; swapped
    // amounts would fail here.
    EXPECT_EQ(ten->position(), small->position() - QPointF(0, 25));
    EXPECT_EQ(twenty->position(), big->position() - QPointF(0, 25));
    screen->buttonPopUp(screen->btn1.get());
    EXPECT_FALSE(popUp());

    // The blind is still 10, so a new turn opens no second notice.
    ASSERT_TRUE(turn(QStringLiteral("54321"), 31));
    EXPECT_FALSE(popUp());
    // The blind goes from 10 to 20, which counts as a change and opens the notice again.
    ASSERT_TRUE(turn(QStringLiteral("12345"), 32, {{QStringLiteral("blind"), 20}}));
    EXPECT_EQ(me().smallBlind, QStringLiteral("20"));
    EXPECT_EQ(me().bigBlind, QStringLiteral("40"));
    ASSERT_TRUE(popUp());
    // A turn may come without a blind. It must keep the 20 known so far, not fall back to zero,
    // and drawing it takes down the notice left open by the turn before.
    QJsonObject withoutBlind = turnOf(QStringLiteral("12345"), 33);
    withoutBlind.remove(QStringLiteral("blind"));
    reply(withoutBlind);
    ASSERT_TRUE(drawn(33));
    EXPECT_FALSE(popUp());
    EXPECT_EQ(me().smallBlind, QStringLiteral("20"));
}

TEST_F(PokerFlowTest, ButtonsFollowTheTurn)
{
    // The amount to call decides between check and wait. With 30 to call, check is shown; with 600
    // against 500 chips, raise stays visible but is disabled. A player with no chips and nothing
    // to call sees both check and wait.
    const struct {
        const char* what;
        QString player;
        QJsonObject extra;
        bool check, wait, raise, raiseEnabled, fold, show;
    } cases[] = {
        {"nothing to call", "12345", {{"cv", 0}}, false, true, true, true, true, false},
        {"a call", "12345", {{"cv", 30}}, true, false, true, true, true, false},
        {"a call above the chips", "12345", {{"cv", 600}}, true, false, true, false, true, false},
        {"the show-cards question", "12345", {{"askShowCards", 1}}, false, false, false, false, false, true},
        {"no chips, nothing to call", "12345",
         {{"cv", 0}, {"ps", QJsonArray{QJsonObject{{"u_n", "12345"}, {"chips", 0}, {"cards", codes({48, 49})}}}}},
         true, true, true, false, true, false},
    };
    int pot = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pot grows before each turn, since a repeated number would let drawn() succeed on the
        // old screen.
        ASSERT_TRUE(turn(c.player, ++pot, c.extra));
        EXPECT_EQ(screen->buttonCheck->isVisible(), c.check);
        EXPECT_EQ(screen->buttonWait->isVisible(), c.wait);
        EXPECT_EQ(screen->buttonRaise->isVisible(), c.raise);
        EXPECT_EQ(screen->buttonRaise->isEnabled(), c.raiseEnabled);
        EXPECT_EQ(screen->buttonFold->isVisible(), c.fold);
        EXPECT_EQ(screen->buttonShowCards->isVisible(), c.show);
        EXPECT_EQ(screen->buttonDontShowCards->isVisible(), c.show);
        EXPECT_FALSE(screen->buttonBet->isVisible());
        // The menu hangs under the bottom area with tag 100, and on the opponent's turn the info
        // line takes its place there.
        EXPECT_EQ(screen->bottomMenu->parent(), screen->getChildByTag(100));
    }
    // The question on the opponent's turn is cleared; the info line stands for the buttons.
    ASSERT_TRUE(turn(QStringLiteral("54321"), ++pot, {{QStringLiteral("askShowCards"), 1}}));
    // The server may send the question on a turn that isn't ours; the flag must be dropped, or the
    // card buttons would appear at the wrong time.
    EXPECT_FALSE(me().askPlayerIfShowCards);
    EXPECT_FALSE(screen->bottomMenu->parent());
    EXPECT_EQ(screen->sBottomInfoLineArea->parent(), screen->getChildByTag(100));
}

TEST_F(PokerFlowTest, DecisionsReachTheServer)
{
    ASSERT_TRUE(turn(QStringLiteral("12345"), 40, {{QStringLiteral("mb"), 40}}));
    screen->buttonPopUp(screen->btn1.get()); // the blinds notice
    // The slider runs from the least raise to all the chips: 40 + 0.5 * (500 - 40) = 270.
    screen->valueChanged(0.5f);
    EXPECT_EQ(screen->lRateText->string(), QStringLiteral("270"));
    screen->buttonRaisePress();
    ASSERT_TRUE(qxtest::runUntil([&] { return movesSent().size() == 1; }));
    // The whole message is compared byte by byte, so a changed key order or a number sent as text
    // shows up here.
    EXPECT_EQ(movesSent().back(),
              QByteArray("{\"b\":{\"p\":{\"m\":\"RAISE\",\"chips\":270},\"c\":\"mv\",\"r\":1,\"x\":\"ZendalPoker\"},\"t\":\"xt\"}"));
    // The buttons are locked once a move is out, so a second press can't send another for the same
    // turn.
    EXPECT_FALSE(screen->bottomMenu->isTouchEnabled());
    EXPECT_EQ(me().cloudText, QStringLiteral("Podbijam"));

    // All the chips through the slider: the question instead of a raise.
    ASSERT_TRUE(turn(QStringLiteral("12345"), 41, {{QStringLiteral("mb"), 40}}));
    screen->valueChanged(1.0f);
    EXPECT_EQ(screen->lRateText->string(), QStringLiteral("500"));
    // At 500 of 500 chips the raise is an all-in, so the screen asks first and enters state 3
    // without sending.
    screen->buttonRaisePress();
    EXPECT_EQ(module().gameState, 3);
    ASSERT_TRUE(popUp());
    EXPECT_EQ(texts(popUp()).count(QStringLiteral("Czy na pewno chcesz postawić wszystkie żetony?")), 1);
    ASSERT_TRUE(screen->btn1 && screen->btn2);
    // Go by the pointers and not by the picture names: btn1 carries the "no" picture but is the
    // left button, "TAK", and confirms.
    EXPECT_EQ(imageOf(screen->btn1->normalImage()), QStringLiteral("button_pop_up_no.png"));
    EXPECT_EQ(imageOf(screen->btn2->normalImage()), QStringLiteral("button_pop_up_yes.png"));
    const auto* tak = labelWith(popUp(), QStringLiteral("TAK"));
    const auto* nie = labelWith(popUp(), QStringLiteral("NIE"));
    ASSERT_TRUE(tak && nie);
    EXPECT_LT(tak->position().x(), nie->position().x());
    // The labels can be reached by tag as well, 120 for "TAK" and 121 for "NIE".
    EXPECT_EQ(popUp()->getChildByTag(120), tak);
    EXPECT_EQ(popUp()->getChildByTag(121), nie);
    screen->buttonPopUp(screen->btn2.get()); // "NIE"
    EXPECT_TRUE(screen->bottomMenu->isTouchEnabled());
    EXPECT_FALSE(popUp());
    // Still the one raise from above: refusing unlocks the buttons and sends nothing.
    EXPECT_EQ(movesSent().size(), 1);

    // The all-in button leads to the same question as the full slider, and its "TAK" sends a raise
    // of all 500 chips in state 4.
    screen->buttonAllInPress();
    screen->buttonPopUp(screen->btn1.get()); // "TAK"
    EXPECT_EQ(module().gameState, 4);
    ASSERT_TRUE(qxtest::runUntil([&] { return movesSent().size() == 2; }));
    EXPECT_TRUE(movesSent().back().contains("{\"m\":\"RAISE\",\"chips\":500}"));

    // Check, fold, and the cards after a fold.
    ASSERT_TRUE(turn(QStringLiteral("12345"), 42, {{QStringLiteral("cv"), 30}}));
    screen->buttonCheckPress();
    ASSERT_TRUE(turn(QStringLiteral("12345"), 43));
    screen->buttonFoldPress();
    ASSERT_TRUE(turn(QStringLiteral("12345"), 44, {{QStringLiteral("askShowCards"), 1}}));
    screen->buttonShowCardsPress();
    ASSERT_TRUE(turn(QStringLiteral("12345"), 45, {{QStringLiteral("askShowCards"), 1}}));
    screen->buttonDontShowCardsPress();
    // Two raises came before, so these four decisions make six. They start at index 2 and carry no
    // amount.
    ASSERT_TRUE(qxtest::runUntil([&] { return movesSent().size() == 6; }));
    const char* const kinds[] = {"CHECK", "FOLD", "SHOW_CARDS", "NOT_SHOW_CARDS"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(movesSent()[2 + i].contains(QByteArray("{\"m\":\"") + kinds[i] + "\"}")) << kinds[i];

    // A call above the chips asks about all of them first.
    ASSERT_TRUE(turn(QStringLiteral("12345"), 46, {{QStringLiteral("cv"), 600}}));
    screen->buttonCheckPress();
    EXPECT_EQ(module().gameState, 3);
    // With 600 to call and 500 chips the check turns into the all-in question, so the count stays
    // at six until it is answered.
    EXPECT_EQ(movesSent().size(), 6);
}

TEST_F(PokerFlowTest, TheHelpPictureHoldsTheDecisionsUntilATouch)
{
    ASSERT_TRUE(turn(QStringLiteral("12345"), 50, {{QStringLiteral("cv"), 30}}));
    screen->buttonPopUp(screen->btn1.get());
    screen->buttonHelp();
    ASSERT_TRUE(screen->helpScreen);
    // The picture must be a child of the screen itself, as the order check below compares it with
    // its siblings.
    ASSERT_TRUE(screen->infoLayer && screen->infoLayer->parent() == screen.get());
    EXPECT_EQ(imageOf(screen->infoLayer->children().front().get()), QStringLiteral("poker_info.png"));
    // It covers the table: nothing of the screen is drawn over it.
    for (const auto& child : screen->children())
        if (child != screen->infoLayer) {
            EXPECT_LT(child->zOrder(), screen->infoLayer->zOrder()) << child->tag();
        }
    // With the help open all four decisions must be ignored: the state stays 0 and no question
    // opens. That none of them was sent shows further down, where the fold is the first move to
    // arrive.
    screen->buttonFoldPress();
    screen->buttonCheckPress();
    screen->buttonRaisePress();
    screen->buttonAllInPress();
    EXPECT_EQ(module().gameState, 0);
    EXPECT_FALSE(popUp());
    // Any touch on the picture closes it and drops the layer, not just the flag.
    game::TestDriver::tap(QPointF(200, 300));
    EXPECT_FALSE(screen->helpScreen);
    EXPECT_FALSE(screen->infoLayer);
    // The button works as a switch, so a second press closes the help without a touch.
    screen->buttonHelp();
    screen->buttonHelp();
    EXPECT_FALSE(screen->helpScreen);
    screen->buttonFoldPress();
    // Exactly one move proves both that the buttons work again and that the presses under the help
    // sent nothing.
    ASSERT_TRUE(qxtest::runUntil([&] { return movesSent().size() == 1; }));
    EXPECT_TRUE(movesSent().back().contains("FOLD"));
}

TEST_F(PokerFlowTest, AShowdownLightsTheWinningCardsAndATurnWaitsForTheNextRound)
{
    ASSERT_TRUE(turn(QStringLiteral("12345"), 60));
    screen->buttonPopUp(screen->btn1.get()); // the blinds notice's veil would darken the rendering
    ASSERT_TRUE(result());
    EXPECT_EQ(table().typeOfWin, QStringLiteral("TRÓJKA"));
    EXPECT_TRUE(opp().showCards && me().showCards);
    // Code 50 is 12 * 4 + 2, the ace of spades, and code 15 is 3 * 4 + 3, the five of diamonds.
    // Both are among the chosen cards, while code 0 in the first slot and the opponent's 24 are
    // not and must stay unlit.
    EXPECT_TRUE(table().cards_5->needToBeHighlighted()); // A♠
    EXPECT_TRUE(table().cards_4->needToBeHighlighted()); // 5♦
    EXPECT_FALSE(table().cards_1->needToBeHighlighted());
    EXPECT_FALSE(opp().cards_2->needToBeHighlighted());
    EXPECT_TRUE(me().winner);
    ASSERT_TRUE(screen->nextMenu && screen->nextMenu->parent() == screen.get());
    EXPECT_EQ(screen->nextMenu->zOrder(), 10);
    EXPECT_FALSE(screen->getChildByTag(150));
    EXPECT_FALSE(screen->getChildByTag(130));

    // Rendered once the cards have moved: the own first card under the fourth community card,
    // the banner over the third, each in its picture's colour.
    advanceEngine(1.5);
    const QImage shot = game::TestDriver::renderRunningScene(1);
    // The offset is counted from topLeft() of the node's box, which is its lower left corner as
    // the engine's y axis points up, and then carried from the parent's space into the scene's.
    const auto colourAt = [&](const game::Node* node, const QPointF& offset) {
        const QPointF at = node->parent()->convertToWorldSpace(node->boundingBox().topLeft() + offset);
        return gametest::pixelAt(shot, at.x(), at.y());
    };
    const auto imageColour = [](const QString& name, const QPointF& offset) {
        const QImage image(QXGamesGraphicsController::getPathForResourceFileName(10, name));
        // Image rows are counted from the top and the offset from the bottom, so the row is turned
        // round: an offset of 6 means the seventh row from the end.
        return image.pixelColor(int(offset.x()), image.height() - 1 - int(offset.y()));
    };
    const auto& fourth = screen->table5MainCards_bg[3];
    ASSERT_TRUE(screen->my1Card);
    EXPECT_EQ(screen->my1Card->position().x(), fourth->position().x() + fourth->contentSize().width() / 2);
    // Code 48 is the ace of clubs, so the pixel must match that card's picture; a match also shows
    // that nothing covers the card there.
    EXPECT_TRUE(gametest::colorNear(colourAt(screen->my1Card.get(), {6, 6}), imageColour(QStringLiteral("card_c_a.png"), {6, 6})));
    ASSERT_TRUE(screen->sWinBanner);
    EXPECT_TRUE(gametest::colorNear(colourAt(screen->sWinBanner.get(), {4, 4}),
                                    imageColour(QStringLiteral("pole_wynik_ukladu.png"), {4, 4})));
    EXPECT_TRUE(gametest::colorNear(colourAt(screen->sBottomBackgroundArea.get(), {4, 4}),
                                    imageColour(QStringLiteral("panel_dolny_2.png"), {4, 4})));

    // The next hand's first turn meanwhile is kept; the button draws it as if new.
    reply({{QStringLiteral("_cmd"), QStringLiteral("gst")}});
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->canSendLg; }));
    // The "gst" message permits the next hand but leaves the result on the screen until the button
    // is pressed.
    EXPECT_EQ(module().gameState, 2);
    reply({{QStringLiteral("_cmd"), QStringLiteral("gs")}, {QStringLiteral("fp"), QStringLiteral("54321")}});
    reply(turnOf(QStringLiteral("12345"), 61));
    // The new turn is put aside, so the table still shows the result's pot of 80 and not 61.
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->turnDataTemp.has_value(); }));
    EXPECT_EQ(table().tableChips, QStringLiteral("80"));
    const auto next = screen->nextMenu->children().front();
    // A real tap, turned into scene coordinates, so the button must also be reachable and not
    // merely callable.
    game::TestDriver::tap(screen->nextMenu->convertToWorldSpace(next->boundingBox().center()));
    EXPECT_EQ(module().gameState, 0);
    EXPECT_EQ(table().tableChips, QStringLiteral("61"));
    // The kept turn is used up. If it stayed, the next press would draw an old hand again.
    EXPECT_FALSE(screen->turnDataTemp);

    // The button before "gst": the next turn from the server is drawn.
    ASSERT_TRUE(result({{QStringLiteral("cause"), QStringLiteral("DRAW")}}));
    EXPECT_TRUE(screen->nextMenu->parent());
    // Pressed too early, the button leaves the result standing. The "gst" that follows finishes
    // the step, with no second press, and the state goes back to 0.
    screen->buttonNextPress();
    EXPECT_EQ(module().gameState, 2);
    reply({{QStringLiteral("_cmd"), QStringLiteral("gst")}});
    ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 0; }));
    reply({{QStringLiteral("_cmd"), QStringLiteral("gs")}, {QStringLiteral("fp"), QStringLiteral("12345")}});
    ASSERT_TRUE(turn(QStringLiteral("54321"), 62));
}

TEST_F(PokerFlowTest, HandNamesAsShown)
{
    // Four hands have names of their own; the last two types are shown as they came, so a type
    // without a name still gives readable text.
    const struct {
        const char* type;
        QString name;
    } cases[] = {{"HIGH_CARD", "WYSOKA KARTA"}, {"FULL_HOUSE", "FUL"}, {"STRAIGHT_FLUSH", "POKER"},
                 {"FOUR_OF_KIND", "KARETA"},    {"FOLD", "FOLD"},     {"FIVE_ACES", "FIVE_ACES"}};
    for (const auto& c : cases)
        EXPECT_EQ(PokerGameLayer::handName(QString::fromLatin1(c.type)), c.name) << c.type;
}

TEST_F(PokerFlowTest, TheSeriesEndsWithThePopUpAndPlayAgain)
{
    // A series won or lost at the cards ("se" is 1) leaves time to see the showdown before the
    // pop-up. A draw or a surrender opens it at once, and a surrender does so without "se". The
    // winner's id then chooses between the two surrender texts.
    const struct {
        const char* what;
        QJsonObject fields;
        bool atOnce;
        QString title;
        QString message;
    } cases[] = {
        {"won", {{"se", 1}}, false, QStringLiteral("Sukces!"), QStringLiteral("Zgarniasz wszystkie żetony :)")},
        {"lost", {{"se", 1}, {"winner", "54321"}}, false, QStringLiteral("Niestety przegrana :("),
         QStringLiteral("Tracisz wszystkie żetony...")},
        {"a draw", {{"se", 1}, {"cause", "DRAW"}}, true, QString(), QStringLiteral("Remis!")},
        {"the opponent surrendered", {{"cause", "SURRENDER"}}, true, QStringLiteral("Sukces!"),
         QStringLiteral("Twój przeciwnik poddał się!")},
        {"own surrender", {{"cause", "SURRENDER"}, {"winner", "54321"}}, true, QStringLiteral("Przegrałeś!"),
         QStringLiteral("Poddałeś się!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (screen) {
            // Each case needs a fresh game, because the end of a series closes the link. The old
            // scene and screen are let go before start() builds the new ones, and the opening
            // messages are then sent again as in SetUp().
            scene.reset();
            screen.reset();
            start();
            ASSERT_TRUE(qxtest::runUntil([&] { return me().qx_id == QStringLiteral("12345"); }));
            reply({{QStringLiteral("_cmd"), QStringLiteral("gs")}, {QStringLiteral("fp"), QStringLiteral("12345")}});
        }
        ASSERT_TRUE(turn(QStringLiteral("12345"), 70));
        screen->buttonPopUp(screen->btn1.get()); // the blinds notice
        ASSERT_TRUE(result(c.fields));
        auto* link = module().pokerNetwork.get();
        if (!c.atOnce) {
            // The series is over, so there is no next hand to offer a button for.
            EXPECT_FALSE(screen->nextMenu && screen->nextMenu->parent());
            EXPECT_FALSE(popUp()) << texts(popUp()).join(u'|').toStdString();
            // Brackets the delay: no pop-up after 4.5 seconds, but one after 5.5. The link must
            // stay open for just as long.
            advanceEngine(4.5);
            EXPECT_FALSE(popUp()) << texts(popUp()).join(u'|').toStdString();
            EXPECT_FALSE(link->mineDisconnect());
            advanceEngine(1.0);
        }
        ASSERT_TRUE(popUp());
        // The link is marked as closed by our own side together with the pop-up, in the delayed
        // cases and the immediate ones alike.
        EXPECT_TRUE(link->mineDisconnect());
        const QStringList shown = texts(popUp());
        EXPECT_TRUE(shown.contains(QStringLiteral("Koniec gry!")));
        EXPECT_TRUE(shown.contains(c.message)) << shown.join(u'|').toStdString();
        // The draw has no title of its own, so its empty entry is skipped.
        if (!c.title.isEmpty()) {
            EXPECT_TRUE(shown.contains(c.title));
        }
        // Three pictured buttons, no words on them.
        EXPECT_FALSE(popUp()->getChildByTag(120));
        EXPECT_EQ(imageOf(screen->btn1->normalImage()), QStringLiteral("button_jeszczeraz.png"));
        EXPECT_EQ(screen->btn1->parent()->children().size(), 3u);
    }
}

// A result draws over the screen without clearing it: an open blinds notice or all-in question
// stays under it, and each of its buttons still answers that pop-up only.
TEST_F(PokerFlowTest, APopUpLeftUnderAResultAnswersOnlyItself)
{
    // Checks the given pop-up itself and not screen->layer, which may point to a newer one by
    // then.
    const auto onScreen = [&](const std::shared_ptr<game::ColorLayer>& popUp) { return popUp && popUp->parent() == screen.get(); };

    // The notice's "OK" after a hand's result closes the notice; no invitation goes out.
    ASSERT_TRUE(turn(QStringLiteral("12345"), 90));
    // The notice and its button are held by the test, because a later pop-up replaces
    // screen->layer and btn1 while the old pair is still shown.
    const auto notice = screen->layer;
    const auto ok = screen->btn1;
    ASSERT_TRUE(onScreen(notice));
    ASSERT_TRUE(result());
    ASSERT_TRUE(onScreen(notice));
    tapButton(ok);
    EXPECT_FALSE(onScreen(notice));
    // The end pop-up's first button sends an invitation. This "OK" has the same handler, so it
    // must be told apart by its pop-up and not by the game state.
    EXPECT_FALSE(screen->clickedSendInv);
    EXPECT_FALSE(screen->_invitationsAPI);
    EXPECT_EQ(module().gameState, 2);
    EXPECT_TRUE(screen->nextMenu && screen->nextMenu->parent());

    // The same under the end of the series: the notice goes, the end pop-up stays and its
    // "Jeszcze raz" still invites.
    reply({{QStringLiteral("_cmd"), QStringLiteral("gst")}});
    // The next hand must be allowed before the button is pressed; the new blind of 20 then opens a
    // second notice to be covered.
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->canSendLg; }));
    screen->buttonNextPress();
    reply({{QStringLiteral("_cmd"), QStringLiteral("gs")}, {QStringLiteral("fp"), QStringLiteral("12345")}});
    ASSERT_TRUE(turn(QStringLiteral("12345"), 91, {{QStringLiteral("blind"), 20}}));
    const auto secondNotice = screen->layer;
    const auto secondOk = screen->btn1;
    ASSERT_TRUE(onScreen(secondNotice));
    ASSERT_TRUE(result({{QStringLiteral("cause"), QStringLiteral("SURRENDER")}}));
    const auto end = screen->layer;
    // The end pop-up takes over screen->layer, while the notice stays on the screen beneath it.
    ASSERT_NE(end, secondNotice);
    ASSERT_TRUE(onScreen(end) && onScreen(secondNotice));
    screen->buttonPopUp(secondOk.get()); // the end pop-up covers it: no finger reaches it
    EXPECT_FALSE(onScreen(secondNotice));
    EXPECT_TRUE(onScreen(end));
    // Closing the older pop-up must not reset the pointer, which now belongs to the newer one.
    EXPECT_EQ(screen->layer, end);
    EXPECT_FALSE(screen->clickedSendInv);
    // Here btn1 is the end pop-up's own button, so the same handler does invite, and the pop-up
    // stays open.
    tapButton(screen->btn1);
    EXPECT_TRUE(screen->clickedSendInv);
    EXPECT_TRUE(onScreen(end));
}

TEST_F(PokerFlowTest, AnAllInQuestionOutlivedByTheHandSendsNothing)
{
    ASSERT_TRUE(turn(QStringLiteral("12345"), 92));
    screen->buttonPopUp(screen->btn1.get()); // the blinds notice
    screen->buttonAllInPress();
    const auto question = screen->layer;
    // Kept now, since the answer is given after the result has moved the state on from 3.
    const auto yes = screen->btn1;
    ASSERT_EQ(module().gameState, 3);
    ASSERT_TRUE(result());
    const auto before = movesSent().size();
    // A late "TAK" closes the question but must not confirm it: the state stays 2 and doesn't
    // become 4.
    screen->buttonPopUp(yes.get());
    EXPECT_FALSE(question->parent());
    EXPECT_EQ(module().gameState, 2);
    EXPECT_FALSE(screen->clickedSendInv);
    // Whatever the answer sent would reach the server before a later message.
    const auto received = server.receivedFrom(kOwn).size();
    // A missing message can't be waited for, so a known one is sent after it. Once that fold has
    // arrived, a raise from the late answer would have come before it and made the count two
    // higher, not one.
    module().pokerNetwork->makeMoveToServerWithValues(PokerGameNetwork::Fold, 0);
    ASSERT_TRUE(serverHas(received + 1));
    EXPECT_EQ(movesSent().size(), before + 1);
    EXPECT_TRUE(movesSent().back().contains("FOLD"));
}

// Amounts beyond what the screen takes are held at its bound where they are read: no sum,
// conversion or move made from them overflows or wraps.
TEST_F(PokerFlowTest, HugeAmountsAreHeldAtTheBound)
{
    const QString bound = QString::number(PokerValues::kMaxAmount);
    // Numbers and texts go different ways when they are read, so both are tried. 2^40 fits into 64
    // bits and is still cut to the bound, -40 becomes 0, and 750 passes unchanged.
    const struct {
        const char* what;
        QJsonValue value;
        QString amount;
    } cases[] = {
        {"2^62 as a number", QJsonValue(4611686018427387904.0), bound},
        {"beyond 64 bits as text", QJsonValue(QStringLiteral("99999999999999999999999")), bound},
        {"2^40 as text", QJsonValue(QStringLiteral("1099511627776")), bound},
        {"negative", QJsonValue(-40), QStringLiteral("0")},
        {"in range", QJsonValue(QStringLiteral("750")), QStringLiteral("750")},
    };
    int pot = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject extra{{QStringLiteral("blind"), c.value}, {QStringLiteral("mb"), c.value}, {QStringLiteral("cv"), 0}};
        QJsonObject turnData = turnOf(QStringLiteral("12345"), ++pot, extra);
        // Qt hands out copies of nested JSON values, so the changed player has to be put back into
        // the array and the array back into the turn.
        QJsonArray states = turnData.value(QStringLiteral("ps")).toArray();
        QJsonObject mine = states.at(0).toObject();
        mine.insert(QStringLiteral("chips"), c.value);
        states.replace(0, mine);
        turnData.insert(QStringLiteral("ps"), states);
        reply(turnData);
        ASSERT_TRUE(drawn(pot));
        EXPECT_EQ(me().chips, c.amount);
        EXPECT_EQ(me().minimalValue, c.amount.toLongLong());
        EXPECT_EQ(me().smallBlind, c.amount);
        // Doubling the bound must still give an exact number, so the big blind is checked against
        // a 64-bit product.
        EXPECT_EQ(me().bigBlind, QString::number(2 * c.amount.toLongLong()));
        // The first three amounts all end at the bound, so the blind changes with the first and
        // not with the next two. The notice is therefore closed only if it is open.
        if (screen->layer && screen->layer->parent())
            screen->buttonPopUp(screen->btn1.get()); // the blinds notice
        // The slider's ends: all the chips, whatever the fraction.
        for (const float fraction : {0.0f, 0.5f, 1.0f, 7.0f, -3.0f}) {
            // The least raise equals the chips here, so the slider has no span. Fractions outside
            // 0 to 1 are tried as well, since none may lead past the chips.
            screen->updateLabel(fraction);
            EXPECT_EQ(screen->lRateText->string(), c.amount) << fraction;
        }
        // With no chips there is nothing to raise, so the sending part is left out.
        if (c.amount == QStringLiteral("0"))
            continue;
        // All the chips, sent whole.
        const auto before = movesSent().size();
        // The least raise is already everything, so the press must open the all-in question, and
        // the amount sent must be the held one, written as a plain number.
        screen->buttonRaisePress();
        ASSERT_EQ(module().gameState, 3);
        screen->buttonPopUp(screen->btn1.get()); // "TAK"
        ASSERT_TRUE(qxtest::runUntil([&] { return movesSent().size() == before + 1; }));
        EXPECT_TRUE(movesSent().back().contains(QByteArray("{\"m\":\"RAISE\",\"chips\":") + c.amount.toLatin1() + "}"))
            << movesSent().back().toStdString();
    }
}

TEST_F(PokerFlowTest, DrawDialogsShowTheOfferAndGoWithTheAnswer)
{
    ASSERT_TRUE(turn(QStringLiteral("12345"), 80));
    // Offers and answers share one message form and differ in their data: "buttons" opens a
    // dialog, "resp" ends it.
    const auto dial = [&](const QJsonObject& data) {
        reply({{QStringLiteral("_cmd"), QStringLiteral("dial")}, {QStringLiteral("tp"), QStringLiteral("DRAW")},
               {QStringLiteral("action"), QStringLiteral("INIT")}, {QStringLiteral("data"), data}});
    };
    // A single CANCEL button means that the offer is our own and the other side still has to
    // answer.
    dial({{QStringLiteral("buttons"), QJsonArray{QStringLiteral("CANCEL")}}});
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->layer2 != nullptr; }));
    EXPECT_TRUE(texts(screen->layer2.get()).contains(QStringLiteral("Proponujesz remis. Czekamy na odpowiedź przeciwnika...")));
    EXPECT_TRUE(texts(screen->layer2.get()).contains(QStringLiteral("ANULUJ")));
    EXPECT_TRUE(texts(screen->layer2.get()).contains(QStringLiteral("REMIS")));
    dial({{QStringLiteral("resp"), QStringLiteral("CANCEL")}});
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->layer2 == nullptr; }));

    // YES and NO together mean that the opponent is offering, so the same dialog asks a question
    // instead.
    dial({{QStringLiteral("buttons"), QJsonArray{QStringLiteral("YES"), QStringLiteral("NO")}}});
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->layer2 != nullptr; }));
    EXPECT_TRUE(texts(screen->layer2.get()).contains(QStringLiteral("Zaproponowano remis. Zgodzisz się?")));
    EXPECT_TRUE(texts(screen->layer2.get()).contains(QStringLiteral("TAK")));
    EXPECT_TRUE(texts(screen->layer2.get()).contains(QStringLiteral("NIE")));
    EXPECT_EQ(screen->layer2->zOrder(), 7);
    EXPECT_EQ(screen->layer2->tag(), 400);
    screen->buttonDrawPressedYES();
    // The list is checked for emptiness first because back() on an empty one is undefined.
    ASSERT_TRUE(qxtest::runUntil([&] {
        return !server.receivedFrom(kOwn).isEmpty() && server.receivedFrom(kOwn).back().contains("\"resp\":\"YES\"");
    }));
    // An unusual answer goes ahead of the real one; the "NO" after it must still close the dialog.
    dial({{QStringLiteral("resp"), QStringLiteral("MAYBE")}});
    dial({{QStringLiteral("resp"), QStringLiteral("NO")}});
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->layer2 == nullptr; }));

    // Three entries: no button, the message left at the dialog's origin.
    screen->showCustomAlertViewMessageButtons(QStringLiteral("REMIS"), QStringLiteral("?"),
                                              {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // The text is placed in the branches for one and two buttons, so with three entries it stays
    // at (0, 0), and no button label with tag 120 exists.
    EXPECT_EQ(labelWith(screen->layer2.get(), QStringLiteral("?"))->position(), QPointF(0, 0));
    EXPECT_FALSE(screen->layer2->getChildByTag(120));
}

} // namespace
} // namespace game_link_test

namespace game_link_test {
namespace {

// One poker game at a time: a new screen replaces the link and the models, and the screen it
// replaced, freed afterwards, leaves them alone.
TEST_F(PokerFlowTest, ANewScreenReplacesTheGameAndTheOldOneLeavesItAlone)
{
    // The first link is held here, so its address can't be used again for the second and the
    // comparison below means something.
    const auto firstLink = module().pokerNetwork;
    auto firstScene = scene;
    scene.reset();
    screen.reset();
    start();
    const auto secondLink = module().pokerNetwork;
    // The player model is remembered to show that freeing the old screen doesn't replace or clear
    // it.
    const auto players = module().myPlayer;
    ASSERT_NE(firstLink, secondLink);
    // The old scene quits while the new game is running; the call must not reach the new link
    // through the shared module.
    firstScene->quitGame();
    EXPECT_FALSE(secondLink->mineDisconnect());
    firstScene.reset();
    // The director may hold the replaced scene until its next pass, so the old screen's clean-up
    // is sure to have run before the checks are repeated.
    game::Director::sharedDirector().mainLoop(); // the replaced scene goes
    EXPECT_FALSE(secondLink->mineDisconnect());
    EXPECT_EQ(module().pokerNetwork, secondLink);
    EXPECT_EQ(module().myPlayer, players);
    ASSERT_TRUE(qxtest::runUntil([&] { return me().qx_id == QStringLiteral("12345"); }));

    // The new game must be usable and not merely present: the offer and the surrender have to
    // reach the server over the second link.
    scene->makeDrawInGame();
    ASSERT_TRUE(qxtest::runUntil([&] {
        return !server.receivedFrom(kOwn).isEmpty() && server.receivedFrom(kOwn).back().contains("\"action\":\"INIT\"");
    }));
    scene->makeSurrendInGame();
    ASSERT_TRUE(qxtest::runUntil([&] {
        return !server.receivedFrom(kOwn).isEmpty() && server.receivedFrom(kOwn).back().contains("\"c\":\"sur\"");
    }));
    // Leaving: the scene quits its game, and its screen lets the game go.
    scene->quitGame();
    EXPECT_TRUE(secondLink->mineDisconnect());
    game::Director::sharedDirector().end();
    // Weak pointers don't keep the objects alive, so they show whether anything else still does
    // once the test has let go.
    std::weak_ptr<PokerGameLayer> gone = screen;
    std::weak_ptr<PokerGameScene> sceneGone = scene;
    scene.reset();
    screen.reset();
    // One more pass lets the director drop what it holds after end(); a scene or screen alive
    // after that is kept by someone else.
    game::Director::sharedDirector().mainLoop();
    EXPECT_TRUE(sceneGone.expired());
    EXPECT_TRUE(gone.expired()) << gone.use_count();
    // The last screen belongs to the current game, so freeing it does clear the link and the
    // model, unlike the replaced screen above.
    EXPECT_FALSE(module().pokerNetwork);
    EXPECT_FALSE(module().myPlayer);
}

} // namespace
} // namespace game_link_test
