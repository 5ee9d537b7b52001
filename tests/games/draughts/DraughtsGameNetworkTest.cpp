// The draughts link: what each reply hands the screen, and what goes out.
#include "tests/games/draughts/DraughtsTestSupport.h"

#include "games/draughts/DraughtsGameNetworkDelegate.h"

namespace draughts_test {
namespace {

// Turns a JSON value into one line so that a recorded call can be compared as plain text.
// QJsonObject keeps its keys sorted, which is why the board expectations below read "data", "p",
// "pc" although the replies send "p" first.
QString compact(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Null gets a word of its own. A number and a string of the same digits print alike, so 12345
    // and "12345" cannot be told apart here.
    return value.isNull() ? QStringLiteral("null") : value.toVariant().toString();
}

QString orNone(const QString& text)
{
    // Tests for a null string, not an empty one: an empty text stays empty in the record and does
    // not pass for a missing one.
    return text.isNull() ? QStringLiteral("none") : text;
}

class RecordingDraughtsLayer : public RecordingLayerOf<DraughtsGameNetworkDelegate> {
public:
    void setupFullBoardStateResultPlayer2AndPlayerAndLegalMovesData(const QJsonObject& first, const QJsonObject& second,
                                                                   const QString& turn, const QJsonArray& legalMoves,
                                                                   const QJsonValue& lastMove) override
    {
        calls << QStringList{"board", compact(first), compact(second), turn, compact(legalMoves), compact(lastMove)}.join(u' ');
    }
    void updateBoardAndPlayerAndTurnAndLegalMovesIsEndOfGameCause(const QString& move, const QString& mover,
                                                                 const QString& turn, const QJsonArray& legalMoves,
                                                                 const QString& winner, const QString& cause) override
    {
        // Move, mover and turn may be missing when a game ends without a move, so they go through
        // orNone; winner and cause are recorded as they come.
        calls << QStringList{"result", orNone(move), orNone(mover), orNone(turn), compact(legalMoves), winner, cause}.join(u' ');
    }
    void updateBoardAndPlayerAndTurnAndLegalMoves(const QString& move, const QString& mover, const QString& turn,
                                                 const QJsonArray& legalMoves) override
    {
        calls << QStringList{"move", move, mover, turn, compact(legalMoves)}.join(u' ');
    }
};

using DraughtsGameNetworkTest = DraughtsTest;

QJsonObject reply(const char* json)
{
    // Malformed text gives an empty object instead of an error, so the cases that expect no calls
    // depend on their JSON being well formed.
    return QJsonDocument::fromJson(json).object();
}

TEST_F(DraughtsGameNetworkTest, EachReplyHandsTheScreenWhatItCarries)
{
    auto layer = std::make_shared<RecordingDraughtsLayer>();
    auto link = open<DraughtsGameNetwork>(13, layer);
    ASSERT_TRUE(joined(link));
    // Joining already makes calls on the layer. Waiting for the first one before clearing keeps it
    // out of the first case's record.
    ASSERT_TRUE(qxtest::runUntil([&] { return !layer->calls.isEmpty(); }));
    layer->calls.clear();
    // The calls are the whole expected record in order; an empty list means that the reply must
    // leave the screen alone.
    struct Case {
        const char* reply;
        QStringList calls;
    };
    // Some differences are easy to miss: error "54" leads back while 53 does nothing; a numeric
    // turn 12345 arrives as text; "x":1 is stripped from a player state; the buttons YES, NO
    // arrive as NO, YES; and a result with a null "bu" reports no turn although "p" is there.
    const Case cases[] = {
        {R"({"_cmd":"logOK","u_n":"12345"})", {"login 12345"}},
        {R"({"_cmd":"logKO","err_c":"54"})", {"back"}},
        {R"({"_cmd":"logKO","err_c":53})", {}},
        // A move wins over a whole board in the same turn.
        {R"({"o":{"_cmd":"t","bu":{"m":"21-32","p":"54321"},"bs":[],"p":"12345","lmv":["56-45"]}})",
         {"move 21-32 54321 12345 [\"56-45\"]"}},
        {R"({"o":{"_cmd":"t","bs":[{"p":"1","pc":"WHITE","data":["10"],"x":1},{"p":"2","pc":"BLACK","data":[]}],"p":12345,"lmv":[],"m":null}})",
         {R"(board {"data":["10"],"p":"1","pc":"WHITE"} {"data":[],"p":"2","pc":"BLACK"} 12345 [] null)"}},
        // Three player states: the first, and an empty second.
        {R"({"o":{"_cmd":"t","bs":[{"p":"1"},{"p":"2"},{"p":"3"}],"p":"1","lmv":["21-32"],"m":{"m":"MOVE","data":"56-45"}}})",
         {R"(board {"p":"1"} {} 1 ["21-32"] {"data":"56-45","m":"MOVE"})"}},
        {R"({"o":{"_cmd":"t","p":"1"}})", {}},
        {R"({"o":{"_cmd":"rs","bu":{"m":"23x45","p":"54321"},"p":"12345","lmv":[],"winner":"54321","cause":"NORMAL"}})",
         {"result 23x45 54321 12345 [] 54321 NORMAL"}},
        {R"({"o":{"_cmd":"rs","bu":null,"p":"12345","lmv":[],"winner":"12345","cause":"SURRENDER"}})",
         {"result none none none [] 12345 SURRENDER"}},
        {R"({"o":{"_cmd":"dial","tp":"DRAW","action":"INIT","data":{"buttons":["YES","NO"]}}})", {"popup NO,YES"}},
        {R"({"o":{"_cmd":"dial","tp":"DRAW","action":"FIN","data":{"resp":"YES"}}})", {"react YES"}},
        {R"({"o":{"_cmd":"dial","tp":"DRAW","action":"FIN","data":{"resp":"MAYBE"}}})", {}},
        {R"({"o":{"_cmd":"mvKO"}})", {}},
        {R"({"o":{"_cmd":"mvOK"}})", {}},
        {R"({"o":{"_cmd":"dialOK"}})", {}},
    };
    for (const Case& c : cases) {
        layer->calls.clear();
        link->handleExtensionResponse(reply(c.reply));
        EXPECT_EQ(layer->calls, c.calls) << c.reply;
    }
    // A screen of another game's protocol is told nothing.
    auto foreign = std::make_shared<ForeignLayer>();
    // The same login reply gave "login 12345" in the table above, so the silence here comes from
    // the type of the layer.
    auto other = open<DraughtsGameNetwork>(13, foreign);
    other->handleExtensionResponse(reply(R"({"_cmd":"logOK","u_n":"12345"})"));
    EXPECT_TRUE(foreign->calls.isEmpty());
}

TEST_F(DraughtsGameNetworkTest, AMoveGoesOutUnchangedInTheRoomsMessage)
{
    // Set before the link joins, because the expected message below carries this room as "r":"42".
    server.setNextRoomId(42);
    auto layer = std::make_shared<RecordingDraughtsLayer>();
    auto link = open<DraughtsGameNetwork>(13, layer);
    ASSERT_TRUE(joined(link));
    // Counted after the join, so the messages that joining sent are left out and the waits below
    // are for the moves alone.
    const qsizetype before = server.receivedFrom(kOwn).size();
    link->makeMove(QStringLiteral("21-32"));
    ASSERT_TRUE(serverHas(before + 1));
    // Compares raw bytes, so the key order p, c, x, r is part of the check; a QJsonObject would
    // have sorted the keys.
    EXPECT_EQ(lastFromOwn(), QByteArray(R"({"b":{"p":{"m":"MOVE","data":"21-32"},"c":"mv","x":"ZendalBrazilianDraughts","r":"42"},"t":"xt"})"));
    // The server's text is sent back as it came, escaped where JSON needs it.
    link->makeMove(QStringLiteral("21\"-32"));
    ASSERT_TRUE(serverHas(before + 2));
    // The C++ literal above holds a bare quote; the backslash in this raw string is the JSON
    // escape expected on the wire.
    EXPECT_TRUE(lastFromOwn().contains(R"("data":"21\"-32")"));
}

TEST_F(DraughtsGameNetworkTest, ALogoutWithoutSuccessAlertsAndAnyButtonReturnsToTheChat)
{
    auto layer = std::make_shared<RecordingDraughtsLayer>();
    auto link = open<DraughtsGameNetwork>(12, layer);
    ASSERT_TRUE(joined(link));
    EXPECT_EQ(link->extension(), QStringLiteral("ZendalDraughts"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !layer->calls.isEmpty(); }));
    layer->calls.clear();
    // The successful logout goes first. The single alert expected below therefore also shows that
    // this one raised none.
    server.sendSystem(kOwn, {{"c", "logout"}, {"success", true}});
    server.sendSystem(kOwn, {{"c", "logout"}, {"success", false}});
    ASSERT_TRUE(qxtest::runUntil([&] { return link->logOutMessage() != nullptr; }));
    EXPECT_EQ(alertTexts(), QStringList{DraughtsGameNetwork::kLogOutText});
    EXPECT_EQ(link->logOutMessage()->tag(), 10);
    EXPECT_TRUE(link->mineDisconnect());
    // The alert alone does not move the screen; "back" is recorded once its button is pressed.
    EXPECT_TRUE(layer->calls.isEmpty());
    ASSERT_TRUE(press(QStringLiteral("OK")));
    EXPECT_EQ(layer->calls, QStringList{"back"});
}

} // namespace
} // namespace draughts_test
