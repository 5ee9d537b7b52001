// The balloon game's guessing screen: entries by number whichever place they hold, balloons
// burst from the misses, the alphabet and words drawn, the results and the end's timing.
#include "tests/games/faller/FallerScreenTestSupport.h"

namespace {

using namespace faller_test;

TEST_F(FallerScreenTest, AJoinedGameBurstsOneBalloonPerMissAndLaterOnlyForANewMiss)
{
    startGame(false);
    // The opponent missed three letters of the local word, the local player two of the other.
    move(opponent(), entry(own(), "KOT", "O", "ABC"), entry(opponent(), "P_S", "", "XY"));
    EXPECT_EQ(layer->gameState(), FallerGameLayer::Guessing);
    EXPECT_EQ(balloonsShown(false), 7);
    EXPECT_EQ(balloonsShown(true), 8);
    EXPECT_EQ(layer->oppPlayer().qx_id(), opponent());
    EXPECT_EQ(layer->oppPlayer().nick(), QStringLiteral("Ala"));
    EXPECT_FALSE(layer->myPlayer().isMyTurn());
    EXPECT_TRUE(layer->oppPlayer().isMyTurn());
    EXPECT_EQ(gameHost->turns, QList<bool>{false});

    // The local player's hit bursts nothing; the opponent's new miss one of its balloons.
    move(own(), entry(own(), "KOT", "O", "ABC"), entry(opponent(), "PIS", "I", "XY"), "I", own());
    EXPECT_EQ(balloonsShown(true), 8);
    EXPECT_EQ(balloonsShown(false), 7);
    move(opponent(), entry(own(), "KOT", "O", "ABCD"), entry(opponent(), "PIS", "I", "XY"), "D", opponent());
    EXPECT_EQ(balloonsShown(false), 6);
    EXPECT_EQ(balloonsShown(true), 8);
    EXPECT_EQ(layer->oppPlayer().getBalloonValueAtIndex(3), QStringLiteral("0"));
    // A turn without the own entry changes nothing but still redraws.
    move(opponent(), entry("777", "X"), {});
    EXPECT_EQ(layer->myPlayer().playerWord(), QStringLiteral("KOT"));
    EXPECT_TRUE(letterLabel(QStringLiteral("PIS")));
}

TEST_F(FallerScreenTest, WordsLandByNumberWhenTheLocalPlayerIsPlayer2)
{
    startGame(false);
    move(own(), entry(opponent(), "P_S", "K", "Z"), entry(own(), "KOT", "OT", "Q"));
    EXPECT_EQ(layer->myPlayer().playerWord(), QStringLiteral("KOT"));
    EXPECT_EQ(layer->myPlayer().hitLet(), QStringLiteral("K"));
    EXPECT_EQ(layer->myPlayer().misLet(), QStringLiteral("Z"));
    EXPECT_EQ(layer->oppPlayer().playerWord(), QStringLiteral("P_S"));
    EXPECT_EQ(layer->oppPlayer().hitLet(), QStringLiteral("OT"));
    auto* word = dynamic_cast<game::Label*>(layer->letterLayer()->getChildByTag(FallerGameLayer::kWordToGuessTag));
    ASSERT_TRUE(word);
    EXPECT_EQ(word->string(), QStringLiteral("P_S"));
    EXPECT_EQ(word->position(), QPointF(320.0 / 12 - 5, 130));
    // The local word KOT: K white, O and T (the opponent's finds) red, in their places.
    ASSERT_TRUE(letterLabel(QStringLiteral("K  ")));
    ASSERT_TRUE(letterLabel(QStringLiteral(" OT")));
    EXPECT_EQ(letterLabel(QStringLiteral("K  "))->color(), game::kWhite);
    EXPECT_EQ(letterLabel(QStringLiteral(" OT"))->color(), (game::Color3B{255, 0, 0}));
    EXPECT_EQ(letterLabel(QStringLiteral(" OT"))->position(), QPointF(160 - 58, 115));
    // It is the local player's turn; its own guesses are grey keys.
    EXPECT_TRUE(layer->myPlayer().isMyTurn());
    EXPECT_EQ(letterLabel(QStringLiteral("TWÓJ RUCH"))->color(), (game::Color3B{67, 189, 52}));
    EXPECT_EQ(layer->board().getValueAtPosition(13), QStringLiteral("1")); // K
    EXPECT_EQ(layer->board().getValueAtPosition(32), QStringLiteral("1")); // Z
    EXPECT_EQ(layer->board().getValueAtPosition(19), QStringLiteral("0")); // O: the opponent's find
    EXPECT_EQ(letterLabel(QStringLiteral("Z"))->color(), (game::Color3B{190, 190, 190}));
    EXPECT_EQ(letterLabel(QStringLiteral("A"))->color(), game::kBlack);
    // The other player's turn.
    move(opponent(), entry(opponent(), "P_S", "K", "Z"), entry(own(), "KOT", "OT", "Q"));
    EXPECT_EQ(letterLabel(QStringLiteral("RUCH PRZECIWNIKA"))->color(), (game::Color3B{255, 0, 0}));
}

TEST_F(FallerScreenTest, TheLocalWordShowsTheOpponentsHitsInRed)
{
    struct Case {
        const char* word;
        const char* hits;
        const char* white;
        const char* red;
    };
    for (const Case c : {Case{"KOT", "OT", "K  ", " OT"}, Case{"KOT", "", "KOT", ""}, Case{"A KA", "A", "  K ", "A  A"}}) {
        const auto [white, red] = FallerGameLayer::wordWithProgress(QString::fromLatin1(c.word), QString::fromLatin1(c.hits));
        EXPECT_EQ(white, QString::fromLatin1(c.white)) << c.word << c.hits;
        EXPECT_EQ(red, QString::fromLatin1(c.red)) << c.word << c.hits;
    }
}

TEST_F(FallerScreenTest, KeysStandInThreeRowsAndOnlyFreeOnesAreTaken)
{
    struct Case {
        int index;
        QPointF at;
    };
    for (const Case c : {Case{0, {10, 98}}, Case{11, {285, 98}}, Case{12, {24, 66}}, Case{22, {274, 66}},
                         Case{23, {10, 34}}, Case{34, {285, 34}}})
        EXPECT_EQ(FallerGameLayer::keyPosition(c.index, 320, QSizeF(22, 22)), c.at) << c.index;

    startGame(false);
    move(own(), entry(own(), "KOT", "", "B"), entry(opponent(), "___", "", "A"));
    ASSERT_TRUE(keyNode(0));
    EXPECT_EQ(keyNode(0)->position(), QPointF(10, 98));
    EXPECT_EQ(keyNode(23)->position(), QPointF(10, 34));
    // A used key, a point between keys: nothing is sent.
    tapKey(0);
    game::TestDriver::tap(QPointF(33.5, 105));
    qxtest::drainEvents();
    EXPECT_TRUE(sentMoves().isEmpty());
    // A free key: its letter goes out once, and no touch is taken until the next turn.
    tapKey(20);
    tapKey(21);
    ASSERT_TRUE(serverGotMoves(1));
    EXPECT_EQ(sentMoves(), QStringList{"GUESS Q"});
    EXPECT_FALSE(layer->myPlayer().isMyTurn());
    EXPECT_EQ(layer->board().getValueAtPosition(20), QStringLiteral("1"));
}

TEST_F(FallerScreenTest, DayAndNightFollowTheLocalHour)
{
    struct Case {
        int hour;
        int minute;
        bool day;
    };
    for (const Case c : {Case{0, 30, true}, Case{9, 0, true}, Case{17, 59, true}, Case{18, 0, false}, Case{23, 59, false}})
        EXPECT_EQ(FallerGameLayer::isDayAt(QDateTime(QDate(2026, 12, 15), QTime(c.hour, c.minute), Qt::LocalTime)), c.day)
            << c.hour << ":" << c.minute;
}

TEST_F(FallerScreenTest, ABurstBalloonsStringHangsStraightDown)
{
    startGame(false);
    move(own(), entry(own(), "KOT", "", ""), entry(opponent(), "___", "", "AB"));
    const auto lines = layer->balloonStrings();
    ASSERT_EQ(lines.size(), 20u);
    // The local player's first two balloons are gone: their strings hang from the hand.
    for (int i : {0, 1}) {
        EXPECT_EQ(lines[i].from.x(), lines[i].to.x()) << i;
        EXPECT_EQ(lines[i].from.y() - lines[i].to.y(), 5 - 100 + 200) << i;
    }
    EXPECT_NE(lines[2].from.x(), lines[2].to.x());
    EXPECT_GT(lines[2].to.y(), lines[2].from.y());
    EXPECT_GT(lines[10].to.y(), lines[10].from.y());
}

TEST_F(FallerScreenTest, TheLoserFallsAtTwoSecondsAndTheEndPopUpOpensAtFourThenFloats)
{
    startGame(false);
    move(own(), entry(own(), "KOT", "", ""), entry(opponent(), "PIES", "", ""));
    layer->parseResultWithPlayer1Player2WinnerCause(entry(own(), "KOT", "", ""), entry(opponent(), "PIES", "PIES", ""),
                                                    own(), "NORMAL");
    EXPECT_EQ(layer->gameState(), FallerGameLayer::Finished);
    EXPECT_TRUE(layer->myPlayer().isWinner());
    EXPECT_TRUE(GameManager::sharedGameManager()->getResult());
    EXPECT_TRUE(layer->network()->mineDisconnect());
    game::Node* loser = layer->playerLayer(false);
    const qreal start = loser->position().y();
    EXPECT_TRUE(node(FallerGameLayer::kFallTag));
    advance(1.95);
    EXPECT_EQ(loser->position().y(), start);
    advance(0.1);
    EXPECT_LT(loser->position().y(), start);
    advance(1.85);
    EXPECT_FALSE(node(FallerGameLayer::kPopUpWindowTag));
    advance(0.15);
    ASSERT_TRUE(node(FallerGameLayer::kPopUpWindowTag));
    EXPECT_NEAR(loser->position().y(), start - 1000, 1);
    EXPECT_FALSE(node(FallerGameLayer::kPopUpTextTag));
    advance(2.85);
    EXPECT_EQ(node(FallerGameLayer::kPopUpWindowTag)->position(), QPointF(160, 265));
    EXPECT_EQ(node(FallerGameLayer::kPopUpPictureTag)->position(), QPointF(160, 180));
    EXPECT_EQ(node(FallerGameLayer::kPopUpMenuTag)->position(), QPointF(160, 75));
    advance(0.3);
    EXPECT_LT(node(FallerGameLayer::kPopUpWindowTag)->position().y(), 265);
    EXPECT_LT(node(FallerGameLayer::kPopUpPictureTag)->position().y(), 180);
    EXPECT_EQ(node(FallerGameLayer::kPopUpMenuTag)->position(), QPointF(160, 75));
}

TEST_F(FallerScreenTest, ResultsByCause)
{
    struct Case {
        const char* cause;
        QString winner;
        int state;
        bool popUp;
        const char* text;
    };
    const Case cases[] = {
        {"DRAW", QStringLiteral("draw"), FallerGameLayer::Draw, true, nullptr},
        {"DRAW", own(), FallerGameLayer::Draw, false, nullptr},
        {"SURRENDER", own(), FallerGameLayer::Surrendered, true, "Twój przeciwnik się poddał!"},
        {"SURRENDER", opponent(), FallerGameLayer::Surrendered, true, "Poddałeś się!"},
        {"TIMEOUT", own(), FallerGameLayer::Guessing, false, nullptr},
    };
    for (const Case& c : cases) {
        startGame(false);
        move(own(), entry(own(), "KOT"), entry(opponent(), "___"));
        layer->parseResultWithPlayer1Player2WinnerCause(entry(own(), "KOT"), entry(opponent(), "PIS"), c.winner,
                                                        QString::fromLatin1(c.cause));
        EXPECT_EQ(layer->gameState(), c.state) << c.cause;
        EXPECT_EQ(node(FallerGameLayer::kPopUpWindowTag) != nullptr, c.popUp) << c.cause;
        EXPECT_TRUE(layer->network()->mineDisconnect()) << c.cause;
        EXPECT_EQ(gameHost->turns.back(), false);
        if (c.text) {
            auto* label = dynamic_cast<game::Label*>(node(FallerGameLayer::kPopUpTextTag));
            ASSERT_TRUE(label) << c.cause;
            EXPECT_EQ(label->string(), QString::fromUtf8(c.text));
        }
        if (QString::fromLatin1(c.cause) == "DRAW") {
            // A bare background: the picture and the land, then the pop-up's parts if any.
            EXPECT_TRUE(node(FallerGameLayer::kBackgroundTag)) << c.cause;
            EXPECT_FALSE(layer->letterLayer()) << c.cause;
            EXPECT_EQ(layer->children().size(), c.popUp ? 2u + 4u : 2u) << c.cause;
        }
        layer.reset();
        GameManager::sharedGameManager()->quitGame();
    }
}

// The invitation itself is sent in the demo's whole game (it needs a signed-in profile): here
// the profile is offline, so the first press meets the offline alert and a second does nothing.
TEST_F(FallerScreenTest, PlayAgainActsOnceAndTheOtherButtonsLeave)
{
    startGame(false);
    layer->parseResultWithPlayer1Player2WinnerCause(entry(own(), "KOT"), entry(opponent(), "PIS"), "draw", "DRAW");
    layer->buttonOnceAgainPressed();
    layer->buttonOnceAgainPressed();
    EXPECT_TRUE(layer->onceAgainWasPressed());
    EXPECT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
    EXPECT_TRUE(invitations.sent().isEmpty());

    // The other two buttons leave.
    struct Case {
        void (FallerGameLayer::*press)();
        const char* to;
    };
    for (const Case c : {Case{&FallerGameLayer::buttonShowOtherGamesPressed, "list"},
                         Case{&FallerGameLayer::buttonClosePressed, "chat"}}) {
        gameHost->calls.clear();
        ((*layer).*c.press)();
        EXPECT_EQ(gameHost->calls, QStringList{QString::fromLatin1(c.to)});
    }
}

// The host's bar lies over the top of the layer: the sky has to reach up under it in each of the
// three backgrounds, or a black strip shows between the sky and the bar.
TEST_F(FallerScreenTest, TheSkyFillsTheLayerUpToTheHostsBarInEveryBackground)
{
    const auto skyCoversTheLayer = [&](const char* state) {
        SCOPED_TRACE(state);
        game::Node* sky = node(FallerGameLayer::kBackgroundTag);
        ASSERT_TRUE(sky);
        const QRectF box = sky->boundingBox();
        EXPECT_LE(box.x(), 0);
        EXPECT_GE(box.x() + box.width(), layer->screenWidth());
        EXPECT_LE(box.y(), 0);
        EXPECT_GE(box.y() + box.height(), game::Director::sharedDirector().winSize().height());
    };
    startGame(false);
    skyCoversTheLayer("word entry");
    move(opponent(), entry(own(), "KOT"), entry(opponent(), "PIS"));
    skyCoversTheLayer("guessing");
    layer->parseResultWithPlayer1Player2WinnerCause(entry(own(), "KOT"), entry(opponent(), "PIS"), "draw", "DRAW");
    skyCoversTheLayer("draw");
}

} // namespace
