// The draughts screen: the turned board, the moves it offers and sends, the server's moves on
// its models, the markers, the pop-ups.
#include "tests/games/draughts/DraughtsTestSupport.h"

#include "tests/games/PopUpLayoutCheck.h"

#include "games/draughts/DraughtsGameScene.h"
#include "platform/game/Label.h"
#include "platform/game/Sprite.h"
#include "platform/game/Texture2D.h"

namespace draughts_test {
namespace {

// Plays both sides of a draughts game against the layer: each test opens a layer, gives it a board
// through deal() or feeds it pop-up calls, then sends taps or server moves and reads back models,
// sprites and sent messages. Fields are two digits, row then column, and a "K" behind them marks a
// king. Taps use the screen's orientation while dealt positions and sent moves use the server's,
// so the two differ for a black player. Moves that leave the layer cross the link to the test
// server, so the tests wait for them with runUntil; timed effects run on advance().
class DraughtsGameLayerTest : public DraughtsTest {
protected:
    // A whole board of the own player (white or black) and the opponent, the own turn with moves.
    void deal(DraughtsGameLayer& layer, bool white, const QStringList& mine, const QStringList& theirs,
              const QStringList& legal, bool myTurn = true)
    {
        // The opponent's state goes first and the own one second, with opposite colours; swapping
        // them would deal each side the other's pieces. The last argument stays null in every
        // deal.
        layer.setupFullBoardStateResultPlayer2AndPlayerAndLegalMovesData(
            state(kOppId, !white, theirs), state(kOwnId, white, mine), myTurn ? kOwnId : kOppId,
            QJsonArray::fromStringList(legal), QJsonValue::Null);
    }
    // A tap at the centre of a field in the screen's orientation.
    static void tap(DraughtsGameLayer& layer, int a, int b)
    {
        // fieldCorner gives the lower-left corner, so half a field is added on both axes to reach
        // the centre.
        const QPointF point = layer.fieldCorner(a, b) + QPointF(layer.fieldSize().width() / 2, layer.fieldSize().height() / 2);
        // The end of a touch is delivered only if its beginning was claimed, so a tap the layer
        // declines has no second half.
        if (layer.touchBeganAt(point))
            layer.touchEndedAt(point);
    }
    static QStringList labels(game::Node* node)
    {
        // Collected depth first, a node before its children, so the texts come out in child order
        // and the title of a pop-up precedes its message. A null node gives an empty list.
        QStringList out;
        if (!node)
            return out;
        if (auto* label = dynamic_cast<game::Label*>(node))
            out << label->string();
        for (const auto& child : node->children())
            out << labels(child.get());
        return out;
    }
    static int childrenWithTag(const game::Node& node, int tag)
    {
        // Looks at direct children only; a tagged node deeper in the tree is not counted.
        return int(std::count_if(node.children().begin(), node.children().end(),
                                 [tag](const auto& child) { return child->tag() == tag; }));
    }
};

// Turning maps row r, column c to 7-r, 7-c, so the server's 07 becomes screen field 70. The piece
// counts are worked out from a full set of twelve.
TEST_F(DraughtsGameLayerTest, TheBlackPlayerSeesTheBoardTurnedAndCountsItsLostPieces)
{
    auto layer = openLayer(13);
    // The waiting node stands in until the first full board arrives, which removes it and sets
    // didLoad().
    EXPECT_TRUE(layer->getChildByTag(DraughtsGameLayer::kWaitingTag));
    EXPECT_FALSE(layer->didLoad());
    const QStringList nine{"07", "50", "52", "54", "56", "61", "63", "65", "67"};
    deal(*layer, false, nine, {"10"}, {});
    EXPECT_TRUE(layer->didLoad());
    EXPECT_FALSE(layer->getChildByTag(DraughtsGameLayer::kWaitingTag));
    // Despite its name, draughtsLeft() holds the pieces already lost: 12 - 9 = 3 here, and 12 - 1
    // = 11 for the opponent.
    EXPECT_EQ(layer->myDPlayer().draughtsLeft(), 3);
    EXPECT_EQ(layer->oppDPlayer().draughtsLeft(), 11);
    EXPECT_FALSE(layer->myDPlayer().amIWhite());
    EXPECT_TRUE(layer->oppDPlayer().amIWhite());
    ASSERT_EQ(layer->movableSprites().size(), 9u);
    // The server's 07 (row 0, column 7) is the top-left field of the black player's screen.
    const QPointF topLeft = layer->fieldCorner(7, 0);
    // The board's left edge is at x 16, and its upper edge lies 3 points below screenHeight();
    // another 36 down, one field, is the lower corner of the top row.
    EXPECT_EQ(topLeft, QPointF(16, layer->screenHeight() - 3 - 36));
    // Sprites follow the order of the dealt pieces, so the front one belongs to "07". It is drawn
    // one point below the corner of its field.
    EXPECT_EQ(layer->movableSprites().front()->position(), topLeft - QPointF(0, 1));
    EXPECT_EQ(layer->screenHeight(), int(game::Director::sharedDirector().winSize().height()) - 80);
}

// Follows one move through both turns: the server's 21-32 is held as 56-45, since 21 becomes 56
// and 32 becomes 45, and is turned back before it is sent.
TEST_F(DraughtsGameLayerTest, TheBlackPlayersMoveIsOfferedTurnedAndSentBackAsTheServerWroteIt)
{
    auto layer = openLayer(13);
    // Two of the four entries are malformed: "2x-33" has a letter where a digit belongs, and
    // "25-36K9" has a character left over after the king mark. The other two keep their order.
    deal(*layer, false, {"21", "25"}, {"70"}, {"21-32", "2x-33", "25-36K9", "25-36"});
    // What does not fit the notation is never offered.
    EXPECT_EQ(layer->board().legalMoves(), (QStringList{"56-45", "52-41"}));
    // Screen field 56 is the server's 21. Selecting it narrows the offer to moves starting there,
    // so 52-41 drops out and one target sprite remains.
    tap(*layer, 5, 6);
    EXPECT_TRUE(layer->pressedChecker());
    EXPECT_EQ(layer->availableMoves(), QStringList{"56-45"});
    EXPECT_EQ(layer->availableSprites().size(), 1u);
    tap(*layer, 4, 5);
    EXPECT_FALSE(layer->pressedChecker());
    ASSERT_TRUE(qxtest::runUntil([&] { return !sentMoves().isEmpty(); }));
    EXPECT_EQ(sentMoves(), QStringList{"21-32"});
}

// The own player is white, so nothing is turned and the strings can be compared with the server's
// directly. The arguments after the move are the player who made it, the player now on turn and
// that player's legal moves.
TEST_F(DraughtsGameLayerTest, TheServersMovesChangeTheModels)
{
    auto layer = openLayer(12);
    // Field 34 is listed both as a man and as a king, to show that a capture clears a field
    // whichever way its piece is written.
    deal(*layer, true, {"34", "34K", "01", "65"}, {"23", "76K"}, {}, false);
    // From 23 to 45 the jump passes over 34, so both entries for that field go and 12 - 2 = 10
    // pieces count as lost. The target also becomes the last move, row 4 and column 5.
    layer->updateBoardAndPlayerAndTurnAndLegalMoves("23x45", kOppId, kOwnId, QJsonArray{"01-12"});
    EXPECT_EQ(layer->myDPlayer().pieces(), (QStringList{"01", "65"}));
    EXPECT_EQ(layer->oppDPlayer().pieces(), (QStringList{"45", "76K"}));
    EXPECT_EQ(layer->myDPlayer().draughtsLeft(), 10);
    EXPECT_EQ(std::pair(layer->lastMoveX(), layer->lastMoveY()), std::pair(4, 5));
    EXPECT_TRUE(layer->myDPlayer().isMyTurn());
    EXPECT_EQ(layer->board().legalMoves(), QStringList{"01-12"});
    // A flying king takes what lies between; its entry stays a king.
    layer->updateBoardAndPlayerAndTurnAndLegalMoves("76Kx10K", kOppId, kOwnId, {});
    // The diagonal from 76 to 10 runs over 65, 54, 43, 32 and 21; only 65 holds an own piece, so
    // 01 survives.
    EXPECT_EQ(layer->myDPlayer().pieces(), QStringList{"01"});
    EXPECT_EQ(layer->oppDPlayer().pieces(), (QStringList{"45", "10K"}));
    EXPECT_TRUE(layer->board().legalMoves().isEmpty());
    // A promotion: the entry takes the "K" behind the target.
    layer->updateBoardAndPlayerAndTurnAndLegalMoves("01-12", kOwnId, kOppId, {});
    layer->updateBoardAndPlayerAndTurnAndLegalMoves("12-23K", kOwnId, kOppId, {});
    EXPECT_EQ(layer->myDPlayer().pieces(), QStringList{"23K"});
    // A move that does not fit changes nothing.
    layer->updateBoardAndPlayerAndTurnAndLegalMoves("99-88", kOppId, kOwnId, {});
    // Row 9 and column 9 are off the board and no piece stands there, so the opponent's list must
    // come through unchanged.
    EXPECT_EQ(layer->oppDPlayer().pieces(), (QStringList{"45", "10K"}));
}

// One piece walks 50, 41, 32, 10, 01 and then a second one moves. The marker has to vanish on
// reaching row 0 and come back with the next move, so a stale marker fails as surely as a missing
// one.
TEST_F(DraughtsGameLayerTest, TheLastMoveIsMarkedUnlessItsTargetLiesOnRowZero)
{
    auto layer = openLayer(13);
    struct Case {
        const char* move;
        bool marked;
    };
    deal(*layer, true, {"12", "21"}, {"50", "52"}, {}, false);
    EXPECT_FALSE(layer->getChildByTag(DraughtsGameLayer::kLastMoveTag)); // a new screen has none
    // "32x10" ends on row 1, column 0 and is marked, while "10-01" ends on row 0, column 1 and is
    // not: the row decides, not the column.
    for (const Case c : {Case{"50-41", true}, Case{"41-32", true}, Case{"32x10", true}, Case{"10-01", false}, Case{"52-43", true}}) {
        // The opponent is passed both as mover and as next on turn, so the same side can move
        // through the whole sequence.
        layer->updateBoardAndPlayerAndTurnAndLegalMoves(QString::fromLatin1(c.move), kOppId, kOppId, {});
        EXPECT_EQ(layer->getChildByTag(DraughtsGameLayer::kLastMoveTag) != nullptr, c.marked) << c.move;
    }
}

TEST_F(DraughtsGameLayerTest, SelectingATargetAndDroppingTheSelection)
{
    auto layer = openLayer(13);
    // Pieces 21 and 25 have captures and 01 has none, which gives the first tap a piece that may
    // not move while others must.
    deal(*layer, true, {"21", "25", "01"}, {"32", "34", "54"}, {"21x43x25", "21x43x65", "25x43"});
    // A piece with no move while a capture is due: every piece that must capture blinks once.
    tap(*layer, 0, 1);
    EXPECT_FALSE(layer->pressedChecker());
    // The three hints match the number of listed captures, not of pieces: 21 starts two of them
    // and 25 one.
    EXPECT_EQ(childrenWithTag(*layer, DraughtsGameLayer::kCaptureHintTag), 3);
    advance(3.0);
    EXPECT_EQ(childrenWithTag(*layer, DraughtsGameLayer::kCaptureHintTag), 0);
    // A tap elsewhere after selecting drops the selection.
    tap(*layer, 2, 1);
    // The capture 25x43 also lands on 43 but starts elsewhere, so it is not among the moves of the
    // selected piece.
    EXPECT_EQ(layer->availableMoves(), (QStringList{"21x43x25", "21x43x65"}));
    EXPECT_TRUE(layer->justChecked());
    tap(*layer, 6, 6);
    EXPECT_FALSE(layer->pressedChecker());
    EXPECT_TRUE(layer->availableMoves().isEmpty());
    EXPECT_FALSE(layer->getChildByTag(DraughtsGameLayer::kMarkersTag));
    // Two moves share the target: the first listed is played.
    tap(*layer, 2, 1);
    // Field 43 is the first landing field of both captures, not their end. Tapping it is enough to
    // send the whole chain, so 21x43x65 cannot be picked this way.
    tap(*layer, 4, 3);
    ASSERT_TRUE(qxtest::runUntil([&] { return !sentMoves().isEmpty(); }));
    EXPECT_EQ(sentMoves(), QStringList{"21x43x25"});

    // Without a capture due, a piece with no move shows nothing.
    deal(*layer, true, {"21", "01"}, {"76"}, {"21-32"});
    // The same piece as in the first tap, but the only legal move is now a plain one, written with
    // "-" instead of "x", so no hint is due.
    tap(*layer, 0, 1);
    EXPECT_EQ(childrenWithTag(*layer, DraughtsGameLayer::kCaptureHintTag), 0);
    // Not the own turn: touches on the board are not claimed.
    deal(*layer, true, {"21"}, {"76"}, {"21-32"}, false);
    EXPECT_FALSE(layer->touchBeganAt(layer->fieldCorner(2, 1) + QPointF(18, 18)));
}

TEST_F(DraughtsGameLayerTest, TheLettersStandOnTheTopRowAndTheNumbersBesideTheRows)
{
    // On the 480-point window the board lies 21 points higher than on a 460-point one.
    auto layer = openLayer(13);
    deal(*layer, true, {"20"}, {"77"}, {"20-31"});
    // Finds a sprite by the file name at the end of its texture key; the leading slash keeps a
    // longer name with the same ending from matching. Returns null if no direct child shows the
    // image.
    const auto drawn = [&](const QString& image) -> const game::Node* {
        for (const auto& child : layer->children())
            if (const auto* sprite = dynamic_cast<const game::Sprite*>(child.get());
                sprite && sprite->texture() && sprite->texture()->key().endsWith(u'/' + image))
                return sprite;
        return nullptr;
    };
    const game::Node* letters = drawn(QStringLiteral("bg_letters.png"));
    const game::Node* numbers = drawn(QStringLiteral("bg_numbers.png"));
    ASSERT_TRUE(letters && numbers);
    // The corners are lower-left ones, so the upper edge of the board needs one more field height
    // on top of row 7.
    const qreal top = layer->fieldCorner(7, 0).y() + layer->fieldSize().height();
    const qreal bottom = layer->fieldCorner(0, 0).y();
    EXPECT_EQ(letters->boundingBox().left(), layer->fieldCorner(0, 0).x());
    EXPECT_EQ(letters->boundingBox().y(), top - 1); // engine rectangles: y is the lower edge
    EXPECT_EQ(numbers->boundingBox().right(), layer->fieldCorner(0, 0).x());
    EXPECT_EQ(numbers->boundingBox().y(), bottom - 1);
    // The numbers picture must be exactly as tall as the eight rows, or its figures would drift
    // away from them.
    EXPECT_EQ(numbers->boundingBox().height(), top - bottom);
}

TEST_F(DraughtsGameLayerTest, TheHelpPageComesOnlyAfterTheFirstBoardAndGoesWithTheNextTouch)
{
    auto layer = openLayer(13);
    const QPointF helpZone(160, 30);
    // The same point is touched before and after the deal, so only the arrival of a board can
    // explain the different outcome.
    layer->touchBeganAt(helpZone);
    EXPECT_FALSE(layer->helpScreen());
    deal(*layer, true, {"21"}, {"76"}, {"21-32"});
    EXPECT_TRUE(layer->touchBeganAt(helpZone));
    EXPECT_TRUE(layer->helpScreen());
    EXPECT_TRUE(layer->getChildByTag(DraughtsGameLayer::kHelpTag));
    // This field holds a piece with a legal move, so a touch that also went through to the board
    // would have something to select.
    EXPECT_TRUE(layer->touchBeganAt(layer->fieldCorner(2, 1) + QPointF(18, 18)));
    EXPECT_FALSE(layer->helpScreen());
    EXPECT_FALSE(layer->pressedChecker()); // the touch only closed the page
    EXPECT_FALSE(layer->getChildByTag(DraughtsGameLayer::kHelpTag));
}

TEST_F(DraughtsGameLayerTest, TheResultShowsItsTextAndClosesTheLink)
{
    struct Case {
        bool iWon;
        const char* cause;
        const char* message;
    };
    // A draw has one text whoever is named as winner. TIMEOUT has no text, and its null message
    // stands for a result without a pop-up.
    const Case cases[] = {
        {true, "NORMAL", "Zwycięstwo :) Wszystkie pionki przeciwnika są zbite!"},
        {true, "DRAW", "Remis!"},
        {true, "SURRENDER", "Twój przeciwnik się poddał!"},
        {false, "NORMAL", "Przegrana :( Wszystkie pionki stracone..."},
        {false, "DRAW", "Remis!"},
        {false, "SURRENDER", "Poddałeś się!"},
        {false, "TIMEOUT", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        auto layer = openLayer(13);
        deal(*layer, true, {"21"}, {"76"}, {"21-32"});
        // The four empty arguments are the move, its player, the turn and the legal moves; only
        // the winner and the cause carry anything here.
        layer->updateBoardAndPlayerAndTurnAndLegalMovesIsEndOfGameCause({}, {}, {}, {}, c.iWon ? kOwnId : kOppId,
                                                                         QString::fromLatin1(c.cause));
        EXPECT_TRUE(GameManager::sharedGameManager()->getResult());
        EXPECT_TRUE(layer->draughtsGameNetwork()->mineDisconnect());
        EXPECT_FALSE(layer->myDPlayer().isMyTurn());
        EXPECT_EQ(layer->lastMoveX(), 0);
        if (!c.message) {
            EXPECT_FALSE(layer->popUp());
            // Even without a pop-up the result is recorded, the link closed and the turn ended,
            // which is why those checks stand before this point.
            continue;
        }
        EXPECT_TRUE(layer->popUpScreen());
        EXPECT_EQ(labels(layer->getChildByTag(DraughtsGameLayer::kPopUpTag)),
                  (QStringList{"Koniec gry!", QString::fromUtf8(c.message)}));
        // However long the message, it reads between the title and the buttons.
        EXPECT_EQ(popup_test::popUpLayoutFaults(*layer->getChildByTag(DraughtsGameLayer::kPopUpTag)), QStringList());
        // Board touches are swallowed while the pop-up is up.
        EXPECT_TRUE(layer->touchBeganAt(layer->fieldCorner(2, 1) + QPointF(18, 18)));
        EXPECT_FALSE(layer->pressedChecker());
    }
}

TEST_F(DraughtsGameLayerTest, DrawDialogsAndPlayAgainOnlyOnce)
{
    auto layer = openLayer(12);
    deal(*layer, true, {"21"}, {"76"}, {"21-32"});
    // The button list selects the dialog: a lone "CANCEL" belongs to the player who offered the
    // draw, "YES" with "NO" to the one who is asked.
    layer->showDialogPopUp({"CANCEL"});
    EXPECT_EQ(labels(layer->popUp()), (QStringList{"REMIS", DraughtsGameLayer::kDrawOffered}));
    EXPECT_EQ(popup_test::popUpLayoutFaults(*layer->popUp()), QStringList());
    layer->reactOnPopUp("NO");
    EXPECT_FALSE(layer->popUp());
    EXPECT_FALSE(layer->popUpScreen());
    layer->showDialogPopUp({"YES", "NO"});
    EXPECT_EQ(labels(layer->popUp()), (QStringList{"REMIS", DraughtsGameLayer::kDrawAsked}));
    EXPECT_EQ(popup_test::popUpLayoutFaults(*layer->popUp()), QStringList());
    // The opponent's move meanwhile redraws the board under the pop-up, which stays.
    layer->updateBoardAndPlayerAndTurnAndLegalMoves("76-65", kOppId, kOwnId, {});
    EXPECT_TRUE(layer->getChildByTag(DraughtsGameLayer::kPopUpTag));
    layer->reactOnPopUp("MAYBE");
    EXPECT_TRUE(layer->popUp()); // only the three answers remove it
    // popUp() and popUpScreen() are separate states: an unknown answer leaves the pop-up in place
    // yet ends the popUpScreen() state.
    EXPECT_FALSE(layer->popUpScreen());
    layer->showDialogPopUp({"YES", "NO"});
    // Pressing the button clears popUpScreen() at once, but the pop-up itself goes only when the
    // answer has made its way back from the server.
    layer->buttonDrawPressedNO();
    EXPECT_FALSE(layer->popUpScreen());
    ASSERT_TRUE(qxtest::runUntil([&] { return lastFromOwn().contains(R"("resp":"NO")"); }));
    // The server tells both players the answer, which takes the pop-up away.
    ASSERT_TRUE(qxtest::runUntil([&] { return !layer->popUp(); }));
    // Three buttons fit neither dialog, so nothing is shown.
    layer->showDialogPopUp({"A", "B", "C"});
    EXPECT_FALSE(layer->popUp());

    layer->buttonPopUp();
    EXPECT_TRUE(layer->onceAgainWasPressed());
    const auto first = layer->invitationsAPI();
    ASSERT_TRUE(first);
    layer->buttonPopUp();
    // Compared by identity: a second press that started another invitation would put a different
    // object here.
    EXPECT_EQ(layer->invitationsAPI(), first);
}

TEST_F(DraughtsGameLayerTest, TheSceneHoldsTheScreenAndClosesItsLinkWhenItGoes)
{
    auto scene = DraughtsGameScene::initWithContextAppIDWithOpponentNameOppID(context, "12", "Ala", kOppId);
    ASSERT_TRUE(scene->myDraughtsLayer());
    EXPECT_EQ(scene->children().size(), 1u);
    EXPECT_EQ(scene->myDraughtsLayer()->draughtsType(), 12);
    EXPECT_EQ(scene->myDraughtsLayer()->appID(), "12");
    EXPECT_EQ(scene->myDraughtsLayer()->oppName(), "Ala");
    // This shared pointer keeps the link alive after the scene is gone, so that mineDisconnect()
    // can still be read then.
    const std::shared_ptr<GameNetworkManager> link = scene->myDraughtsLayer()->draughtsGameNetwork();
    links.push_back(link);
    ASSERT_TRUE(joined(link));
    EXPECT_EQ(link->extension(), "ZendalDraughts");
    // The count is taken after joining, so the login message is already in it and the next one to
    // arrive is the draw offer.
    const qsizetype sent = server.receivedFrom(kOwn).size();
    scene->makeDrawInGame();
    ASSERT_TRUE(serverHas(sent + 1));
    EXPECT_TRUE(lastFromOwn().contains(R"("c":"dial")"));
    EXPECT_FALSE(link->mineDisconnect());
    // Destroying the scene has to close the link by itself, as nothing here calls
    // disconnectFromGame(). The flag is set at once, while the server notices the closed
    // connection later.
    scene.reset();
    EXPECT_TRUE(link->mineDisconnect());
    EXPECT_TRUE(qxtest::runUntil([&] { return server.openConnections() == 0; }));
}

} // namespace
} // namespace draughts_test
