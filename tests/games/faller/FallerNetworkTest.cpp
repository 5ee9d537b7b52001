// The balloon game's link against the loopback game server: its two moves byte for byte, each
// reply handed to the screen, and the server's logout.
#include "tests/games/GameLinkTestSupport.h"

#include "games/faller/FallerGameNetwork.h"
#include "games/faller/FallerGameNetworkDelegate.h"

namespace {

using namespace game_link_test;

// Gives an entry as compact JSON. QJsonObject keeps its keys sorted, so expected texts must list
// them alphabetically: h, m, pn, w.
QString entryText(const QJsonObject& entry)
{
    // A dash keeps a missing entry visible in the recorded call, so a test can tell which of the
    // two places was empty.
    if (entry.isEmpty())
        return QStringLiteral("-");
    return QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

// Stands in for the game screen and writes down what the link calls, one line per call in the
// order of arrival. Tests then compare whole lists, which also shows a call too many.
class RecordingFallerLayer : public RecordingLayerOf<FallerGameNetworkDelegate> {
public:
    void showErrorWithText(const QString& text) override { calls << QStringLiteral("error ") + text; }
    void parseResultWithPlayer1Player2WinnerCause(const QJsonObject& player1, const QJsonObject& player2,
                                                  const QString& winner, const QString& cause) override
    {
        // All values go into a single arg call, which replaces the markers in one pass. With
        // chained calls a "%2" inside an entry's text would be taken for a marker.
        calls << QStringLiteral("result %1 %2 %3 %4").arg(entryText(player1), entryText(player2), winner, cause);
    }
    void parseTurnTypeMoveDataPlayerOfMovePlayer1Player2(const QString& turn, const QString& type, const QString& move,
                                                         const QString& data, const QString& playerOfMove,
                                                         const QJsonObject& player1, const QJsonObject& player2) override
    {
        // The brackets keep empty values visible: a turn without a last move reads [] [] [].
        calls << QStringLiteral("turn %1 %2 [%3] [%4] [%5] %6 %7")
                     .arg(turn, type, move, data, playerOfMove, entryText(player1), entryText(player2));
    }
};

class FallerNetworkTest : public GameLinkTest {
protected:
    // A joined link with its "lg" answered.
    std::shared_ptr<FallerGameNetwork> openFaller()
    {
        auto link = open<FallerGameNetwork>(14, layer);
        EXPECT_TRUE(joined(link));
        // The login's answer reaches the screen as a call of its own. Waiting for it and then
        // clearing the list keeps it from landing among the calls a test checks.
        EXPECT_TRUE(qxtest::runUntil([&] { return !layer->calls.isEmpty(); }));
        layer->calls.clear();
        return link;
    }
    // The screen's calls for one injected reply body.
    QStringList callsFor(const QByteArray& body)
    {
        // Some bodies are meant to cause no call, and silence cannot be waited for. So a second
        // reply with a known effect is sent behind the body; once its call is recorded, the body
        // has been dealt with. A tested body must therefore not end in "react CANCEL" itself.
        layer->calls.clear();
        server.sendExtension(kOwn, QJsonDocument::fromJson(body).object());
        // A reply the screen always hears marks the end of what the body did.
        server.sendExtension(kOwn, QJsonDocument::fromJson(kMarker).object());
        // Looks at the last call, since the body may have put others before the marker's.
        if (!qxtest::runUntil([&] { return !layer->calls.isEmpty() && layer->calls.back() == "react CANCEL"; }))
            return {"no marker"};
        layer->calls.removeLast();
        return layer->calls;
    }
    // A finished dialog answered with CANCEL, which the screen hears as "react CANCEL".
    static constexpr const char* kMarker = "{\"o\":{\"_cmd\":\"dial\",\"tp\":\"DRAW\",\"action\":\"FIN\",\"data\":{\"resp\":\"CANCEL\"}}}";
    std::shared_ptr<RecordingFallerLayer> layer = std::make_shared<RecordingFallerLayer>();
};

TEST_F(FallerNetworkTest, MovesAreWrittenExactlyAsTheServerReadsThem)
{
    // The comparison is made on text because the space before "data" counts, and parsing would
    // hide it. The room number goes out as a string, "5".
    EXPECT_EQ(FallerGameNetwork::moveText("SETUP", "KOT", "ZendalFaller", 5),
              QStringLiteral("{\"b\":{\"c\":\"mv\",\"p\":{\"m\":\"SETUP\", \"data\":\"KOT\"},\"x\":\"ZendalFaller\",\"r\":\"5\"},\"t\":\"xt\"}"));
    EXPECT_EQ(FallerGameNetwork::moveText("GUESS", QString::fromUtf8("Ą"), "ZendalFaller", 5),
              QString::fromUtf8("{\"b\":{\"c\":\"mv\",\"p\":{\"m\":\"GUESS\", \"data\":\"Ą\"},\"x\":\"ZendalFaller\",\"r\":\"5\"},\"t\":\"xt\"}"));
    // A word with a quotation mark or a backslash stays one string.
    for (const QString& word : {QStringLiteral("\"KOT\""), QStringLiteral("A\\\",\"x\":\"B")}) {
        QJsonParseError error;
        // Quotation marks and backslashes both need escaping. If just the marks were escaped, the
        // second word's \" would become \\" and end the string right after the backslash. Parsing
        // the text back and comparing the word shows that nothing leaked into the fields around
        // it.
        const auto document = QJsonDocument::fromJson(FallerGameNetwork::moveText("SETUP", word, "ZendalFaller", 5).toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << word.toStdString();
        EXPECT_EQ(document.object()["b"].toObject()["p"].toObject()["data"].toString(), word);
        EXPECT_EQ(document.object()["b"].toObject()["x"].toString(), QStringLiteral("ZendalFaller"));
    }

    // Over the link, in the room the server gave, the word trimmed.
    server.setNextRoomId(5);
    const auto link = openFaller();
    ASSERT_EQ(link->roomID(), 5);
    link->sendWordForSetup(QStringLiteral("  KOT \n"));
    link->guessLetter(QString::fromUtf8("Ą"));
    // Three messages are expected because the link already sent one while joining; the moves are
    // therefore at 1 and 2.
    ASSERT_TRUE(serverHas(3));
    const auto texts = server.receivedFrom(kOwn);
    EXPECT_EQ(texts[1], "{\"b\":{\"c\":\"mv\",\"p\":{\"m\":\"SETUP\", \"data\":\"KOT\"},\"x\":\"ZendalFaller\",\"r\":\"5\"},\"t\":\"xt\"}");
    // The server records bytes, so the expected text is turned into UTF-8, where Ą takes two of
    // them.
    EXPECT_EQ(texts[2], QString::fromUtf8("{\"b\":{\"c\":\"mv\",\"p\":{\"m\":\"GUESS\", \"data\":\"Ą\"},\"x\":\"ZendalFaller\",\"r\":\"5\"},\"t\":\"xt\"}").toUtf8());
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(FallerNetworkTest, EachReplyReachesTheScreenAsOneCall)
{
    openFaller();
    // Both entries have their keys in sorted order, so the same text can be put into a reply and
    // into the expected call.
    const QString a = QStringLiteral("{\"h\":\"O\",\"m\":\"X\",\"pn\":\"12345\",\"w\":\"KOT\"}");
    const QString b = QStringLiteral("{\"pn\":\"54321\",\"w\":\"P_S\"}");
    struct Case {
        const char* name;
        QString body;
        QStringList calls;
    };
    // The player of the turn may be a string or a number; both are recorded as text. A null in the
    // first place leaves the second entry where it is, while a list of three yields just its
    // first. Without "bs" the last move is dropped too, so its A does not show up. Error 1040
    // reaches the screen only together with the exact text about illegal characters. Two buttons
    // are handed on in reverse: YES, NO becomes NO,YES.
    const Case cases[] = {
        {"a turn with a last move",
         QStringLiteral("{\"o\":{\"_cmd\":\"t\",\"p\":\"54321\",\"state\":\"MOVE\",\"bs\":[%1,%2],\"m\":{\"data\":\"O\",\"p\":\"12345\"}}}").arg(a, b),
         {QStringLiteral("turn 54321 MOVE [MOVE] [O] [12345] %1 %2").arg(a, b)}},
        {"a null last move keeps both entries",
         QStringLiteral("{\"o\":{\"_cmd\":\"t\",\"p\":12345,\"state\":\"MOVE\",\"bs\":[%1,%2],\"m\":null}}").arg(a, b),
         {QStringLiteral("turn 12345 MOVE [] [] [] %1 %2").arg(a, b)}},
        {"no player1", QStringLiteral("{\"o\":{\"_cmd\":\"t\",\"p\":\"1\",\"state\":\"SETUP\",\"bs\":[null,%1],\"m\":null}}").arg(b),
         {QStringLiteral("turn 1 SETUP [] [] [] - %1").arg(b)}},
        {"one element", QStringLiteral("{\"o\":{\"_cmd\":\"t\",\"p\":\"1\",\"state\":\"SETUP\",\"bs\":[%1],\"m\":null}}").arg(a),
         {QStringLiteral("turn 1 SETUP [] [] [] %1 -").arg(a)}},
        {"three elements", QStringLiteral("{\"o\":{\"_cmd\":\"t\",\"p\":\"1\",\"state\":\"MOVE\",\"bs\":[%1,%2,%2],\"m\":null}}").arg(a, b),
         {QStringLiteral("turn 1 MOVE [] [] [] %1 -").arg(a)}},
        {"no entries at all", QStringLiteral("{\"o\":{\"_cmd\":\"t\",\"p\":\"1\",\"state\":\"SETUP\",\"m\":{\"data\":\"A\",\"p\":\"1\"}}}"),
         {QStringLiteral("turn 1 SETUP [] [] [] - -")}},
        {"keys beyond the four are not handed on",
         QStringLiteral("{\"o\":{\"_cmd\":\"t\",\"p\":\"1\",\"state\":\"SETUP\",\"bs\":[{\"pn\":\"7\",\"x\":1}],\"m\":null}}"),
         {QStringLiteral("turn 1 SETUP [] [] [] {\"pn\":\"7\"} -")}},
        {"a result", QStringLiteral("{\"o\":{\"_cmd\":\"rs\",\"bs\":[%1,%2],\"winner\":\"12345\",\"cause\":\"NORMAL\"}}").arg(a, b),
         {QStringLiteral("result %1 %2 12345 NORMAL").arg(a, b)}},
        {"a result without entries", QStringLiteral("{\"o\":{\"_cmd\":\"rs\",\"winner\":\"draw\",\"cause\":\"DRAW\"}}"),
         {QStringLiteral("result - - draw DRAW")}},
        {"illegal characters",
         QStringLiteral("{\"o\":{\"_cmd\":\"mvKO\",\"err_c\":\"1040\",\"e\":\"Text contains illegal characters.\"}}"),
         {QStringLiteral("error Słowo zawiera niedozwolone znaki")}},
        {"1040 with another text", QStringLiteral("{\"o\":{\"_cmd\":\"mvKO\",\"err_c\":\"1040\",\"e\":\"Too long.\"}}"), {}},
        {"another refusal",
         QStringLiteral("{\"o\":{\"_cmd\":\"mvKO\",\"err_c\":\"1041\",\"e\":\"Text contains illegal characters.\"}}"), {}},
        {"move accepted", QStringLiteral("{\"o\":{\"_cmd\":\"mvOK\"}}"), {}},
        {"one button", QStringLiteral("{\"o\":{\"_cmd\":\"dial\",\"tp\":\"DRAW\",\"action\":\"INIT\",\"data\":{\"buttons\":[\"CANCEL\"]}}}"),
         {QStringLiteral("popup CANCEL")}},
        {"two buttons",
         QStringLiteral("{\"o\":{\"_cmd\":\"dial\",\"tp\":\"DRAW\",\"action\":\"INIT\",\"data\":{\"buttons\":[\"YES\",\"NO\"]}}}"),
         {QStringLiteral("popup NO,YES")}},
        {"an answer", QStringLiteral("{\"o\":{\"_cmd\":\"dial\",\"tp\":\"DRAW\",\"action\":\"FIN\",\"data\":{\"resp\":\"NO\"}}}"),
         {QStringLiteral("react NO")}},
    };
    // The cases share one link, and callsFor empties the record before each, so their order
    // doesn't matter to the lists compared.
    for (const Case& c : cases)
        EXPECT_EQ(callsFor(c.body.toUtf8()), c.calls) << c.name;
}

TEST_F(FallerNetworkTest, ALogoutThatFailedSendsThePlayerBackAfterItsAlert)
{
    const auto link = openFaller();
    server.sendSystem(kOwn, QJsonObject{{"c", "logout"}, {"success", true}});
    // A successful logout shows nothing that could be waited for. The accepted move sent behind it
    // makes no call on the screen either, but it is seen in the host's busyOff count, and by then
    // the logout has been handled.
    server.sendExtension(kOwn, QJsonObject{{"o", QJsonObject{{"_cmd", "mvOK"}}}});
    ASSERT_TRUE(qxtest::runUntil([&] { return host->busyOff >= 2; }));
    EXPECT_TRUE(alertTexts().isEmpty());
    EXPECT_FALSE(link->mineDisconnect());

    server.sendSystem(kOwn, QJsonObject{{"c", "logout"}, {"success", false}});
    ASSERT_TRUE(qxtest::runUntil([&] { return !alertTexts().isEmpty(); }));
    EXPECT_EQ(alertTexts(), QStringList{"Grasz równolegle na innym komunikatorze."});
    // The link is already marked as ended by the player's own side while the alert is still open.
    EXPECT_TRUE(link->mineDisconnect());
    // The screen hears nothing until the alert is closed; pressing OK is what sends "back".
    EXPECT_TRUE(layer->calls.isEmpty());
    ASSERT_TRUE(press(QStringLiteral("OK")));
    EXPECT_EQ(layer->calls, QStringList{"back"});
}

} // namespace
