// The five-in-a-row link against the loopback game server: the mark byte for byte, what each
// reply asks of the layer, and the end of the login by the server.
#include "tests/games/GameLinkTestSupport.h"

#include "games/tictactoe/TTTGameNetwork.h"
#include "games/tictactoe/TTTGameNetworkDelegate.h"

namespace game_link_test {
namespace {

// A callback becomes one string in `calls`, its short name and arguments joined with '|', so a
// test can compare what was asked, and in which order, with one QStringList. Empty arguments keep
// their separators: a draw without line or move reads "result|||draw|DRAW".
class RecordingTTTLayer : public RecordingLayerOf<TTTGameNetworkDelegate> {
public:
    void setupFullBoardStateOPlayerXPlayerTurnPlayerLastMove(const QString& codes, const QString& o, const QString& x,
                                                              const QString& turn, const QString& last) override
    {
        calls << QStringList{"full", codes, o, x, turn, last}.join(u'|');
    }
    void updateBoardStateTurnPlayer(const QString& move, const QString& turn) override
    {
        calls << QStringList{"update", move, turn}.join(u'|');
    }
    void parseResultWithLineDataWinnerCause(const QString& line, const QString& data, const QString& winner,
                                            const QString& cause) override
    {
        calls << QStringList{"result", line, data, winner, cause}.join(u'|');
    }
    void showErrorWithText(const QString& text) override { calls << QStringLiteral("error|") + text; }
};

class TTTGameNetworkTest : public GameLinkTest {
protected:
    // Joining itself makes the layer busy, so this waits for its first call and then clears the
    // list; a test starts from an empty record. The checks are EXPECT because ASSERT returns
    // without a value and cannot stand in a function that returns the link.
    std::shared_ptr<TTTGameNetwork> openInRoom(int room)
    {
        // Set before the link opens, so that the login that follows is given this room. The marks
        // then carry the number as text, "r":"42".
        server.setNextRoomId(room);
        auto link = open<TTTGameNetwork>(15, layer);
        EXPECT_TRUE(joined(link));
        EXPECT_TRUE(qxtest::runUntil([&] { return !layer->calls.isEmpty(); }));
        layer->calls.clear();
        return link;
    }
    // The test and the link work with this same object. GoogleTest builds a new fixture for each
    // test, so the record never carries over.
    std::shared_ptr<RecordingTTTLayer> layer = std::make_shared<RecordingTTTLayer>();
};

TEST_F(TTTGameNetworkTest, AMarkIsSentByteForByteWithoutTheWhiteSpaceAroundIt)
{
    const auto link = openInRoom(42);
    // Compared as bytes, not as parsed JSON: the order of the keys and the room number being a
    // string are part of what is checked.
    const QByteArray expected =
        "{\"b\":{\"p\":{\"m\":\"MARK\",\"data\":\"3,5,X\"},\"c\":\"mv\",\"x\":\"ZendalTicTacToe\",\"r\":\"42\"},\"t\":\"xt\"}";
    // The three texts must give the same message: the spaces and line ends around the mark are
    // dropped before it goes out.
    for (const char* data : {"3,5,X", "3,5,X\n", " 3,5,X\r\n"}) {
        SCOPED_TRACE(data);
        // Counted before the mark is made. The messages of the rounds are identical, so without
        // the count lastFromOwn() could read the previous round's and pass.
        const qsizetype before = server.receivedFrom(kOwn).size();
        const int busy = host->busyOn;
        link->makeMoveWithData(QStringLiteral("MARK"), QString::fromLatin1(data));
        ASSERT_TRUE(serverHas(before + 1));
        EXPECT_EQ(lastFromOwn(), expected);
        EXPECT_EQ(host->busyOn, busy + 1);
    }
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(TTTGameNetworkTest, EachReplyAsksTheLayerForWhatItCarries)
{
    const auto link = openInRoom(43);
    const auto object = [](const char* json) { return QJsonDocument::fromJson(json).object(); };
    // A missing or null last move reaches the layer as an empty text, hence the bare '|' at the
    // end of "full|000|1|2|1|", and numbers such as "O":1 arrive as text. A reply with both a full
    // board and an update asks for the full board alone.
    const struct {
        const char* what;
        const char* reply;
        const char* call; // "" when the layer is not asked anything
    } cases[] = {
        {"full state", R"({"o":{"_cmd":"t","bs":{"data":"000826","O":"1","X":"2","lm":{"data":"1,1,O"}},"p":"2"}})",
         "full|000826|1|2|2|1,1,O"},
        {"full state wins over an update",
         R"({"o":{"_cmd":"t","bs":{"data":"","O":"1","X":"2","lm":{"data":"0,0,X"}},"bu":{"data":"5,5,X"},"p":"1"}})",
         "full||1|2|1|0,0,X"},
        {"last move null", R"({"o":{"_cmd":"t","bs":{"data":"000","O":"1","X":"2","lm":{"data":null}},"p":"1"}})",
         "full|000|1|2|1|"},
        {"no last move", R"({"o":{"_cmd":"t","bs":{"data":"000","O":1,"X":2},"p":1}})", "full|000|1|2|1|"},
        {"update", R"({"o":{"_cmd":"t","bu":{"data":"3,5,X"},"p":"1"}})", "update|3,5,X|1"},
        {"null update", R"({"o":{"_cmd":"t","bu":null,"p":"1"}})", ""},
        {"turn with neither", R"({"o":{"_cmd":"t","p":"1"}})", ""},
        {"result", R"({"o":{"_cmd":"rs","line":"000001002003004","bu":{"data":"4,0,X"},"winner":"2","cause":"NORMAL"}})",
         "result|000001002003004|4,0,X|2|NORMAL"},
        {"result without a move", R"({"o":{"_cmd":"rs","line":"","bu":null,"winner":"draw","cause":"DRAW"}})",
         "result|||draw|DRAW"},
        {"refused mark", R"({"o":{"_cmd":"mvKO","err_c":1,"e":"illegal"}})", "error|Ten ruch jest niedozwolony."},
        {"accepted mark", R"({"o":{"_cmd":"mvOK"}})", ""},
        {"room login refused with 53", R"({"_cmd":"logKO","err_c":53})", ""},
        {"room login refused with 54", R"({"_cmd":"logKO","err_c":"54"})", "back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        layer->calls.clear();
        // Replies that ask nothing of the layer still switch the busy indicator off. Waiting for
        // that shows the reply was handled, so an empty list is a result and not a reply still on
        // its way.
        const int busyOff = host->busyOff;
        server.sendExtension(kOwn, object(c.reply));
        ASSERT_TRUE(qxtest::runUntil([&] { return host->busyOff > busyOff; }));
        // An empty `call` must become an empty list. QStringList{""} would hold one empty entry
        // and never equal it.
        EXPECT_EQ(layer->calls, *c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList());
    }
}

TEST_F(TTTGameNetworkTest, TheServerEndingTheLoginShowsTheAlertClosesTheLinkAndOkLeaves)
{
    const auto link = openInRoom(44);
    // An ordinary logout is not acted upon.
    server.sendSystem(kOwn, QJsonObject{{"c", "logout"}, {"success", true}});
    server.sendExtension(kOwn, QJsonObject{{"o", QJsonObject{{"_cmd", "mvOK"}}}});
    ASSERT_TRUE(qxtest::runUntil([&] { return host->busyOff > 0; }));
    EXPECT_TRUE(alertTexts().isEmpty());
    EXPECT_FALSE(link->mineDisconnect());

    // Differs from the logout above only in `success`: false is what makes the link close itself
    // and raise the alert.
    server.sendSystem(kOwn, QJsonObject{{"c", "logout"}, {"success", false}});
    ASSERT_TRUE(qxtest::runUntil([&] { return link->logOutMessage() != nullptr; }));
    EXPECT_EQ(alertTexts(), QStringList{"Grasz równolegle na innym komunikatorze."});
    EXPECT_EQ(link->logOutMessage()->tag(), 10);
    EXPECT_TRUE(link->mineDisconnect());
    // Closing the link does not send the player away. The layer hears "back" once OK is pressed,
    // so the alert can be read first.
    EXPECT_TRUE(layer->calls.isEmpty());
    ASSERT_TRUE(press("OK"));
    EXPECT_EQ(layer->calls, QStringList{"back"});
}

} // namespace
} // namespace game_link_test
