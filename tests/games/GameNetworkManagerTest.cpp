// The game-server link end to end: the session request, the game server over verified TLS,
// the shared messages byte for byte, the shared reply rules, the keep-alive on the manual
// clock and the failures with their alerts.
#include "tests/games/GameLinkTestSupport.h"

#include <functional>

namespace game_link_test {
namespace {

// Numbers from the server are read as text only when whole and exact; a huge one (whose
// conversion to an integer would be undefined) or a fraction gives nothing.
TEST(GameNetworkWordsTest, ServerNumbersReadAsTextOnlyWhenWholeAndExact)
{
    struct Case {
        QJsonValue value;
        QString text;
    };
    const Case cases[] = {
        {QJsonValue(QStringLiteral("007")), QStringLiteral("007")},
        {QJsonValue(42), QStringLiteral("42")},
        {QJsonValue(-7.0), QStringLiteral("-7")},
        {QJsonValue(9007199254740991.0), QStringLiteral("9007199254740991")},
        {QJsonValue(9007199254740992.0), QString()},
        {QJsonValue(7.77778e63), QString()},
        {QJsonValue(-1e300), QString()},
        {QJsonValue(1.5), QString()},
        {QJsonValue(true), QString()},
        {QJsonValue(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameNetworkWords::textOrWholeNumber(c.value), c.text) << c.value.toVariant().toString().toStdString();
}

TEST_F(GameLinkTest, EveryGameLogsInAnnouncesItselfAndKeepsItsRoomAlive)
{
    for (int gameId = 10; gameId <= 15; ++gameId) {
        SCOPED_TRACE(gameId);
        auto layer = std::make_shared<RecordingLayer>();
        server.setNextRoomId(100 + gameId);
        auto link = open(gameId, layer);
        ASSERT_TRUE(joined(link));
        const QString extension = peer::GameServer::extensionForGame(gameId);
        EXPECT_EQ(link->zone(), extension + u'Z');
        EXPECT_EQ(link->extension(), extension);
        EXPECT_EQ(link->roomID(), 100 + gameId);
        EXPECT_EQ(lastFromOwn(), ownLg(extension, 100 + gameId));
        ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() >= 1; }));
        EXPECT_EQ(layer->calls.front(), QStringLiteral("login 12345"));

        advance(28.0);
        ASSERT_TRUE(qxtest::runUntil([&] { return server.room(100 + gameId)->keepAlives() == 1; }));
        link->disconnectFromGame();
    }
    EXPECT_EQ(server.logins(), 6);
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();

    // The session request as the service received it.
    const peer::WebRequest request = web->requestsForPath(QStringLiteral("/sessions")).front();
    EXPECT_EQ(request.method, QStringLiteral("POST"));
    EXPECT_EQ(request.body, QByteArray("opponentId=54321&appId=10"));
    EXPECT_EQ(request.header("Authorization"), QByteArray("IMToken games-access-token"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(request.header("User-Agent"), qxUserAgent().toUtf8());
}

TEST_F(GameLinkTest, SharedMessagesByteForByte)
{
    const struct {
        const char* what;
        int gameId;
        int room;
        std::function<void(GameNetworkManager&)> send;
        QByteArray expected;
    } cases[] = {
        {"draw NO", 15, 42, [](GameNetworkManager& l) { l.makeFinalMoveForDrawNO(); },
         "{\"t\":\"xt\", \"b\":{\"c\":\"dial\",\"r\":42,\"x\":\"ZendalTicTacToe\",\"p\":{\"tp\":\"DRAW\",\"action\":\"FIN\",\"data\":{\"resp\":\"NO\"}}}}"},
        {"draw YES", 15, 43, [](GameNetworkManager& l) { l.makeFinalMoveForDrawYES(); },
         "{\"t\":\"xt\", \"b\":{\"c\":\"dial\",\"r\":43,\"x\":\"ZendalTicTacToe\",\"p\":{\"tp\":\"DRAW\",\"action\":\"FIN\",\"data\":{\"resp\":\"YES\"}}}}"},
        {"draw offer", 12, 44, [](GameNetworkManager& l) { l.makeMoveWithActionWithData("DRAW", "INIT", ""); },
         "{\"t\":\"xt\", \"b\":{\"c\":\"dial\",\"r\":44,\"x\":\"ZendalDraughts\",\"p\":{\"tp\":\"DRAW\",\"action\":\"INIT\",\"data\":{}}}}"},
        {"surrender", 10, 7, [](GameNetworkManager& l) { l.makeSurrender(); },
         "{\"t\":\"xt\",\"b\":{\"c\":\"sur\",\"p\":{},\"r\":7,\"x\":\"ZendalPoker\"}}"},
        {"move", 13, 45, [](GameNetworkManager& l) { l.makeMove("21-32"); },
         "{\"b\":{\"p\":{\"m\":\"MOVE\",\"data\":\"21-32\"},\"c\":\"mv\",\"x\":\"ZendalBrazilianDraughts\",\"r\":\"45\"},\"t\":\"xt\"}"},
        {"move with a quote and a backslash", 12, 46, [](GameNetworkManager& l) { l.makeMove("a\"b\\c\",\"x\":\"y"); },
         "{\"b\":{\"p\":{\"m\":\"MOVE\",\"data\":\"a\\\"b\\\\c\\\",\\\"x\\\":\\\"y\"},\"c\":\"mv\",\"x\":\"ZendalDraughts\",\"r\":\"46\"},\"t\":\"xt\"}"},
        {"clear move", 10, 47, [](GameNetworkManager& l) { l.makeClearMove("{\"t\":\"xt\",\"b\":{\"c\":\"bet\",\"r\":47,\"x\":\"ZendalPoker\",\"p\":{}}}"); },
         "{\"t\":\"xt\",\"b\":{\"c\":\"bet\",\"r\":47,\"x\":\"ZendalPoker\",\"p\":{}}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.setNextRoomId(c.room);
        auto link = open(c.gameId, std::make_shared<RecordingLayer>());
        ASSERT_TRUE(joined(link));
        // "lg" carries the room as a JSON string.
        EXPECT_TRUE(lastFromOwn().endsWith(QStringLiteral(",\"r\":\"%1\"},\"t\":\"xt\"}").arg(c.room).toUtf8()));
        const qsizetype before = server.receivedFrom(kOwn).size();
        const int busyBefore = host->busyOn;
        c.send(*link);
        ASSERT_TRUE(serverHas(before + 1));
        EXPECT_EQ(lastFromOwn(), c.expected);
        EXPECT_EQ(host->busyOn, busyBefore + 1);
        // What the server reads back is valid JSON holding the text as given.
        const QJsonObject body = QJsonDocument::fromJson(lastFromOwn()).object().value("b").toObject();
        EXPECT_FALSE(body.isEmpty());
        if (QByteArray(c.what).startsWith("move with")) {
            EXPECT_EQ(body.value("p").toObject().value("data").toString(), QStringLiteral("a\"b\\c\",\"x\":\"y"));
        }
        link->disconnectFromGame();
        server.dropPlayer(kOwn);
    }
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(GameLinkTest, KeepAliveFromTheRoomOnEvery28SecondsUntilTheOwnDisconnect)
{
    // Before any room: a timer may run, but a firing sends nothing.
    sessions.failNext(peer::GameSessionsService::Fault::AuthorizationFailed);
    auto layer = std::make_shared<RecordingLayer>();
    auto link = open(15, layer);
    ASSERT_TRUE(qxtest::runUntil([&] { return !alertTexts().isEmpty(); }));
    EXPECT_TRUE(link->gameStartPingTimer());
    EXPECT_FALSE(link->gameStartPingTimer());
    advance(28.0);
    advance(28.0);
    EXPECT_EQ(server.received().size(), 0u);

    // "Spróbuj jeszcze raz" asks again; the room comes, and the running timer now sends.
    server.setNextRoomId(42);
    ASSERT_TRUE(press(QStringLiteral("Spróbuj jeszcze raz")));
    ASSERT_TRUE(joined(link));
    EXPECT_EQ(sessions.requests(), 2);
    advance(28.0);
    ASSERT_TRUE(qxtest::runUntil([&] { return server.room(42)->keepAlives() == 1; }));
    EXPECT_EQ(lastFromOwn(), QByteArray("%xt%ZendalTicTacToe%ping%42%"));
    link->disconnectFromGame();

    // A link that joins starts its own timer: first at 28.0 s, not at 27.9 s.
    server.setNextRoomId(50);
    auto second = open(15, layer, 777);
    ASSERT_TRUE(qxtest::runUntil([&] { return lastFromOwn() == ownLg("ZendalTicTacToe", 50); }));
    EXPECT_FALSE(second->gameStartPingTimer());
    advance(27.9);
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(server.room(50)->keepAlives(), 0);
    advance(0.1);
    ASSERT_TRUE(qxtest::runUntil([&] { return server.room(50)->keepAlives() == 1; }));
    advance(28.0);
    ASSERT_TRUE(qxtest::runUntil([&] { return server.room(50)->keepAlives() == 2; }));

    // The own end: no more keep-alives, and the lost connection does not send the layer back.
    layer->calls.clear();
    second->disconnectFromGame();
    EXPECT_FALSE(second->gameStartPingTimer());
    ASSERT_TRUE(qxtest::runUntil([&] { return server.openConnections() == 0; }));
    advance(60.0);
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(server.room(50)->keepAlives(), 2);
    EXPECT_TRUE(layer->calls.isEmpty()) << layer->calls.join(u',').toStdString();
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(GameLinkTest, ALostConnectionSendsTheLayerBack)
{
    auto layer = std::make_shared<RecordingLayer>();
    auto link = open(11, layer);
    ASSERT_TRUE(joined(link));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() == 1; }));
    server.dropPlayer(kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() == 2; }));
    EXPECT_EQ(layer->calls.back(), QStringLiteral("back"));
    EXPECT_FALSE(link->mineDisconnect());
}

TEST_F(GameLinkTest, ThreeFurtherConnectionAttemptsThenTheAlertWhoseOKLeaves)
{
    server.setRefusesConnections(true);
    auto layer = std::make_shared<RecordingLayer>();
    auto link = open(14, layer);
    ASSERT_TRUE(qxtest::runUntil([&] { return !alertTexts().isEmpty(); }));
    EXPECT_EQ(server.refusedConnections(), 4);
    EXPECT_EQ(link->connectionCountFail(), 3);
    EXPECT_EQ(alertTexts(), QStringList{GameNetworkManager::kErrorAlertText});
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->tag(), GameNetworkManager::kErrorAlertTag);
    // No fifth attempt.
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(server.refusedConnections(), 4);
    EXPECT_TRUE(layer->calls.isEmpty());
    ASSERT_TRUE(press(QStringLiteral("OK")));
    EXPECT_EQ(layer->calls, QStringList{QStringLiteral("back")});
}

TEST_F(GameLinkTest, SessionAnswers)
{
    using Fault = peer::GameSessionsService::Fault;
    const struct {
        const char* what;
        std::optional<Fault> fault;
        bool connects;
        QString alert;
    } cases[] = {
        {"HTTP 500 with a valid body", Fault::ServerErrorWithBody, true, {}},
        {"not JSON", Fault::NotJson, false, GameNetworkManager::kErrorAlertText},
        {"a member missing", Fault::MissingMember, false, GameNetworkManager::kErrorAlertText},
        {"a dropped connection", Fault::DroppedConnection, false, GameNetworkManager::kErrorAlertText},
        {"authorization failed", Fault::AuthorizationFailed, false, GameNetworkManager::kAuthorizationAlertText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fault)
            sessions.failNext(*c.fault);
        const int loginsBefore = server.logins();
        auto layer = std::make_shared<RecordingLayer>();
        auto link = open(15, layer);
        if (c.connects) {
            ASSERT_TRUE(joined(link));
            EXPECT_TRUE(alertTexts().isEmpty());
            link->disconnectFromGame();
            continue;
        }
        ASSERT_TRUE(qxtest::runUntil([&] { return !alertTexts().isEmpty(); }));
        EXPECT_EQ(alertTexts(), QStringList{c.alert});
        EXPECT_FALSE(link->hasSessionRequest());
        qxtest::runUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(server.logins(), loginsBefore);
        EXPECT_EQ(server.openConnections(), 0);
        // The button of the transport alert leaves; "Wyjdź" of the authorization alert too.
        ASSERT_TRUE(press(c.fault == Fault::AuthorizationFailed ? QStringLiteral("Wyjdź")
                                                                                                   : QStringLiteral("OK")));
        EXPECT_EQ(layer->calls, QStringList{QStringLiteral("back")});
        EXPECT_EQ(sessions.requests(), int(&c - cases) + 1);
    }
    // The token never reaches the game server in clear: the zone login travelled over TLS and
    // was checked there.
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

// The player leaves while the session is on its way; what comes of it afterwards, the session
// or the failed transfer, neither logs in nor shows an alert.
// Left by the player, or by the end of the account's session (a sign-out).
TEST_F(GameLinkTest, LeavingBeforeTheSessionAnswerEndsTheLinkQuietly)
{
    for (const bool bySignOut : {false, true})
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(std::string(bySignOut ? "signed out, " : "left, ") + (answered ? "answered" : "dropped"));
        sessions.failNext(peer::GameSessionsService::Fault::Stalled);
        auto layer = std::make_shared<RecordingLayer>();
        auto link = open(13, layer);
        ASSERT_TRUE(qxtest::runUntil([&] { return web->stalledAnswers() == 1; }));
        if (bySignOut)
            context->endSessionRequests();
        else
            link->disconnectFromGame();
        EXPECT_FALSE(link->hasSessionRequest());
        if (answered)
            web->releaseStalled();
        else
            web->dropConnections();
        qxtest::runUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(server.logins(), 0);
        EXPECT_TRUE(alertTexts().isEmpty());
        EXPECT_TRUE(layer->calls.isEmpty());
    }
}

TEST_F(GameLinkTest, SharedReplyRules)
{
    auto layer = std::make_shared<RecordingLayer>();
    server.setNextRoomId(42);
    auto link = open(15, layer);
    ASSERT_TRUE(joined(link));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() == 1; }));
    EXPECT_EQ(layer->calls.front(), QStringLiteral("login 12345"));

    const auto dial = [](const QJsonObject& fields) {
        QJsonObject o = fields;
        o.insert("_cmd", "dial");
        return QJsonObject{{"o", o}};
    };
    const struct {
        const char* what;
        QJsonObject reply;
        QStringList calls;
        QStringList alerts;
    } cases[] = {
        {"logOK", {{"_cmd", "logOK"}, {"u_n", "777"}}, {"login 777"}, {}},
        {"logKO 54 as text", {{"_cmd", "logKO"}, {"err_c", "54"}}, {"back"}, {}},
        {"logKO 54", {{"_cmd", "logKO"}, {"err_c", 54}}, {"back"}, {}},
        {"logKO 53", {{"_cmd", "logKO"}, {"err_c", 53}}, {}, {}},
        {"system text with buttons",
         dial({{"tp", "SYSTEM"}, {"action", "INFO"}, {"data", QJsonObject{{"message", "Przerwa techniczna"}, {"buttons", QJsonArray{"YES"}}}}}),
         {}, {"Przerwa techniczna"}},
        {"buttons", dial({{"tp", "DRAW"}, {"action", "INIT"}, {"data", QJsonObject{{"buttons", QJsonArray{"YES", "NO", "YES"}}}}}),
         {"popup NO,YES"}, {}},
        {"YES", dial({{"tp", "DRAW"}, {"action", "FIN"}, {"data", QJsonObject{{"resp", "YES"}}}}), {"react YES"}, {}},
        {"NO", dial({{"tp", "DRAW"}, {"action", "FIN"}, {"data", QJsonObject{{"resp", "NO"}}}}), {"react NO"}, {}},
        {"CANCEL", dial({{"tp", "DRAW"}, {"action", "FIN"}, {"data", QJsonObject{{"resp", "CANCEL"}}}}), {"react CANCEL"}, {}},
        {"MAYBE", dial({{"tp", "DRAW"}, {"action", "FIN"}, {"data", QJsonObject{{"resp", "MAYBE"}}}}), {}, {}},
        {"dialOK", {{"o", QJsonObject{{"_cmd", "dialOK"}}}}, {}, {}},
        {"a game's own reply", {{"o", QJsonObject{{"_cmd", "mvKO"}, {"err_c", 3}, {"e", "Zły ruch"}}}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        layer->calls.clear();
        const int offBefore = host->busyOff;
        server.sendExtension(kOwn, c.reply);
        ASSERT_TRUE(qxtest::runUntil([&] { return host->busyOff >= offBefore + 1; }));
        EXPECT_EQ(host->busyOff, offBefore + 1);
        EXPECT_EQ(layer->calls, c.calls);
        EXPECT_EQ(alertTexts(), c.alerts);
        if (!c.alerts.isEmpty()) {
            ASSERT_TRUE(press(QStringLiteral("OK")));
        }
    }

    // "gst" is answered with "lg".
    const qsizetype before = server.receivedFrom(kOwn).size();
    server.sendExtension(kOwn, {{"o", QJsonObject{{"_cmd", "gst"}}}});
    ASSERT_TRUE(serverHas(before + 1));
    EXPECT_EQ(lastFromOwn(), ownLg("ZendalTicTacToe", 42));

    // A layer of another protocol hears nothing; the system text still shows.
    link->disconnectFromGame();
    ASSERT_TRUE(qxtest::runUntil([&] { return server.openConnections() == 0; }));
    auto foreign = std::make_shared<ForeignLayer>();
    server.setNextRoomId(60);
    // The new link's "lg" is answered with "logOK", which turns the indicator off as well: the
    // replies are counted once that answer is in, else it may arrive in one read with the first
    // of them and count twice. The closed link adds nothing.
    const int offAtOpen = host->busyOff;
    auto other = open(15, foreign, 888);
    ASSERT_TRUE(qxtest::runUntil([&] {
        return lastFromOwn() == ownLg("ZendalTicTacToe", 60) && host->busyOff >= offAtOpen + 1;
    }));
    EXPECT_EQ(host->busyOff, offAtOpen + 1);
    for (const QJsonObject& reply : {QJsonObject{{"_cmd", "logOK"}, {"u_n", "1"}}, QJsonObject{{"_cmd", "logKO"}, {"err_c", 54}},
                                     dial({{"tp", "DRAW"}, {"action", "FIN"}, {"data", QJsonObject{{"resp", "YES"}}}})}) {
        const int offBefore = host->busyOff;
        server.sendExtension(kOwn, reply);
        ASSERT_TRUE(qxtest::runUntil([&] { return host->busyOff >= offBefore + 1; }));
        EXPECT_EQ(host->busyOff, offBefore + 1);
    }
    EXPECT_TRUE(foreign->calls.isEmpty()) << foreign->calls.join(u',').toStdString();
}

// A move made just before the player leaves (the chat at once, the answer not come yet) is the
// link's last word: the game server has it. What the closing link still gets meanwhile, and its
// end, reach neither its layer nor the busy indicator, and the link opened next (the player back
// in a game) hears its own replies only, each once.
TEST_F(GameLinkTest, AMoveJustBeforeLeavingReachesTheServerAndTheClosingLinkLeavesTheNextAlone)
{
    auto layer = std::make_shared<RecordingLayer>();
    server.setNextRoomId(42);
    auto link = open(15, layer);
    ASSERT_TRUE(joined(link));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() == 1; }));
    layer->calls.clear();
    const qsizetype before = server.receivedFrom(kOwn).size();

    link->makeMove("5");
    link->disconnectFromGame();
    // The server still writes to the closing link: the move's answer and a draw's end.
    server.sendExtension(kOwn, {{"o", QJsonObject{{"_cmd", "dial"}, {"tp", "DRAW"}, {"action", "FIN"},
                                                  {"data", QJsonObject{{"resp", "YES"}}}}}});
    const int offAtOpen = host->busyOff;
    auto next = std::make_shared<RecordingLayer>();
    server.setNextRoomId(43);
    auto again = open(15, next);
    ASSERT_TRUE(serverHas(before + 1));
    EXPECT_EQ(server.receivedFrom(kOwn).at(before),
              QByteArray("{\"b\":{\"p\":{\"m\":\"MOVE\",\"data\":\"5\"},\"c\":\"mv\",\"x\":\"ZendalTicTacToe\",\"r\":\"42\"},\"t\":\"xt\"}"))
        << "the move made before leaving is lost";

    ASSERT_TRUE(joined(again));
    ASSERT_TRUE(qxtest::runUntil([&] { return next->calls.size() == 1 && server.openConnections() == 1; }));
    EXPECT_EQ(next->calls, QStringList{"login 12345"});
    server.sendExtension(kOwn, {{"o", QJsonObject{{"_cmd", "dial"}, {"tp", "DRAW"}, {"action", "FIN"},
                                                  {"data", QJsonObject{{"resp", "NO"}}}}}});
    ASSERT_TRUE(qxtest::runUntil([&] { return next->calls.size() == 2; }));
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(next->calls, (QStringList{"login 12345", "react NO"}));
    // The answer to the new link's "lg" and the reply: nothing of the closed link's.
    EXPECT_EQ(host->busyOff, offAtOpen + 2);
    EXPECT_TRUE(layer->calls.isEmpty()) << layer->calls.join(u',').toStdString();
    EXPECT_TRUE(link->mineDisconnect());
    EXPECT_EQ(server.room(42)->seat(0).connection, nullptr);
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(GameLinkTest, DrawDialogsBetweenTwoPlayersAndABotSeat)
{
    // The opponent is a second link of the same game, signed in with its own account.
    sessions.addAccount(kOpponent, QStringLiteral("other-token"));
    auto mine = std::make_shared<RecordingLayer>();
    auto link = open(15, mine);
    ASSERT_TRUE(joined(link));
    profile->setAccessToken(QStringLiteral("other-token"));
    auto theirs = std::make_shared<RecordingLayer>();
    auto opponentLink = open(15, theirs, kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return opponentLink->room().has_value(); }));
    EXPECT_EQ(opponentLink->roomID(), link->roomID());
    ASSERT_TRUE(qxtest::runUntil([&] { return theirs->calls.contains("login 54321"); }));
    mine->calls.clear();
    theirs->calls.clear();

    link->makeMoveWithActionWithData("DRAW", "INIT", "");
    ASSERT_TRUE(qxtest::runUntil([&] { return mine->calls.size() == 1 && theirs->calls.size() == 1; }));
    EXPECT_EQ(mine->calls, QStringList{"popup CANCEL"});
    EXPECT_EQ(theirs->calls, QStringList{"popup NO,YES"});
    opponentLink->makeFinalMoveForDrawYES();
    ASSERT_TRUE(qxtest::runUntil([&] { return mine->calls.size() == 2 && theirs->calls.size() == 2; }));
    EXPECT_EQ(mine->calls.back(), QStringLiteral("react YES"));
    EXPECT_EQ(theirs->calls.back(), QStringLiteral("react YES"));
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

} // namespace
} // namespace game_link_test
