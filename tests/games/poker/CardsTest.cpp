// Cards by code, their order, their images, and the two small models of the table.
#include "games/core/GameManager.h"
#include "games/core/GameManagerDelegate.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/poker/Card.h"
#include "games/poker/PokerPlayer.h"
#include "games/poker/PokerTable.h"

#include <gtest/gtest.h>

namespace {

// Checks how a number becomes a card, how cards compare, which picture each one gets, and how the
// table and player models start, clear and change. A code is split as rank times 4 plus suit, with
// the suits in the order club, heart, spade, diamond, and the comparisons rest on the same order.
// The tests need no running game screen; the last one puts a recording delegate into the shared
// game manager and must take it out again.
TEST(PokerCard, CodesGiveRankAndSuitWithTheSuitAdvancingFastest)
{
    // 37 is 9 * 4 + 1, the knave of hearts; 46 is 11 * 4 + 2, the king of spades; 51 is 12 * 4 +
    // 3, the last valid code.
    const struct {
        qint64 code;
        const char* rank;
        const char* suit;
    } cases[] = {
        {0, "F2", "CLUB"},  {1, "F2", "HEART"},        {3, "F2", "DIAMOND"},    {4, "F3", "CLUB"},
        {37, "F_KNAVE", "HEART"}, {46, "F_KNIG", "SPADE"}, {51, "F_ACE", "DIAMOND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto card = Card::fromCode(c.code);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->rank(), QString::fromLatin1(c.rank));
        EXPECT_EQ(card->suit(), QString::fromLatin1(c.suit));
        EXPECT_FALSE(card->needToBeHighlighted());
    }
    // The negative multiples of 4 leave no remainder, so a check on the suit alone would let them
    // in. 2^32 and 2^32 + 5 would turn into the valid codes 0 and 5 if they were cut to 32 bits
    // before the range check.
    for (const qint64 code : {qint64(52), qint64(53), qint64(1000), qint64(-1), qint64(-4), qint64(-52),
                              qint64(1) << 32, (qint64(1) << 32) + 5})
        EXPECT_FALSE(Card::fromCode(code)) << code;
}

TEST(PokerCard, ComparesByRankThenSuit)
{
    const auto kingOfSpades = Card::fromCode(46);
    const auto kingOfClubs = Card::fromCode(44);
    const auto twoOfDiamonds = Card::fromCode(3);
    const auto threeOfClubs = Card::fromCode(4);
    EXPECT_EQ(kingOfSpades->compareTo(*kingOfSpades), 0);
    // With equal ranks the result is the distance between the suits: spade is 2 and club is 0.
    EXPECT_EQ(kingOfSpades->compareTo(*kingOfClubs), 2);
    EXPECT_EQ(kingOfClubs->compareTo(*kingOfSpades), -2);
    // The rank decides first, although diamond is the highest suit and club the lowest.
    EXPECT_LT(twoOfDiamonds->compareTo(*threeOfClubs), 0);
    EXPECT_EQ(twoOfDiamonds->rankCompareTo(*threeOfClubs), -1);
    EXPECT_EQ(kingOfSpades->rankCompareTo(*kingOfClubs), 0);
}

TEST(PokerTable, CardImagesAreNamedBySuitLetterAndRankPart)
{
    const struct {
        const char* suit;
        const char* rank;
        const char* file;
    } cases[] = {
        {"HEART", "F10", "card_h_10.png"}, {"SPADE", "F_LADY", "card_s_q.png"}, {"CLUB", "F_ACE", "card_c_a.png"},
        {"DIAMOND", "F2", "card_d_2.png"}, {"CLUB", "F_KNAVE", "card_c_j.png"}, {"HEART", "F_KNIG", "card_h_k.png"},
        // A name with "_" past its first letter that is no face card has no rank part.
        {"SPADE", "F_JOKER", "card_s_.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Built from names and not from a code, so that a rank no code yields can be tried as
        // well.
        const auto card = Card::initWithCardSuitAndCardRank(QString::fromLatin1(c.suit), QString::fromLatin1(c.rank));
        EXPECT_EQ(PokerTable::parseCardPic(*card),
                  QXGamesGraphicsController::getPathForResourceFileName(10, QString::fromLatin1(c.file)));
        EXPECT_TRUE(PokerTable::parseCardPic(*card).endsWith(QStringLiteral("/games/poker/") + QString::fromLatin1(c.file)));
    }
}

TEST(PokerTable, CleaningEmptiesCardsAndPotButKeepsTheHandName)
{
    PokerTable table;
    // The codes 7 to 35 are all valid, so each slot really holds a card before the cleaning.
    for (int slot = 1; slot <= 5; ++slot)
        table.card(slot) = Card::fromCode(slot * 7);
    table.tableChips = QStringLiteral("240");
    table.typeOfWin = QStringLiteral("FUL");
    table.cleanAllData();
    for (int slot = 1; slot <= 5; ++slot)
        EXPECT_FALSE(table.cardAt(slot)) << slot;
    EXPECT_TRUE(table.tableChips.isEmpty());
    // The hand name survives, so whoever needs it gone must clear it separately.
    EXPECT_EQ(table.typeOfWin, QStringLiteral("FUL"));
}

TEST(PokerPlayer, StartsEmptyAndNamesTheCloudOfAMove)
{
    const auto player = PokerPlayer::init();
    EXPECT_FALSE(player->isMyTurn || player->showCards || player->askPlayerIfShowCards || player->winner
                 || player->dealer || player->shouldDrawCloudForMe);
    EXPECT_EQ(player->raise + player->checkValue + player->minimalValue + player->allIn, 0);
    EXPECT_TRUE(player->qx_id.isEmpty() && player->chips.isEmpty() && player->smallBlind.isEmpty());
    EXPECT_FALSE(player->cards_1 || player->cards_2);

    // CHECK depends on its value: with 40 to call it is "Sprawdzam", with nothing to call it reads
    // like WAIT. WAIT ignores its value, and the two card moves have no text.
    const struct {
        const char* move;
        qint64 value;
        QString text;
    } cases[] = {
        {"FOLD", 0, QStringLiteral("Pasuję")},       {"RAISE", 120, QStringLiteral("Podbijam")},
        {"CHECK", 40, QStringLiteral("Sprawdzam")},  {"CHECK", 0, QStringLiteral("Czekam")},
        {"WAIT", 15, QStringLiteral("Czekam")},      {"SHOW_CARDS", 0, QString()},
        {"NOT_SHOW_CARDS", 9, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        // Old text is put in first, so a move without words has to clear the cloud and not merely
        // leave it alone.
        player->cloudText = QStringLiteral("earlier");
        EXPECT_EQ(player->getTextForCloudValue(QString::fromLatin1(c.move), c.value), c.text);
        EXPECT_EQ(player->cloudText, c.text);
    }
}

// Keeps the turn reports in order; the other callbacks are empty because the interface demands
// them.
class TurnHost final : public GameManagerDelegate {
public:
    std::vector<bool> turns;
    void setTurnInfoToIM(bool myTurn) override { turns.push_back(myTurn); }
    void indicatiorBusyOFF() override {}
    void indicatiorBusyON() override {}
    void goBackFromGameModuleWithGameList() override {}
    void goBackFromGameModule() override {}
};

TEST(PokerPlayer, CheckMyTurnTellsTheGameManagerWhoseTurnItIs)
{
    auto host = std::make_shared<TurnHost>();
    GameManager::sharedGameManager()->setDelegate(host);
    PokerPlayer player;
    player.qx_id = QStringLiteral("12345");
    EXPECT_FALSE(player.checkMyTurn(QStringLiteral("54321")));
    EXPECT_FALSE(player.isMyTurn);
    EXPECT_TRUE(player.checkMyTurn(QStringLiteral("12345")));
    EXPECT_TRUE(player.isMyTurn);
    // Both answers are passed on, the "not my turn" one too, in the order of the calls.
    EXPECT_EQ(host->turns, (std::vector<bool>{false, true}));
    // The manager is shared by the whole process, so the delegate must not stay behind for later
    // tests.
    GameManager::sharedGameManager()->setDelegate(nullptr);
}

} // namespace
