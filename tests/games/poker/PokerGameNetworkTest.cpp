// The poker link against the loopback game server: its moves byte for byte, the reading of the
// poker replies and the log-out.
#include "tests/games/GameLinkTestSupport.h"
#include "tests/games/poker/PokerRecordingLayer.h"

#include "games/poker/PokerGameNetwork.h"
#include "tests/peer/games/PokerRules.h"

namespace game_link_test {
namespace {

// Drives a PokerGameNetwork against a loopback server and checks both directions: the bytes that
// reach the server, and the calls that the server's replies cause on a recording screen. Each test
// opens a link through openPoker(), sends replies, waits until they have been handled and compares
// the recorded strings. Delivery is asynchronous, so a check that something did not happen needs a
// later message to wait for, which settled() supplies. The link and the layer keep state between
// replies, so their order matters.
class PokerLinkTest : public GameLinkTest {
protected:
    std::shared_ptr<PokerGameNetwork> openPoker(const std::shared_ptr<GameNetworkDelegate>& layer, int room = 17)
    {
        // Room and rules must be in place before open(), because the link joins during it. The
        // room number comes back as "r":17 in the expected messages.
        server.setNextRoomId(room);
        server.setRules(10, std::make_shared<peer::PokerRules>(1));
        auto link = open<PokerGameNetwork>(10, layer);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns the link.
        EXPECT_TRUE(joined(link));
        return link;
    }
    // Wraps the payload in "o". The logKO refusals further down are sent without this wrapper and
    // so do not go through here.
    void reply(const QJsonObject& o) { server.sendExtension(kOwn, QJsonObject{{QStringLiteral("o"), o}}); }
    // Sends a marker reply behind what went before and waits for it: whatever was to arrive has.
    bool settled(PokerRecordingLayer& layer)
    {
        reply({{QStringLiteral("_cmd"), QStringLiteral("mvKO")}, {QStringLiteral("err_c"), QStringLiteral("marker")}});
        // Looks only at the last recorded call, so a second use on the same layer would succeed at
        // once if nothing had been recorded since the first marker.
        return qxtest::runUntil([&] { return !layer.calls.isEmpty() && layer.calls.back() == QStringLiteral("fail \"marker\""); });
    }
    std::shared_ptr<PokerRecordingLayer> layer = std::make_shared<PokerRecordingLayer>();
};

TEST_F(PokerLinkTest, MovesAreSentByteForByteWithTheRoomIdBare)
{
    auto link = openPoker(layer);
    // The login has to be recorded before messages are counted, so that the loop starts from a
    // link that is ready.
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.contains(QStringLiteral("login 12345")); }))
        << layer->calls.join(u'|').toStdString();
    const struct {
        int code;
        int value;
        QByteArray expected; // empty: nothing is sent
    } cases[] = {
        {0, 99, "{\"b\":{\"p\":{\"m\":\"CHECK\"},\"c\":\"mv\",\"r\":17,\"x\":\"ZendalPoker\"},\"t\":\"xt\"}"},
        {1, 250, "{\"b\":{\"p\":{\"m\":\"RAISE\",\"chips\":250},\"c\":\"mv\",\"r\":17,\"x\":\"ZendalPoker\"},\"t\":\"xt\"}"},
        {1, 0, "{\"b\":{\"p\":{\"m\":\"RAISE\",\"chips\":0},\"c\":\"mv\",\"r\":17,\"x\":\"ZendalPoker\"},\"t\":\"xt\"}"},
        {1, -5, "{\"b\":{\"p\":{\"m\":\"RAISE\",\"chips\":-5},\"c\":\"mv\",\"r\":17,\"x\":\"ZendalPoker\"},\"t\":\"xt\"}"},
        {2, 40, "{\"b\":{\"p\":{\"m\":\"FOLD\"},\"c\":\"mv\",\"r\":17,\"x\":\"ZendalPoker\"},\"t\":\"xt\"}"},
        {3, 1, "{\"b\":{\"p\":{\"m\":\"SHOW_CARDS\"},\"c\":\"mv\",\"r\":17,\"x\":\"ZendalPoker\"},\"t\":\"xt\"}"},
        {4, 1, "{\"b\":{\"p\":{\"m\":\"NOT_SHOW_CARDS\"},\"c\":\"mv\",\"r\":17,\"x\":\"ZendalPoker\"},\"t\":\"xt\"}"},
        {5, 10, {}},
        {-1, 10, {}},
    };
    // All cases share one link, so the message and busy counts are taken afresh for each case and
    // compared as differences. The value travels only with code 1, unclamped: 0 and -5 are sent as
    // given, while the 99 of code 0 appears nowhere.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const qsizetype before = server.receivedFrom(kOwn).size();
        const int busyBefore = host->busyOn;
        link->makeMoveToServerWithValues(c.code, c.value);
        if (c.expected.isEmpty()) {
            // The keep-alive is plain text: the next JSON the server gets is a later message.
            link->sendLg();
            ASSERT_TRUE(serverHas(before + 1));
            EXPECT_EQ(lastFromOwn(), ownLg(QStringLiteral("ZendalPoker"), 17));
            continue;
        }
        ASSERT_TRUE(serverHas(before + 1));
        EXPECT_EQ(lastFromOwn(), c.expected);
        EXPECT_EQ(host->busyOn, busyBefore + 1);
    }
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

// "gs" opens a hand and "rs" closes it; a turn outside that span is dropped. Four turns are sent
// here and two are recorded: the one after the first "gs" and the one after the second.
TEST_F(PokerLinkTest, TurnsReachTheScreenOnlyWhileAHandRuns)
{
    auto link = openPoker(layer);
    const QJsonObject turn{{QStringLiteral("_cmd"), QStringLiteral("t")}, {QStringLiteral("p"), QStringLiteral("12345")}};
    reply(turn); // before any "gs"
    reply({{QStringLiteral("_cmd"), QStringLiteral("gs")}, {QStringLiteral("fp"), 54321}});
    reply(turn);
    reply({{QStringLiteral("_cmd"), QStringLiteral("mvOK")},
           {QStringLiteral("m"), QJsonObject{{QStringLiteral("m"), QStringLiteral("RAISE")},
                                             {QStringLiteral("p"), QStringLiteral("12345")},
                                             {QStringLiteral("chips"), 60}}}});
    // Here the player is a number and "chips" is absent. The record shows the same plain 54321
    // that a string would give, and "undefined" for the missing amount.
    reply({{QStringLiteral("_cmd"), QStringLiteral("mvOK")},
           {QStringLiteral("m"), QJsonObject{{QStringLiteral("m"), QStringLiteral("FOLD")}, {QStringLiteral("p"), 54321}}}});
    reply({{QStringLiteral("_cmd"), QStringLiteral("rs")}, {QStringLiteral("cause"), QStringLiteral("NORMAL")}});
    reply(turn); // between "rs" and the next "gs"
    reply({{QStringLiteral("_cmd"), QStringLiteral("unknown")}});
    ASSERT_TRUE(settled(*layer));
    EXPECT_FALSE(link->gameStarted());
    const QStringList expected{
        QStringLiteral("login 12345"),
        QStringLiteral("started 54321"),
        QStringLiteral("turn {\"_cmd\":\"t\",\"p\":\"12345\"}"),
        QStringLiteral("move RAISE 12345 60"),
        QStringLiteral("move FOLD 54321 undefined"),
        QStringLiteral("results {\"_cmd\":\"rs\",\"cause\":\"NORMAL\"}"),
        QStringLiteral("fail \"marker\""),
    };
    // Comparing the whole list also proves the absences: the two stray turns and the unknown
    // command left no entry.
    EXPECT_EQ(layer->calls, expected);

    reply({{QStringLiteral("_cmd"), QStringLiteral("gs")}, {QStringLiteral("fp"), QStringLiteral("12345")}});
    reply(turn);
    // Seven entries so far plus "started" and "turn" make nine.
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() == expected.size() + 2; }));
    EXPECT_EQ(layer->calls.back(), QStringLiteral("turn {\"_cmd\":\"t\",\"p\":\"12345\"}"));
    EXPECT_TRUE(link->gameStarted());
}

TEST_F(PokerLinkTest, AResultEndsTheHandAlsoForAScreenOfAnotherGame)
{
    // A layer that records only the general delegate calls, so poker events have no receiver. The
    // hand state must follow the replies all the same.
    auto foreign = std::make_shared<RecordingLayerOf<GameNetworkDelegate>>();
    auto link = openPoker(foreign);
    reply({{QStringLiteral("_cmd"), QStringLiteral("gs")}, {QStringLiteral("fp"), QStringLiteral("12345")}});
    // Must be seen as true before "rs" is sent; otherwise the next wait could pass on the initial
    // false, before "gs" had even arrived.
    ASSERT_TRUE(qxtest::runUntil([&] { return link->gameStarted(); }));
    reply({{QStringLiteral("_cmd"), QStringLiteral("rs")}});
    ASSERT_TRUE(qxtest::runUntil([&] { return !link->gameStarted(); }));
    EXPECT_TRUE(foreign->calls.isEmpty()) << foreign->calls.join(u'|').toStdString();
}

TEST_F(PokerLinkTest, DialogsLoginsAndTheRequestForTheLoginMessage)
{
    auto link = openPoker(layer);
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() == 1; }));
    const auto dial = [](const QJsonObject& data) {
        return QJsonObject{{QStringLiteral("_cmd"), QStringLiteral("dial")}, {QStringLiteral("tp"), QStringLiteral("DRAW")},
                           {QStringLiteral("data"), data}};
    };
    // Sent as YES, NO but expected in the record as "popup NO,YES".
    reply(dial({{QStringLiteral("buttons"), QJsonArray{QStringLiteral("YES"), QStringLiteral("NO")}}}));
    reply(dial({{QStringLiteral("resp"), QStringLiteral("YES")}}));
    reply(dial({{QStringLiteral("resp"), QStringLiteral("MAYBE")}}));
    reply(dial({}));                                            // neither buttons nor an answer
    reply(dial({{QStringLiteral("buttons"), QStringLiteral("CANCEL")}})); // not a list: absent
    // Takes any JSON value, so that the same code can be tried as a string, a number and inside an
    // array.
    const auto refused = [&](const QJsonValue& code) {
        server.sendExtension(kOwn, QJsonObject{{QStringLiteral("_cmd"), QStringLiteral("logKO")}, {QStringLiteral("err_c"), code}});
    };
    refused(QStringLiteral("54"));
    refused(54);
    refused(53);
    refused(QJsonArray{54});
    ASSERT_TRUE(settled(*layer));
    // The seven messages after "react YES", three dialogs and four refusals, leave just two "back"
    // entries. The list fixes their number and place, not which message caused them.
    const QStringList expected{
        QStringLiteral("login 12345"), QStringLiteral("popup NO,YES"), QStringLiteral("react YES"),
        QStringLiteral("back"),        QStringLiteral("back"),         QStringLiteral("fail \"marker\""),
    };
    EXPECT_EQ(layer->calls, expected);

    // "gst": the screen hears of it first, then the link sends "lg".
    const qsizetype before = server.receivedFrom(kOwn).size();
    reply({{QStringLiteral("_cmd"), QStringLiteral("gst")}});
    ASSERT_TRUE(serverHas(before + 1));
    EXPECT_EQ(lastFromOwn(), ownLg(QStringLiteral("ZendalPoker"), 17));
    // Needs no wait of its own: the screen is told before "lg" goes out, and "lg" has already
    // arrived.
    EXPECT_TRUE(layer->calls.contains(QStringLiteral("sendLGIfOK")));
}

// Only an explicit true counts as success; a missing "success" is handled like false. The success
// case runs first, so its check for no alerts cannot meet a warning left by another case.
TEST_F(PokerLinkTest, ALogOutWithoutSuccessWarnsDisconnectsAndItsButtonLeaves)
{
    const struct {
        const char* what;
        QJsonObject body;
        bool warns;
    } cases[] = {
        {"success", {{QStringLiteral("c"), QStringLiteral("logout")}, {QStringLiteral("success"), true}}, false},
        {"no success", {{QStringLiteral("c"), QStringLiteral("logout")}, {QStringLiteral("success"), false}}, true},
        {"missing", {{QStringLiteral("c"), QStringLiteral("logout")}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder and link for each case, so that no earlier "back" can satisfy or spoil
        // the checks.
        auto recorder = std::make_shared<PokerRecordingLayer>();
        auto link = openPoker(recorder);
        ASSERT_TRUE(qxtest::runUntil([&] { return recorder->calls.size() == 1; }));
        server.sendSystem(kOwn, c.body);
        if (!c.warns) {
            ASSERT_TRUE(settled(*recorder));
            EXPECT_TRUE(alertTexts().isEmpty());
            EXPECT_FALSE(link->mineDisconnect());
            // A successful log-out leaves the link not marked as disconnected by this side, so the
            // test closes it before the next case opens another.
            link->disconnectFromGame();
            continue;
        }
        ASSERT_TRUE(qxtest::runUntil([&] { return alertTexts().contains(PokerGameNetwork::kLogOutText); }));
        EXPECT_TRUE(link->mineDisconnect());
        // The warning alone must not leave the table; "back" may come only once OK is pressed.
        EXPECT_FALSE(recorder->calls.contains(QStringLiteral("back")));
        ASSERT_TRUE(press(QStringLiteral("OK")));
        EXPECT_EQ(recorder->calls.back(), QStringLiteral("back"));
    }
}

} // namespace
} // namespace game_link_test
