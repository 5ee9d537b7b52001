// Input: the "o" object of one reply of the game server, as JSON text. The balloon game hands
// it to its screen: an entry holds only the keys the screen reads, a second player comes only
// from a list of exactly two, and a turn or result is one call.
#include "games/faller/FallerGameNetwork.h"
#include "games/faller/FallerGameNetworkDelegate.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

// Parses the input as a JSON object and hands it to the game's link with a recording screen as the
// receiver. The screen's callbacks check their arguments as they arrive, count the calls and keep
// the latest two player entries; the entry point then compares that record with the raw object.
// Text that is not a JSON object is handed over as an empty one.
void checkEntry(const QJsonObject& entry)
{
    // Only unexpected keys trap, not missing ones, so an empty entry passes.
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (it.key() != QLatin1String("pn") && it.key() != QLatin1String("w") && it.key() != QLatin1String("h")
            && it.key() != QLatin1String("m"))
            __builtin_trap();
}

class Screen : public FallerGameNetworkDelegate {
public:
    int calls = 0;
    QJsonObject last1;
    QJsonObject last2;
    void showErrorWithText(const QString& text) override
    {
        ++calls;
        if (text != FallerGameNetwork::kIllegalCharactersText)
            __builtin_trap();
    }
    void parseResultWithPlayer1Player2WinnerCause(const QJsonObject& player1, const QJsonObject& player2, const QString&,
                                                  const QString&) override
    {
        ++calls;
        entries(player1, player2);
    }
    void parseTurnTypeMoveDataPlayerOfMovePlayer1Player2(const QString&, const QString& type, const QString& move,
                                                         const QString&, const QString&, const QJsonObject& player1,
                                                         const QJsonObject& player2) override
    {
        ++calls;
        // The move may be left empty, but when present it must equal the type.
        if (!move.isEmpty() && move != type)
            __builtin_trap();
        entries(player1, player2);
    }

private:
    void entries(const QJsonObject& player1, const QJsonObject& player2)
    {
        checkEntry(player1);
        checkEntry(player2);
        last1 = player1;
        last2 = player2;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonObject o =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))).object();
    Screen screen;
    FallerGameNetwork::handOverReply(o, screen);
    const QString command = o.value(QStringLiteral("_cmd")).toString();
    const bool handedOver = command == QLatin1String("t") || command == QLatin1String("rs");
    // Commands "t" and "rs" must make exactly one call; for other commands zero or one passes, and
    // two calls trap whatever the command.
    if (screen.calls > 1 || (handedOver && screen.calls != 1))
        __builtin_trap();
    const QJsonValue list = o.value(QStringLiteral("bs"));
    // A missing or non-array "bs" reads as an empty array, so a second player alongside it traps
    // too: size 0 is not 2.
    if (handedOver && !screen.last2.isEmpty() && list.toArray().size() != 2)
        __builtin_trap();
    (void)FallerGameNetwork::moveText(QStringLiteral("SETUP"), QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)),
                                      QStringLiteral("ZendalFaller"), int(size));
    return 0;
}
