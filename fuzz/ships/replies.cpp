// Input: a reply body of the game server ("o" with "_cmd" "t", "rs" or "mvKO"). Whatever it
// holds, the screen only hears cell, ship and result texts that lie inside the sea.
#include "games/ships/ShipsGameNetwork.h"
#include "games/ships/ShipsGameNetworkDelegate.h"
#include "games/ships/ShipsGameTexts.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

// Unlike assert, the trap stays in builds that define NDEBUG, so a broken rule ends the run in
// every configuration.
void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A key that is absent or holds no array yields an empty array and checks nothing. An element that
// is not a string becomes an empty text, which still has to get through the parser.
void checkSea(const QJsonObject& sea)
{
    for (const char* cells : {"hits", "marks", "misses"})
        for (const QJsonValue& cell : sea.value(QLatin1String(cells)).toArray())
            require(ShipsGameTexts::parseCell(cell.toString()).has_value());
    for (const char* ships : {"ships", "sunkShips"})
        for (const QJsonValue& ship : sea.value(QLatin1String(ships)).toArray())
            require(ShipsGameTexts::parseShip(ship.toString()).has_value());
}

// An empty text stands for a reply without a result and is allowed; any other text has to parse.
void checkResult(const QString& result)
{
    require(result.isEmpty() || ShipsGameTexts::parseResult(result).has_value());
}

// Takes the place of the real screen as the receiver of readShipsReply, so the checks see the
// values exactly as the reader passes them on. Owners, turns and the other texts left unnamed in
// the signatures are not checked.
class CheckingScreen final : public ShipsGameNetworkDelegate {
public:
    void setupBoardState() override {}
    void startGameAfterSetup(const QString&) override {}
    void setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(const QJsonObject& first,
                                                                        const QJsonObject& second, const QString&,
                                                                        const QString&, const QString&, const QString&,
                                                                        const QString&) override
    {
        checkSea(first);
        checkSea(second);
    }
    void updateBoardAndPlayerAndTurnDataMoveLastMPlayer(const QString& result, const QString&, const QString&,
                                                        const QString&, const QString&, const QString&) override
    {
        checkResult(result);
    }
    void resultAndPlayerAndWinnerAndTurnCause(const QString& result, const QString&, const QString&, const QString&,
                                              const QString&) override
    {
        checkResult(result);
    }
    void receiveMoveAndPlayer(const QJsonValue&, const QString&) override {}
    void remakeBoard() override {}
    // Reporting an error is a valid outcome for a bad reply, but only with the field error; any
    // other error text traps.
    void parseError(const QString& error) override { require(error == ShipsGameNetwork::kFieldError); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Bytes that are not JSON give a null document, and its object() is empty, so the reader also
    // gets tried on a reply without any keys.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    CheckingScreen screen;
    ShipsGameNetwork::readShipsReply(document.object(), screen);
    return 0;
}
