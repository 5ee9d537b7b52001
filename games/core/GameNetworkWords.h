#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The words of the game server's protocol that every game network reads: commands, fields,
// values, and the zone and extension of each game.
namespace GameNetworkWords {

// The envelope.
inline const QString kType = QStringLiteral("t");
inline const QString kBody = QStringLiteral("b");
inline const QString kExtensionMessage = QStringLiteral("xt");
inline const QString kCommand = QStringLiteral("c");
inline const QString kExtension = QStringLiteral("x");
inline const QString kRoom = QStringLiteral("r");
inline const QString kParameters = QStringLiteral("p");

// Replies.
inline const QString kReplyCommand = QStringLiteral("_cmd");
inline const QString kReplyObject = QStringLiteral("o");
inline const QString kLoginOk = QStringLiteral("logOK");
inline const QString kLoginRefused = QStringLiteral("logKO");
inline const QString kUserName = QStringLiteral("u_n");
inline const QString kErrorCode = QStringLiteral("err_c");
inline const QString kErrorText = QStringLiteral("e");
inline const QString kGameState = QStringLiteral("gst");
inline const QString kTurn = QStringLiteral("t");
inline const QString kResult = QStringLiteral("rs");
inline const QString kMoveOk = QStringLiteral("mvOK");
inline const QString kMoveRefused = QStringLiteral("mvKO");
inline const QString kGameStarts = QStringLiteral("gs");
inline const QString kDialogReceived = QStringLiteral("dialOK");

// Commands.
inline const QString kLogin = QStringLiteral("lg");
inline const QString kAgent = QStringLiteral("agent");
inline const QString kDialog = QStringLiteral("dial");
inline const QString kSurrender = QStringLiteral("sur");
inline const QString kMove = QStringLiteral("mv");
inline const QString kMoveKind = QStringLiteral("m");
inline const QString kMoveKindMove = QStringLiteral("MOVE");
inline const QString kData = QStringLiteral("data");
inline const QString kPing = QStringLiteral("ping");

// Dialogs.
inline const QString kDialogType = QStringLiteral("tp");
inline const QString kDialogAction = QStringLiteral("action");
inline const QString kDialogMessage = QStringLiteral("message");
inline const QString kDialogButtons = QStringLiteral("buttons");
inline const QString kDialogResponse = QStringLiteral("resp");
inline const QString kSystem = QStringLiteral("SYSTEM");
inline const QString kInfo = QStringLiteral("INFO");
inline const QString kDraw = QStringLiteral("DRAW");
inline const QString kInit = QStringLiteral("INIT");
inline const QString kFinal = QStringLiteral("FIN");
inline const QString kYes = QStringLiteral("YES");
inline const QString kNo = QStringLiteral("NO");
inline const QString kCancel = QStringLiteral("CANCEL");

// The server's code for a room login that leaves the game.
inline constexpr int kLeaveGameErrorCode = 54;

// The game sessions web service.
inline const QString kSessionsPath = QStringLiteral("/sessions");
inline const QString kSessionResult = QStringLiteral("result");
inline const QString kSessionError = QStringLiteral("errorMsg");
inline const QString kAuthorizationFailed = QStringLiteral("Authorization failed.");
inline const QString kSessionHost = QStringLiteral("sfhost");
inline const QString kSessionPort = QStringLiteral("sfport");
inline const QString kSessionRoom = QStringLiteral("roomId");
inline const QString kSessionToken = QStringLiteral("sessionToken");

struct Zone {
    int gameId;
    const char* zone;
    const char* extension;
};

// The zone and extension of a game; null for an id that is not a game.
inline const Zone* zoneForGameId(int gameId)
{
    static constexpr Zone kZones[] = {
        {10, "ZendalPokerZ", "ZendalPoker"},
        {11, "ZendalShipsZ", "ZendalShips"},
        {12, "ZendalDraughtsZ", "ZendalDraughts"},
        {13, "ZendalBrazilianDraughtsZ", "ZendalBrazilianDraughts"},
        {14, "ZendalFallerZ", "ZendalFaller"},
        {15, "ZendalTicTacToeZ", "ZendalTicTacToe"},
    };
    for (const Zone& zone : kZones)
        if (zone.gameId == gameId)
            return &zone;
    return nullptr;
}

// `text` as the content of a JSON string (what goes between its quotes): every text put into a
// message's format goes through this, so no text can end its string or add members.
QString jsonStringContent(const QString& text);

// A JSON number that is whole and exactly representable (finite, under 2^53 either way), as an
// integer; none for anything else. Converting a larger double to an integer is undefined.
std::optional<qint64> wholeNumber(const QJsonValue& value);
// A member the server may write as text or as a number: texts as they are, whole numbers in
// decimal, anything else empty.
QString textOrWholeNumber(const QJsonValue& value);

} // namespace GameNetworkWords
