// The loopback server's poker rules as a link sees them: hands, folds, all-ins, split pots,
// the end of a series and the blinds.
#include "tests/games/GameLinkTestSupport.h"
#include "tests/games/poker/PokerRecordingLayer.h"

#include "games/poker/PokerGameNetwork.h"
#include "tests/peer/games/PokerRules.h"

namespace game_link_test {
namespace {

// A card number is four times the rank plus the suit, with the two as rank 0: 48 / 4 = 12 is an
// ace, and 15 / 4 = 3 is a five.
TEST(PokerRulesHands, BestHandsOfSevenCards)
{
    // The five chosen cards include the kickers. In the ONE_PAIR row the twos 0 and 1 stay with
    // the three highest others, 24, 33 and 46, while 10 and 15 drop out.
    const struct {
        std::vector<int> cards;
        const char* type;
        std::vector<int> chosen; // sorted
    } cases[] = {
        {{0, 5, 10, 15, 24, 33, 46}, "HIGH_CARD", {10, 15, 24, 33, 46}},
        {{0, 1, 10, 15, 24, 33, 46}, "ONE_PAIR", {0, 1, 24, 33, 46}},
        {{0, 1, 10, 11, 24, 33, 46}, "TWO_PAIRS", {0, 1, 10, 11, 46}},
        {{0, 1, 2, 15, 24, 33, 46}, "THREE_OF_A_KIND", {0, 1, 2, 33, 46}},
        {{0, 5, 10, 15, 16, 33, 46}, "STRAIGHT", {0, 5, 10, 15, 16}},
        {{48, 2, 5, 10, 15, 33, 46}, "STRAIGHT", {2, 5, 10, 15, 48}}, // the ace counts low
        {{0, 8, 16, 24, 36, 1, 46}, "FLUSH", {0, 8, 16, 24, 36}},
        {{0, 1, 2, 15, 14, 33, 46}, "FULL_HOUSE", {0, 1, 2, 14, 15}},
        {{0, 1, 2, 3, 14, 33, 46}, "FOUR_OF_KIND", {0, 1, 2, 3, 46}},
        {{32, 36, 40, 44, 48, 1, 2}, "STRAIGHT_FLUSH", {32, 36, 40, 44, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto value = peer::PokerRules::bestHand(c.cards);
        EXPECT_EQ(value.type, QString::fromLatin1(c.type));
        // Sorted because the row lists its cards in ascending order, so the order bestHand()
        // returns them in does not matter here.
        std::sort(value.cards.begin(), value.cards.end());
        EXPECT_EQ(value.cards, c.chosen);
    }
    // Kickers decide within a type; suits never do.
    EXPECT_GT(peer::PokerRules::bestHand({48, 49, 20, 24, 28}).key, peer::PokerRules::bestHand({48, 49, 20, 24, 0}).key);
    // Both hands are a pair of aces with 7, 8 and 9, only in other suits, so their keys must be
    // equal for a pot to be split.
    EXPECT_EQ(peer::PokerRules::bestHand({48, 49, 20, 24, 28}).key, peer::PokerRules::bestHand({50, 51, 21, 25, 29}).key);
}

// Plays the rules through a real link with a recording layer in place of the screen. The server
// holds the same rules object as the test, so a test scripts hands, bot moves and chips on it
// first and calls openLink() afterwards, because the bot can act as soon as the link has joined.
class PokerRulesTest : public GameLinkTest {
protected:
    void SetUp() override
    {
        GameLinkTest::SetUp();
        server.addBot(kOpponent);
        server.setRules(10, rules);
    }
    void openLink()
    {
        link = open<PokerGameNetwork>(10, layer);
        ASSERT_TRUE(joined(link));
    }
    // The replies of one kind the layer got, parsed.
    std::vector<QJsonObject> replies(const QString& kind) const
    {
        // Built anew from the whole record on each call, so the result covers every hand so far.
        // The space after the kind belongs to the prefix: for "turn" the JSON starts at index 5.
        std::vector<QJsonObject> out;
        for (const QString& call : layer->calls)
            if (call.startsWith(kind + u' '))
                out.push_back(QJsonDocument::fromJson(call.mid(kind.size() + 1).toUtf8()).object());
        return out;
    }
    // Waits for the `count`th turn that is the own player's.
    bool ownTurns(std::size_t count)
    {
        // Counts from the opening of the link, not from the current hand, so a test that waits
        // again must ask for a higher count.
        return qxtest::runUntil([&] {
            std::size_t own = 0;
            for (const QJsonObject& turn : replies(QStringLiteral("turn")))
                own += turn.value(QStringLiteral("p")).toString() == QStringLiteral("12345");
            return own >= count;
        });
    }
    // The latest turn of either player. Wait for a turn first, since back() on an empty vector is
    // undefined.
    QJsonObject lastTurn() const { return replies(QStringLiteral("turn")).back(); }
    // The own player's turns in the `hand`th hand (from 1): those heard after the results of
    // the hand before. A hand may give the own player two turns, so counting all of them would
    // let the next hand begin on a turn of the last.
    std::vector<QJsonObject> ownTurnsInHand(std::size_t hand) const
    {
        std::vector<QJsonObject> out;
        std::size_t results = 0;
        for (const QString& call : layer->calls) {
            // A results line closes a hand. For hand 2, turns count only while exactly one results
            // line has gone by, so the turns of hand 1 and hand 3 stay out.
            if (call.startsWith(QStringLiteral("results ")))
                ++results;
            else if (results + 1 == hand && call.startsWith(QStringLiteral("turn "))) {
                const QJsonObject turn = QJsonDocument::fromJson(call.mid(5).toUtf8()).object();
                if (turn.value(QStringLiteral("p")).toString() == QStringLiteral("12345"))
                    out.push_back(turn);
            }
        }
        return out;
    }
    static QJsonObject own(const QJsonObject& reply)
    {
        for (const QJsonValue& entry : reply.value(QStringLiteral("ps")).toArray())
            if (entry.toObject().value(QStringLiteral("u_n")).toString() == QStringLiteral("12345"))
                return entry.toObject();
        // With no matching seat the empty object makes later reads give 0 or an empty array
        // instead of crashing.
        return {};
    }
    static QJsonObject other(const QJsonObject& reply)
    {
        // The first seat that is not the own player's, which is enough at a table of two.
        for (const QJsonValue& entry : reply.value(QStringLiteral("ps")).toArray())
            if (entry.toObject().value(QStringLiteral("u_n")).toString() != QStringLiteral("12345"))
                return entry.toObject();
        return {};
    }
    static peer::PokerRules::Hand hand(std::array<int, 2> mine, std::array<int, 2> bots, std::array<int, 5> board)
    {
        // Hole cards are keyed by player id, and the board is in dealing order: the first three
        // cards come together, then one and one.
        peer::PokerRules::Hand h;
        h.hole[kOwn] = mine;
        h.hole[kOpponent] = bots;
        h.board = board;
        return h;
    }

    std::shared_ptr<peer::PokerRules> rules = std::make_shared<peer::PokerRules>(3);
    std::shared_ptr<PokerRecordingLayer> layer = std::make_shared<PokerRecordingLayer>();
    std::shared_ptr<PokerGameNetwork> link;
};

TEST_F(PokerRulesTest, AFoldAsksTheWinnerAboutTheCardsAndTheNextHandFollowsTheLoginMessage)
{
    // The bot has the small blind in the first hand and speaks first, so its fold ends the betting
    // before the own player has moved.
    rules->scriptBot({{peer::PokerRules::Decision::Fold}});
    openLink();
    ASSERT_TRUE(ownTurns(1));
    QJsonObject turn = lastTurn();
    // The win by a fold arrives as a turn with this flag set, and the results come only after the
    // winner has answered it.
    EXPECT_EQ(turn.value(QStringLiteral("askShowCards")).toInt(), 1);
    EXPECT_EQ(turn.value(QStringLiteral("m")).toObject().value(QStringLiteral("m")).toString(), QStringLiteral("FOLD"));
    EXPECT_TRUE(other(turn).value(QStringLiteral("cards")).toArray().isEmpty());
    EXPECT_EQ(own(turn).value(QStringLiteral("cards")).toArray().size(), 2);
    link->makeMoveToServerWithValues(3, 0);
    ASSERT_TRUE(qxtest::runUntil([&] { return !replies(QStringLiteral("results")).empty(); }));
    const QJsonObject result = replies(QStringLiteral("results")).front();
    EXPECT_EQ(result.value(QStringLiteral("cause")).toString(), QStringLiteral("NORMAL"));
    EXPECT_EQ(result.value(QStringLiteral("winner")).toString(), QStringLiteral("12345"));
    EXPECT_EQ(result.value(QStringLiteral("variation")).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("FOLD"));
    EXPECT_EQ(result.value(QStringLiteral("se")).toInt(), 0);
    // The 1500 starting chips plus the bot's small blind of 10; the own big blind comes back.
    EXPECT_EQ(own(result).value(QStringLiteral("chips")).toInt(), 1510);
    // "gst", the link's "lg", and the second hand dealt by the bot.
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.filter(QStringLiteral("started ")).size() == 2; }));
    // The dealer changes with each hand, so the second one starts with the bot.
    EXPECT_EQ(layer->calls.filter(QStringLiteral("started ")), (QStringList{"started 12345", "started 54321"}));
    EXPECT_TRUE(layer->calls.contains(QStringLiteral("sendLGIfOK")));
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(PokerRulesTest, TheBlindsDoubleEveryFiveHands)
{
    // One fold for each of the six hands, so that every hand ends without a showdown.
    rules->scriptBot(std::vector<peer::PokerRules::BotMove>(6, {peer::PokerRules::Decision::Fold}));
    openLink();
    for (std::size_t handNumber = 1; handNumber <= 6; ++handNumber) {
        SCOPED_TRACE(handNumber);
        // Asks for a turn of this very hand, because ownTurns() would already be satisfied by
        // turns of earlier hands.
        ASSERT_TRUE(qxtest::runUntil([&] { return !ownTurnsInHand(handNumber).empty(); }));
        QJsonObject turn = ownTurnsInHand(handNumber).back();
        if (turn.value(QStringLiteral("askShowCards")).toInt() != 1) {
            // The bot is to speak after the own first move (the other seat's small blind).
            link->makeMoveToServerWithValues(0, 0);
            ASSERT_TRUE(qxtest::runUntil([&] {
                return ownTurnsInHand(handNumber).back().value(QStringLiteral("askShowCards")).toInt() == 1;
            }));
            turn = ownTurnsInHand(handNumber).back();
        }
        // Hands 1 to 5 are played at a small blind of 10, and the sixth is the first at 20.
        EXPECT_EQ(turn.value(QStringLiteral("blind")).toInt(), handNumber <= 5 ? 10 : 20);
        link->makeMoveToServerWithValues(4, 0);
        // The results must be in before the loop goes on, since ownTurnsInHand() tells hands apart
        // by counting them.
        ASSERT_TRUE(qxtest::runUntil([&] { return replies(QStringLiteral("results")).size() == handNumber; }));
    }
}

TEST_F(PokerRulesTest, AShortAllInEndsTheSeriesWhenItLoses)
{
    rules->setStartingChips(kOwn, 100);
    // The bot's aces meet a third one, 50, on the board. The own 2 and 3 find a 4 and a 6 but no
    // 5, so they make no straight.
    rules->scriptHands({hand({0, 5}, {48, 49}, {50, 10, 17, 24, 33})});
    rules->scriptBot({{peer::PokerRules::Decision::Raise, 200}});
    openLink();
    ASSERT_TRUE(ownTurns(1));
    const QJsonObject turn = lastTurn();
    EXPECT_EQ(own(turn).value(QStringLiteral("chips")).toInt(), 80); // after the big blind
    // The raise to call is larger than the stack, so the call value is cut to the 80 chips left.
    EXPECT_EQ(turn.value(QStringLiteral("cv")).toInt(), 80);        // never above the chips
    EXPECT_EQ(turn.value(QStringLiteral("mb")).toInt(), 80);
    link->makeMoveToServerWithValues(1, 80); // all in, short of the smallest raise
    ASSERT_TRUE(qxtest::runUntil([&] { return !replies(QStringLiteral("results")).empty(); }));
    const QJsonObject result = replies(QStringLiteral("results")).front();
    EXPECT_EQ(result.value(QStringLiteral("winner")).toString(), QStringLiteral("54321"));
    EXPECT_EQ(result.value(QStringLiteral("se")).toInt(), 1);
    EXPECT_EQ(own(result).value(QStringLiteral("chips")).toInt(), 0);
    // The bot wins only what the own player could match: 1500 + 100 = 1600. The rest of its raise
    // returns to it.
    EXPECT_EQ(other(result).value(QStringLiteral("chips")).toInt(), 1600);
    EXPECT_EQ(other(result).value(QStringLiteral("cards")).toArray(), (QJsonArray{48, 49}));
    // The betting ended before any community card was out, yet the whole board is dealt for the
    // showdown.
    EXPECT_EQ(result.value(QStringLiteral("ts")).toObject().value(QStringLiteral("cards")).toArray().size(), 5);
    EXPECT_EQ(result.value(QStringLiteral("variation")).toObject().value(QStringLiteral("type")).toString(),
              QStringLiteral("THREE_OF_A_KIND"));
    // No next hand.
    link->sendLg();
    // The second login line is the reply to sendLg(). Waiting for it gives the two checks below a
    // point in time, as a missing message cannot be waited for.
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.filter(QStringLiteral("login ")).size() == 2; }));
    EXPECT_FALSE(layer->calls.contains(QStringLiteral("sendLGIfOK")));
    EXPECT_EQ(layer->calls.filter(QStringLiteral("started ")).size(), 1);
}

TEST_F(PokerRulesTest, ABoardBothPlayIsASplitPotAndTheSeriesGoesOn)
{
    // The board is a straight flush from ten to ace in one suit. No hole card can improve it, so
    // both players hold the same best hand.
    rules->scriptHands({hand({0, 5}, {1, 6}, {32, 36, 40, 44, 48})});
    openLink();
    for (std::size_t street = 1; street <= 4; ++street) {
        ASSERT_TRUE(ownTurns(street));
        // The board grows 0, 3, 4, 5 over the four streets; from the second on that is street + 1.
        EXPECT_EQ(lastTurn().value(QStringLiteral("ts")).toObject().value(QStringLiteral("cards")).toArray().size(),
                  street == 1 ? 0 : qsizetype(street + 1));
        link->makeMoveToServerWithValues(0, 0);
    }
    ASSERT_TRUE(qxtest::runUntil([&] { return !replies(QStringLiteral("results")).empty(); }));
    const QJsonObject result = replies(QStringLiteral("results")).front();
    EXPECT_EQ(result.value(QStringLiteral("cause")).toString(), QStringLiteral("DRAW"));
    EXPECT_EQ(result.value(QStringLiteral("se")).toInt(), 0);
    EXPECT_EQ(result.value(QStringLiteral("variation")).toObject().value(QStringLiteral("type")).toString(),
              QStringLiteral("STRAIGHT_FLUSH"));
    // Each player takes back the own stake, so the stack is at its starting 1500 again.
    EXPECT_EQ(own(result).value(QStringLiteral("chips")).toInt(), 1500);
    // A split pot leaves both players with chips, so a second hand has to start.
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.filter(QStringLiteral("started ")).size() == 2; }));
}

} // namespace
} // namespace game_link_test
