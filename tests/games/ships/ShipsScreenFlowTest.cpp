// The battleships screen's game flow: the seas of a whole game, one result after another, the
// end with its pop-up, the refused fleet, the draw dialogs and playing again.
#include "tests/games/ships/ShipsScreenTestSupport.h"

#include "tests/games/PopUpLayoutCheck.h"

#include "games/core/GameManager.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"

#include <QJsonDocument>

namespace {

using ships_test::ShipsScreenTest;

QJsonObject sea(const char* json)
{
    return ShipsGameNetwork::seaDictionary(QJsonDocument::fromJson(QByteArray(json)).object());
}

class ShipsFlowTest : public ShipsScreenTest {
protected:
    void SetUp() override
    {
        ShipsScreenTest::SetUp();
        // The link's own login may still be on its way: the ids are the test's.
        ASSERT_TRUE(qxtest::runUntil([&] { return !ShipsGameLayer::ownPlayer()->qx_id().isEmpty(); }));
        own = ShipsGameLayer::ownPlayer();
        opp = ShipsGameLayer::oppPlayer();
    }
    // The texts of the pop-up on screen: its labels in order.
    QStringList popUpTexts() const
    {
        QStringList out;
        if (auto* popUp = layer->getChildByTag(ShipsGameLayer::kPopUpTag))
            for (const auto& child : popUp->children())
                if (auto* label = dynamic_cast<game::Label*>(child.get()))
                    out << label->string();
        return out;
    }
    std::vector<game::MenuItemImage*> popUpButtons() const
    {
        std::vector<game::MenuItemImage*> out;
        if (auto* popUp = layer->getChildByTag(ShipsGameLayer::kPopUpTag))
            for (const auto& child : popUp->children())
                if (dynamic_cast<game::Menu*>(child.get()))
                    for (const auto& item : child->children())
                        out.push_back(dynamic_cast<game::MenuItemImage*>(item.get()));
        return out;
    }
    void battle()
    {
        layer->setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(
            sea(R"({"p":"12345","ships":["0001"]})"), sea(R"({"p":"54321"})"), "12345", "MOVE", "", "", "");
    }
    std::shared_ptr<ShipsGamePlayer> own;
    std::shared_ptr<ShipsGamePlayer> opp;
};

TEST_F(ShipsFlowTest, AWholeGameInSetupWaitsAndInBattleShowsTheSeas)
{
    layer->setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(
        sea(R"({"p":"12345","ships":["0001","0201"]})"), {}, "none", "SETUP", "", "", "");
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::WaitingForOpponent);
    EXPECT_EQ(popUpTexts(), QStringList{ShipsGameLayer::kSetupMessage});
    EXPECT_TRUE(popUpButtons().empty());
    EXPECT_EQ(layer->shipMyObjects()[1].beginX(), 2);

    // The battle starts: the waiting pop-up goes.
    layer->startGameAfterSetup(QStringLiteral("12345"));
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Battle);
    EXPECT_TRUE(popUpTexts().isEmpty());
    EXPECT_TRUE(own->isMyTurn());
    EXPECT_FALSE(opp->isMyTurn());
    ASSERT_NE(layer->aimSprite(), nullptr);
    EXPECT_EQ(layer->aimSprite()->parent(), layer.get());

    layer->setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(
        sea(R"({"p":"12345","ships":["0001"]})"), sea(R"({"p":"54321"})"), "54321", "MOVE", "37", "SHOOT", "54321");
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Battle);
    EXPECT_EQ(layer->getChildByTag(ShipsGameLayer::kPopUpTag), nullptr);
    EXPECT_FALSE(layer->viewMyMap());
    EXPECT_EQ(layer->lastMoveX(), 3);
    EXPECT_EQ(layer->lastMoveY(), 7);
    EXPECT_FALSE(own->myLastMove());
    EXPECT_TRUE(opp->myLastMove());
    EXPECT_FALSE(own->isMyTurn());
}

TEST_F(ShipsFlowTest, SeasAreReadByTheirOwners)
{
    // The first sea is the opponent's: his id comes from it, the own sea from the second.
    layer->setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(
        sea(R"({"p":"777","hits":["55"],"misses":["66"],"marks":["77"],"sunkShips":["1153"]})"),
        sea(R"({"p":"12345","hits":["00","01"],"ships":["1003","0501"],"sunkShips":["1944","0901","0001","0201","0401"]})"),
        "12345", "MOVE", "", "", "");
    EXPECT_EQ(opp->qx_id(), QStringLiteral("777"));
    EXPECT_EQ(own->shipsLeft(), 18);
    EXPECT_EQ(own->cell(0, 1), QStringLiteral("4"));
    EXPECT_EQ(opp->shipsLeft(), 19);
    EXPECT_EQ(opp->cell(6, 6), QStringLiteral("2"));
    EXPECT_EQ(opp->cell(7, 7), QStringLiteral("3"));
    // The opponent's sunk size-3 ship is revealed in the first size-3 slot and its cells cleared.
    EXPECT_EQ(layer->shipOppObjects()[7].shipType(), 3);
    EXPECT_TRUE(layer->shipOppObjects()[7].isSink());
    EXPECT_EQ(opp->cell(1, 5), QStringLiteral("0"));
    // Sunk ships are read in any order, the size-4 ship first.
    const auto& mine = layer->shipMyObjects();
    EXPECT_TRUE(mine[9].isSink());
    EXPECT_EQ(mine[9].beginX(), 9);
    // The afloat size-1 ship took the first slot; three sunk ones fill the others, the fourth
    // finds no slot left.
    EXPECT_EQ(mine[0].beginX(), 5);
    EXPECT_FALSE(mine[0].isSink());
    for (int slot : {1, 2, 3})
        EXPECT_TRUE(mine[std::size_t(slot)].isSink()) << slot;
    EXPECT_EQ(mine[3].beginX(), 2);
    EXPECT_FALSE(mine[7].isSink());
    EXPECT_EQ(mine[7].beginX(), 0);
    EXPECT_TRUE(mine[7].isVertical());

    // The same whole game again (a rejoin) counts nothing twice.
    layer->setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(
        sea(R"({"p":"777","hits":["55"]})"), sea(R"({"p":"12345","hits":["00","01"],"ships":["1003"]})"), "12345",
        "MOVE", "", "", "");
    EXPECT_EQ(own->shipsLeft(), 18);
    EXPECT_EQ(opp->shipsLeft(), 19);
}

TEST_F(ShipsFlowTest, AWholeGameWithOneSeaKeepsWhatIsKnownOfTheOther)
{
    const struct {
        const char* name;
        const char* own;
        const char* theirs;
        bool ownKept, theirsKept;
    } cases[] = {
        {"only the own sea", R"({"p":"12345","ships":["0001"],"hits":["00"]})", "{}", false, true},
        {"only the opponent's sea", "{}", R"({"p":"54321","misses":["11"]})", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        battle();
        // The opponent's size-3 ship sinks, and the own size-1 ship.
        layer->updateBoardAndPlayerAndTurnDataMoveLastMPlayer("H47S1453", "54321", "12345", "47", "SHOOT", "12345");
        layer->updateBoardAndPlayerAndTurnDataMoveLastMPlayer("H00S0001", "12345", "12345", "00", "SHOOT", "54321");
        ASSERT_TRUE(layer->shipOppObjects()[7].isSink());
        ASSERT_TRUE(layer->shipMyObjects()[0].isSink());

        layer->setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(sea(c.own), sea(c.theirs), "12345",
                                                                               "MOVE", "", "", "");
        // A sea that did not come keeps its fleet; one that came is read afresh.
        const auto& theirs = layer->shipOppObjects()[7];
        EXPECT_EQ(theirs.isSink(), c.theirsKept);
        EXPECT_EQ(theirs.shipType(), c.theirsKept ? 3 : 30);
        EXPECT_EQ(positions(spritesShowing(board(), "ships_statek_3_zatopiony_pion.png")).size(), c.theirsKept ? 1u : 0u);
        EXPECT_EQ(opp->shipsLeft(), c.theirsKept ? 19 : 20);
        EXPECT_EQ(layer->shipMyObjects()[0].isSink(), c.ownKept);
        EXPECT_EQ(layer->shipMyObjects()[0].shipType(), 1);
        EXPECT_EQ(own->shipsLeft(), 19);
        EXPECT_EQ(layer->gameState(), ShipsGameLayer::Battle);
    }
}

TEST_F(ShipsFlowTest, OneResultAtATime)
{
    battle();
    const struct {
        const char* result;
        const char* value;
        int left;
    } cases[] = {
        {"H45", "4", 19}, {"M45", "2", 19}, {"B45", "3", 19}, {"U45", "0", 19}, {"X45", "", 19}, {"H46", "4", 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        layer->updateBoardAndPlayerAndTurnDataMoveLastMPlayer(QString::fromLatin1(c.result), "54321", "12345",
                                                              QString::fromLatin1(c.result).mid(1), "SHOOT", "12345");
        EXPECT_EQ(opp->cell(4, c.result[2] - '0'), QString::fromLatin1(c.value));
        EXPECT_EQ(opp->shipsLeft(), c.left);
        EXPECT_EQ(layer->gameState(), ShipsGameLayer::Battle);
        EXPECT_TRUE(own->myLastMove());
    }

    // A sinking shot reveals the ship, sunk, in the first free slot of its size.
    layer->updateBoardAndPlayerAndTurnDataMoveLastMPlayer("H47S1453", "54321", "12345", "47", "SHOOT", "12345");
    const auto& theirs = layer->shipOppObjects();
    EXPECT_EQ(theirs[7].shipType(), 3);
    EXPECT_TRUE(theirs[7].isVertical());
    EXPECT_TRUE(theirs[7].isSink());
    EXPECT_EQ(theirs[8].shipType(), 30);
    for (int y = 5; y <= 7; ++y)
        EXPECT_EQ(opp->cell(4, y), QStringLiteral("0"));
    EXPECT_EQ(positions(spritesShowing(board(), "ships_statek_3_zatopiony_pion.png")).size(), 1u);

    // The opponent's shot sinks an own ship.
    layer->updateBoardAndPlayerAndTurnDataMoveLastMPlayer("H00S0001", "12345", "54321", "00", "SHOOT", "54321");
    EXPECT_TRUE(layer->shipMyObjects()[0].isSink());
    EXPECT_EQ(own->shipsLeft(), 19);
    EXPECT_FALSE(own->isMyTurn());

    // The pending move's marker goes with the next update.
    layer->prepareSpriteToBlinkY(2, 2);
    ASSERT_NE(layer->getChildByTag(ShipsGameLayer::kBlinkTag), nullptr);
    layer->updateBoardAndPlayerAndTurnDataMoveLastMPlayer("M22", "54321", "54321", "22", "SHOOT", "12345");
    EXPECT_EQ(layer->getChildByTag(ShipsGameLayer::kBlinkTag), nullptr);

    // While the fleet is being placed again, updates are ignored.
    layer->setGameState(ShipsGameLayer::Setup);
    layer->updateBoardAndPlayerAndTurnDataMoveLastMPlayer("H99", "54321", "12345", "99", "SHOOT", "12345");
    EXPECT_EQ(opp->cell(9, 9), QStringLiteral("0"));
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Setup);
}

TEST_F(ShipsFlowTest, TheEndOfTheGame)
{
    const struct {
        const char* winner;
        const char* cause;
        QStringList texts;
    } cases[] = {
        {"12345", "NORMAL", {"Wygrałeś!", "Zwycięstwo! Wszystkie okręty wroga poszły na dno :)"}},
        {"12345", "DRAW", {"Remis!", "Tym razem tylko remis!"}},
        {"12345", "SURRENDER", {"Wygrana!", "Twój przeciwnik poddał się!"}},
        {"54321", "NORMAL", {"Przegrana!", "Klęska! Wszystkie Twoje okręty poszył na dno :("}},
        {"54321", "DRAW", {"Remis!", "Tym razem tylko remis!"}},
        {"54321", "SURRENDER", {"Przegrana!", "Poddałeś się!"}},
        {"54321", "TIMEOUT", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.winner) + c.cause);
        battle();
        layer->resultAndPlayerAndWinnerAndTurnCause(QString(), QString(), c.winner, "12345", c.cause);
        EXPECT_EQ(popUpTexts(), c.texts);
        EXPECT_EQ(popUpButtons().size(), c.texts.isEmpty() ? 0u : 3u);
        // However long the message, it reads between the title and the buttons.
        if (auto* popUp = layer->getChildByTag(ShipsGameLayer::kPopUpTag)) {
            EXPECT_EQ(popup_test::popUpLayoutFaults(*popUp), QStringList());
        }
        EXPECT_TRUE(layer->shipsGameNetwork()->mineDisconnect());
        EXPECT_TRUE(GameManager::sharedGameManager()->getResult());
    }

    // The last shot of a won game: the opponent's last ship shows sunk under the pop-up.
    battle();
    layer->resultAndPlayerAndWinnerAndTurnCause("H92S0624", "54321", "12345", "12345", "NORMAL");
    EXPECT_FALSE(layer->viewMyMap());
    EXPECT_EQ(positions(spritesShowing(board(), "ships_statek_4_zatopiony.png")),
              std::vector<QPointF>{QPointF(5 + 6 * 31, 384 - 2 * 31)});
    EXPECT_EQ(popUpTexts().value(0), QStringLiteral("Wygrałeś!"));

    // Play again asks for the invitation once (here the signed-out profile is told so once).
    auto buttons = popUpButtons();
    ASSERT_EQ(buttons.size(), 3u);
    const qsizetype alerts = alertTexts().size();
    layer->buttonPopUp(nullptr);
    EXPECT_TRUE(layer->onceAgainWasPressed());
    EXPECT_EQ(layer->getChildByTag(ShipsGameLayer::kPopUpTag), nullptr);
    EXPECT_EQ(alertTexts().size(), alerts + 1);
    layer->buttonPopUp(nullptr);
    EXPECT_EQ(alertTexts().size(), alerts + 1);
}

TEST_F(ShipsFlowTest, DialogsAndTheRefusedFleet)
{
    battle();
    layer->showDialogPopUp({"YES", "NO", "CANCEL"});
    EXPECT_EQ(layer->getChildByTag(ShipsGameLayer::kPopUpTag), nullptr);
    layer->showDialogPopUp({"CANCEL"});
    EXPECT_EQ(popUpTexts(), (QStringList{ShipsGameLayer::kDrawTitle, ShipsGameLayer::kOwnDrawOffer}));
    EXPECT_EQ(popUpButtons().size(), 1u);
    EXPECT_EQ(popup_test::popUpLayoutFaults(*layer->getChildByTag(ShipsGameLayer::kPopUpTag)), QStringList());
    layer->reactOnPopUp(QStringLiteral("MAYBE"));
    EXPECT_NE(layer->getChildByTag(ShipsGameLayer::kPopUpTag), nullptr);
    layer->reactOnPopUp(QStringLiteral("CANCEL"));
    EXPECT_EQ(layer->getChildByTag(ShipsGameLayer::kPopUpTag), nullptr);

    layer->showDialogPopUp({"YES", "NO"});
    EXPECT_EQ(popUpTexts(), (QStringList{ShipsGameLayer::kDrawTitle, ShipsGameLayer::kDrawOffered}));
    EXPECT_EQ(popup_test::popUpLayoutFaults(*layer->getChildByTag(ShipsGameLayer::kPopUpTag)), QStringList());
    const auto buttons = popUpButtons();
    ASSERT_EQ(buttons.size(), 2u);
    const qsizetype before = server.receivedFrom(game_link_test::kOwn).size();
    buttons[0]->activate();
    ASSERT_TRUE(serverHas(before + 1));
    EXPECT_TRUE(lastFromOwn().contains("\"resp\":\"YES\""));

    // The refused fleet: the alert, and its button takes the player back to placing.
    layer->setGameState(ShipsGameLayer::ReadyToStart);
    layer->remakeBoard();
    EXPECT_EQ(alertTexts(), QStringList{ShipsGameLayer::kRemakeMessage});
    ASSERT_TRUE(press(QStringLiteral("OK")));
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Setup);

    layer->parseError(QStringLiteral("field"));
    EXPECT_EQ(layer->gameState(), ShipsGameLayer::Setup);
}

} // namespace
