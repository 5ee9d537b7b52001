// The battleships link: its two messages byte for byte, the reading of every reply into the
// screen's calls, the log-out alert, and whole exchanges with the loopback server's rules.
#include "tests/games/ships/ShipsRecordingLayer.h"

#include "games/ships/ShipsGameNetwork.h"
#include "tests/peer/games/ShipsRules.h"

#include <QRegularExpression>

namespace {

using namespace game_link_test;
using ships_test::RecordingShipsLayer;

// Checks the battleships link from both ends: the exact bytes it sends to a loopback server, and
// the calls it makes on a layer that records them as text. In the exchanges, a message goes to the
// server, the rules set for the game answer it, and the link turns the answer into a layer call.
// This takes time, so the tests wait for a join, a message or a call before they build on it. The
// table of replies goes round the server and hands each parsed literal straight to the link.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Ten ships in slot order, none touching another.
std::vector<ShipsGameObjects> validFleet()
{
    const struct {
        // The type is also the ship's length in cells. On the wire a ship is four digits: vertical
        // flag, x, y, length. So {3, 0, 4, true} becomes "1043" and covers 04, 05 and 06.
        int type, x, y;
        bool vertical;
    } placed[] = {{1, 0, 0, false}, {1, 2, 0, false}, {1, 4, 0, false}, {1, 6, 0, false}, {2, 0, 2, false},
                  {2, 3, 2, false}, {2, 6, 2, false}, {3, 0, 4, true},   {3, 2, 4, true},   {4, 9, 4, true}};
    std::vector<ShipsGameObjects> fleet;
    for (const auto& p : placed) {
        ShipsGameObjects ship(p.type);
        ship.setBeginX(p.x);
        ship.setBeginY(p.y);
        ship.setIsVertical(p.vertical);
        fleet.push_back(ship);
    }
    return fleet;
}

class ShipsLinkTest : public GameLinkTest {
protected:
    void SetUp() override
    {
        GameLinkTest::SetUp();
        // The rules have to be in place before a link opens the game, because the server's first
        // turn message after the join already depends on them.
        server.setRules(11, rules);
    }
    std::shared_ptr<ShipsGameNetwork> openShips(std::int32_t opponent = kOpponent)
    {
        return open<ShipsGameNetwork>(11, layer, opponent);
    }
    // Looks through everything recorded since the last clear, so a call that came earlier
    // satisfies it at once. Clear the list before waiting for a repeated call.
    bool layerHas(const QString& call)
    {
        return qxtest::runUntil([&] { return layer->calls.contains(call); });
    }
    std::shared_ptr<peer::ShipsRules> rules = std::make_shared<peer::ShipsRules>();
    std::shared_ptr<RecordingShipsLayer> layer = std::make_shared<RecordingShipsLayer>();
};

TEST_F(ShipsLinkTest, FleetShotAndMarkerByteForByte)
{
    // Set before the link opens, as the room's number appears as "r" in every message compared
    // below.
    server.setNextRoomId(9);
    auto link = openShips();
    ASSERT_TRUE(joined(link));
    ASSERT_TRUE(layerHas(QStringLiteral("setup"))); // the server's "SETUP" turn without a fleet

    // Joining has already sent messages of its own, so the new ones are counted from here.
    const qsizetype before = server.receivedFrom(kOwn).size();
    // Each message is awaited before the next is sent, since lastFromOwn() shows only the latest
    // one.
    link->makeMoveWithData(ShipsGameNetwork::kMark, QStringLiteral("05"));
    ASSERT_TRUE(serverHas(before + 1));
    EXPECT_EQ(lastFromOwn(), QByteArray("{\"b\":{\"p\":{\"m\":\"MARK\",\"data\":\"05\"},\"c\":\"mv\",\"x\":\"ZendalShips\",\"r\":\"9\"},\"t\":\"xt\"}"));

    link->sendBattleFieldToServer(validFleet());
    ASSERT_TRUE(serverHas(before + 2));
    // The fleet message differs in form from the shot and the marker: "c" comes before "p", and a
    // space follows the comma before "data". Comparing bytes instead of parsed objects keeps such
    // details fixed.
    EXPECT_EQ(lastFromOwn(),
              QByteArray("{\"b\":{\"c\":\"mv\",\"p\":{\"m\":\"SETUP\", \"data\":[\"0001\",\"0201\",\"0401\",\"0601\",\"0022\","
                         "\"0322\",\"0622\",\"1043\",\"1243\",\"1944\"]},\"x\":\"ZendalShips\",\"r\":\"9\"},\"t\":\"xt\"}"));
    link->makeMoveWithData(ShipsGameNetwork::kShoot, QStringLiteral("37"));
    ASSERT_TRUE(serverHas(before + 3));
    EXPECT_EQ(lastFromOwn(), QByteArray("{\"b\":{\"p\":{\"m\":\"SHOOT\",\"data\":\"37\"},\"c\":\"mv\",\"x\":\"ZendalShips\",\"r\":\"9\"},\"t\":\"xt\"}"));
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(ShipsLinkTest, EveryReplyReachesTheScreenAsItsCall)
{
    auto link = openShips();
    ASSERT_TRUE(joined(link));
    // The server's own turn message has to be through before the loop, or its "setup" could land
    // among the calls of a case.
    ASSERT_TRUE(layerHas(QStringLiteral("setup")));
    // A sea with only an owner is recorded with all its lists present and empty; %1 is the owner.
    const QString emptySea = QStringLiteral("{\"hits\":[],\"marks\":[],\"misses\":[],\"p\":\"%1\",\"ships\":[],\"sunkShips\":[]}");
    const struct {
        const char* what;
        const char* reply;
        // The complete list expected for one reply; an empty list means the screen must hear
        // nothing. An update holds the result, its "p", the turn, then the move's data, kind and
        // player. A full state holds two seas, turn, state and the same three move fields, which
        // are dashes if a MOVE reply has no "m" but empty in SETUP even when it has one. Entries
        // that do not fit the sea are left out: "0974" would run from column 9 to 12.
        QStringList calls;
    } cases[] = {
        {"battle starts", R"({"o":{"_cmd":"t","state":"MOVE","bu":null,"p":"12345"}})", {"start 12345"}},
        {"a shot", R"({"o":{"_cmd":"t","state":"MOVE","bu":{"data":"H37","p":"54321"},"p":"12345","m":{"data":"37","m":"SHOOT","p":"12345"}}})",
         {"update H37|54321|12345|37|SHOOT|12345"}},
        {"a sinking shot", R"({"o":{"_cmd":"t","state":"MOVE","bu":{"data":"H37S1073","p":"54321"},"p":"12345","m":{"data":"37","m":"SHOOT","p":"12345"}}})",
         {"update H37S1073|54321|12345|37|SHOOT|12345"}},
        {"a result outside the sea is dropped, the turn stays", R"({"o":{"_cmd":"t","state":"MOVE","bu":{"data":"HA7","p":"54321"},"p":54321,"m":{"data":"37","m":"SHOOT","p":"12345"}}})",
         {"update |54321|54321|37|SHOOT|12345"}},
        {"battle without bu", R"({"o":{"_cmd":"t","state":"MOVE","p":"12345"}})", {}},
        {"one sea", R"({"o":{"_cmd":"t","state":"MOVE","p":"12345","bs":[{"p":"12345","hits":["00","0x"],"marks":[],"misses":["11"],"ships":["0001","0974"],"sunkShips":[]}],"m":{"data":"00","m":"SHOOT","p":"54321"}}})",
         {"full {\"hits\":[\"00\"],\"marks\":[],\"misses\":[\"11\"],\"p\":\"12345\",\"ships\":[\"0001\"],\"sunkShips\":[]}|{}|12345|MOVE|00|SHOOT|54321"}},
        {"three seas fill the first only", R"({"o":{"_cmd":"t","state":"MOVE","p":"12345","bs":[{"p":"12345"},{"p":"54321"},{"p":"1"}]}})",
         {"full " + emptySea.arg("12345") + "|{}|12345|MOVE|-|-|-"}},
        {"two seas", R"({"o":{"_cmd":"t","state":"MOVE","p":"54321","bs":[{"p":"12345"},{"p":54321,"marks":["45"]}]}})",
         {"full " + emptySea.arg("12345") + "|{\"hits\":[],\"marks\":[\"45\"],\"misses\":[],\"p\":\"54321\",\"ships\":[],\"sunkShips\":[]}|54321|MOVE|-|-|-"}},
        {"setup without ships", R"({"o":{"_cmd":"t","state":"SETUP","p":"none","bs":[{"p":"12345","ships":[]}]}})", {"setup"}},
        {"setup with only broken ships", R"({"o":{"_cmd":"t","state":"SETUP","p":"none","bs":[{"p":"12345","ships":["5001"]}]}})", {"setup"}},
        {"setup with ships", R"({"o":{"_cmd":"t","state":"SETUP","p":"none","bs":[{"p":"12345","ships":["0001"]}],"m":{"data":"00"}}})",
         {"full {\"hits\":[],\"marks\":[],\"misses\":[],\"p\":\"12345\",\"ships\":[\"0001\"],\"sunkShips\":[]}|{}|none|SETUP|||"}},
        {"setup with a turn", R"({"o":{"_cmd":"t","state":"SETUP","p":"12345","bu":["x","54321"]}})", {"receive [\"x\"]|54321"}},
        {"setup with a turn, no bu", R"({"o":{"_cmd":"t","state":"SETUP","p":"12345"}})", {}},
        {"another state", R"({"o":{"_cmd":"t","state":"OVER","p":"12345","bu":null}})", {}},
        {"won with the last shot", R"({"o":{"_cmd":"rs","bu":{"data":"H99S0991","p":"54321"},"winner":"12345","p":"12345","cause":"NORMAL"}})",
         {"result H99S0991|54321|12345|12345|NORMAL"}},
        {"surrender", R"({"o":{"_cmd":"rs","bu":null,"winner":"54321","p":"54321","cause":"SURRENDER"}})", {"result -|-|54321|54321|SURRENDER"}},
        {"occupied", R"({"o":{"_cmd":"mvKO","err_c":"1040","e":"Field is occupied! 37"}})", {"error field"}},
        {"occupied exactly", R"({"o":{"_cmd":"mvKO","err_c":"1040","e":"Field is occupied!"}})", {"error field"}},
        {"a shorter text", R"({"o":{"_cmd":"mvKO","err_c":"1040","e":"Field is occupi"}})", {}},
        {"a miss shot again", R"({"o":{"_cmd":"mvKO","err_c":"1040","e":"Can not shoot a miss"}})", {}},
        {"collisions", R"({"o":{"_cmd":"mvKO","err_c":"1040","e":"Board setup has collisions"}})", {"remake"}},
        {"collisions with another code", R"({"o":{"_cmd":"mvKO","err_c":"1041","e":"Board setup has collisions"}})", {}},
        {"accepted move", R"({"o":{"_cmd":"mvOK"}})", {}},
        {"draw buttons", R"({"o":{"_cmd":"dial","tp":"DRAW","action":"INIT","data":{"buttons":["YES","NO"]}}})", {"popup NO,YES"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed because the whole list is compared; calls from the case before would otherwise
        // count.
        layer->calls.clear();
        // Called directly and checked without waiting, so the layer's call has to happen before
        // this returns.
        link->handleExtensionResponse(parse(c.reply));
        EXPECT_EQ(layer->calls, c.calls);
    }

    // A layer of another game hears nothing of the battleships replies.
    auto foreign = std::make_shared<ForeignLayer>();
    // A second link with its own layer. The two replies below produce calls on the battleships
    // layer in the table above, so silence here comes from the layer's type.
    auto other = open<ShipsGameNetwork>(11, foreign);
    other->handleExtensionResponse(parse(R"({"o":{"_cmd":"t","state":"MOVE","bu":null,"p":"12345"}})"));
    other->handleExtensionResponse(parse(R"({"o":{"_cmd":"rs","bu":null,"winner":"54321","p":"54321","cause":"SURRENDER"}})"));
    EXPECT_TRUE(foreign->calls.isEmpty());
}

TEST_F(ShipsLinkTest, LogOutElsewhereShowsTheAlertAndLeaves)
{
    auto link = openShips();
    ASSERT_TRUE(joined(link));
    // A successful log-out must neither show an alert nor count as the link's own disconnect; only
    // "success": false below does both.
    server.sendSystem(kOwn, {{QStringLiteral("c"), QStringLiteral("logout")}, {QStringLiteral("success"), true}});
    // The "true" log-out is followed by a reply the layer sees, so that its silence is known.
    server.sendExtension(kOwn, parse(R"({"o":{"_cmd":"mvKO","err_c":"1040","e":"Field is occupied!"}})"));
    ASSERT_TRUE(layerHas(QStringLiteral("error field")));
    EXPECT_TRUE(alertTexts().isEmpty());
    EXPECT_FALSE(link->mineDisconnect());

    server.sendSystem(kOwn, {{QStringLiteral("c"), QStringLiteral("logout")}, {QStringLiteral("success"), false}});
    ASSERT_TRUE(qxtest::runUntil([&] { return alertTexts() == QStringList{ShipsGameNetwork::kLogOutText}; }));
    EXPECT_TRUE(link->mineDisconnect());
    ASSERT_NE(link->logOutMessage(), nullptr);
    EXPECT_EQ(link->logOutMessage()->tag(), GameNetworkManager::kErrorAlertTag);
    // The alert alone does not leave the game. The layer is told to go back only once OK is
    // pressed.
    EXPECT_FALSE(layer->calls.contains(QStringLiteral("back")));
    ASSERT_TRUE(press(QStringLiteral("OK")));
    EXPECT_TRUE(layer->calls.contains(QStringLiteral("back")));
}

TEST_F(ShipsLinkTest, FleetsAndShotsAgainstTheBot)
{
    server.addBot(kOpponent);
    // The room's number is needed again below to ask the rules for the bot's fleet and for the end
    // of the game.
    server.setNextRoomId(31);
    auto link = openShips();
    ASSERT_TRUE(joined(link));
    ASSERT_TRUE(layerHas(QStringLiteral("setup")));

    // A fleet with two ships touching at a corner is refused.
    auto touching = validFleet();
    // Moves the second single ship to 11, diagonally next to the one at 00.
    touching[1].setBeginX(1);
    touching[1].setBeginY(1);
    link->sendBattleFieldToServer(touching);
    ASSERT_TRUE(layerHas(QStringLiteral("remake")));

    // The refusal leaves the setup open, so the same link can send a correct fleet without joining
    // again.
    link->sendBattleFieldToServer(validFleet());
    ASSERT_TRUE(layerHas(QStringLiteral("start 12345")));
    const QString ownSea = QStringLiteral(
        "{\"hits\":[],\"marks\":[],\"misses\":[],\"p\":\"12345\",\"ships\":[\"0001\",\"0201\",\"0401\",\"0601\",\"0022\",\"0322\","
        "\"0622\",\"1043\",\"1243\",\"1944\"],\"sunkShips\":[]}");
    // Looks at the entry just before the start: the full state must arrive first and hold only the
    // own sea, with "{}" for the other and nobody's turn yet.
    EXPECT_EQ(layer->calls.at(layer->calls.indexOf(QStringLiteral("start 12345")) - 1),
              "full " + ownSea + "|{}|none|SETUP|||");

    // Shots at the bot's fleet, read from the fixture: a hit keeps the turn, a sinking hit
    // reveals the ship, a shot cell is refused, a marker reaches only the marking seat.
    const auto fleet = rules->fleetOf(31, 1);
    ASSERT_EQ(fleet.size(), 10u);
    // The first ship has a single cell, so one hit is enough to sink it and the result carries
    // both parts, "H" with the cell and "S" with the ship's text.
    const auto single = fleet[0];
    const QString cell = QStringLiteral("%1%2").arg(single.x).arg(single.y);
    link->makeMoveWithData(ShipsGameNetwork::kShoot, cell);
    const QString sink = QStringLiteral("update H%1S%2|54321|12345|%1|SHOOT|12345").arg(cell, single.text());
    ASSERT_TRUE(layerHas(sink));
    // The same cell again is answered with the occupied error, and the turn is still the own one.
    link->makeMoveWithData(ShipsGameNetwork::kShoot, cell);
    ASSERT_TRUE(layerHas(QStringLiteral("error field")));

    // A marker on a free cell, then off again.
    QString water;
    for (int x = 0; x < 10 && water.isEmpty(); ++x)
        for (int y = 0; y < 10 && water.isEmpty(); ++y) {
            // The search goes column by column and stops at the first cell that no ship covers. A
            // vertical ship covers y to y + size - 1 in its column, a horizontal one the same span
            // along x: one at 34 with size 3 and vertical takes 34, 35 and 36.
            bool taken = false;
            for (const auto& ship : fleet)
                for (int k = 0; k < ship.size; ++k)
                    taken = taken || (ship.vertical ? (x == ship.x && y == ship.y + k) : (y == ship.y && x == ship.x + k));
            if (!taken)
                water = QStringLiteral("%1%2").arg(x).arg(y);
        }
    link->makeMoveWithData(ShipsGameNetwork::kMark, water);
    ASSERT_TRUE(layerHas(QStringLiteral("update B%1|54321|12345|%1|MARK|12345").arg(water)));
    // The third field is still 12345 in both answers, so marking and unmarking do not use up the
    // turn.
    link->makeMoveWithData(ShipsGameNetwork::kUnmark, water);
    ASSERT_TRUE(layerHas(QStringLiteral("update U%1|54321|12345|%1|UNMARK|12345").arg(water)));

    // A miss passes the turn: the bot shoots in order (00 is a hit on our first ship, which
    // sinks, 01 a miss) and the turn comes back.
    link->makeMoveWithData(ShipsGameNetwork::kShoot, water);
    // The third field is now 54321: the turn has passed. The later shots may only be sent after
    // the bot's miss has brought it back, which the last of these three waits makes sure of.
    ASSERT_TRUE(layerHas(QStringLiteral("update M%1|54321|54321|%1|SHOOT|12345").arg(water)));
    ASSERT_TRUE(layerHas(QStringLiteral("update H00S0001|12345|54321|00|SHOOT|54321")));
    ASSERT_TRUE(layerHas(QStringLiteral("update M01|12345|12345|01|SHOOT|54321")));

    // The rest of the bot's fleet: the 20th hit ends the game with the last shot.
    for (const auto& ship : fleet)
        for (int k = 0; k < ship.size; ++k) {
            const QString target = QStringLiteral("%1%2").arg(ship.cell(k).x()).arg(ship.cell(k).y());
            // The cell sunk at the start would be refused. The fleet has 4 * 1 + 3 * 2 + 2 * 3 + 4
            // = 20 cells, so 19 shots are left. They can be sent without waiting because each one
            // is a hit and keeps the turn.
            if (target != cell)
                link->makeMoveWithData(ShipsGameNetwork::kShoot, target);
        }
    const auto& last = fleet.back();
    // The loops end at the far cell of the last ship, so that is the deciding shot. For a vertical
    // ship of 4 at 94 it would be 97.
    const QString lastCell = QStringLiteral("%1%2").arg(last.vertical ? last.x : last.x + last.size - 1).arg(last.vertical ? last.y + last.size - 1 : last.y);
    // The final sinking is reported inside the result, in the same form as in an update.
    ASSERT_TRUE(layerHas(QStringLiteral("result H%1S%2|54321|12345|12345|NORMAL").arg(lastCell, last.text())));
    EXPECT_TRUE(rules->isOver(31));
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(ShipsLinkTest, ARejoinGetsBothSeasWithoutTheOpponentsAfloatShips)
{
    server.addBot(kOpponent);
    server.setNextRoomId(32);
    auto link = openShips();
    ASSERT_TRUE(joined(link));
    link->sendBattleFieldToServer(validFleet());
    ASSERT_TRUE(layerHas(QStringLiteral("start 12345")));
    const auto fleet = rules->fleetOf(32, 1);
    link->makeMoveWithData(ShipsGameNetwork::kShoot, QStringLiteral("%1%2").arg(fleet[0].x).arg(fleet[0].y));
    // The hit has to be recorded before the rejoin, or the state sent back might not contain the
    // sunk ship yet.
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.last().startsWith(QStringLiteral("update H")); }));

    // "gst" makes the link announce itself again.
    layer->calls.clear();
    server.sendExtension(kOwn, parse(R"({"o":{"_cmd":"gst"}})"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !layer->calls.filter(QRegularExpression("^full ")).isEmpty(); }));
    const QString call = layer->calls.filter(QRegularExpression("^full ")).front();
    // Drops "full " and splits the rest into its fields. Parts 0 and 1 are the seas, 2 the turn, 3
    // the state and 4 to 6 the last move.
    const QStringList parts = call.mid(5).split(u'|');
    const QJsonObject own = QJsonDocument::fromJson(parts[0].toUtf8()).object();
    const QJsonObject opp = QJsonDocument::fromJson(parts[1].toUtf8()).object();
    EXPECT_EQ(own.value("ships").toArray().size(), 10);
    EXPECT_EQ(opp.value("p").toString(), QStringLiteral("54321"));
    // The opponent's ships still afloat must stay hidden; only the one sunk above is named, under
    // "sunkShips".
    EXPECT_TRUE(opp.value("ships").toArray().isEmpty());
    EXPECT_EQ(opp.value("sunkShips").toArray(), QJsonArray{fleet[0].text()});
    EXPECT_EQ(parts[2], QStringLiteral("12345"));
    EXPECT_EQ(parts[3], QStringLiteral("MOVE"));
    EXPECT_EQ(parts[5], QStringLiteral("SHOOT"));
}

TEST(ShipsRules, FleetsThatTheServerTakes)
{
    const auto fleet = [](std::initializer_list<const char*> texts) {
        QJsonArray out;
        for (const char* text : texts)
            out.append(QString::fromLatin1(text));
        return out;
    };
    // Each refused fleet differs from the valid one in one respect. "0111" lies diagonally to
    // "0001", "1974" would reach from row 7 to row 10, and "0602" makes a fourth ship of two cells
    // out of a single one. The last case has the right count but numbers instead of texts.
    const struct {
        const char* what;
        QJsonArray texts;
        bool valid;
    } cases[] = {
        {"valid", fleet({"0001", "0201", "0401", "0601", "0022", "0322", "0622", "1043", "1243", "1944"}), true},
        {"corners touch", fleet({"0001", "0111", "0401", "0601", "0022", "0322", "0622", "1043", "1243", "1944"}), false},
        {"two columns apart", fleet({"0001", "0201", "0401", "0601", "0022", "0322", "0622", "1043", "1243", "1944"}), true},
        {"sides touch", fleet({"0001", "0101", "0401", "0601", "0022", "0322", "0622", "1043", "1243", "1944"}), false},
        {"outside", fleet({"0001", "0201", "0401", "0601", "0022", "0322", "0622", "1043", "1243", "1974"}), false},
        {"wrong sizes", fleet({"0001", "0201", "0401", "0602", "0022", "0322", "0622", "1043", "1243", "1944"}), false},
        {"nine ships", fleet({"0001", "0201", "0401", "0601", "0022", "0322", "0622", "1043", "1243"}), false},
        {"not texts", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(peer::ShipsRules::validFleet(c.texts).has_value(), c.valid) << c.what;
    // Fixed seeds keep the run repeatable. Generated fleets pass through the same texts and the
    // same check as a player's, so the generator has to obey the spacing and size rules too.
    for (unsigned seed : {1u, 7u, 42u, 1000u}) {
        QJsonArray texts;
        for (const auto& ship : peer::ShipsRules::fleetFromSeed(seed))
            texts.append(ship.text());
        EXPECT_TRUE(peer::ShipsRules::validFleet(texts).has_value()) << seed;
    }
}

} // namespace
