// Input: a reply body of the game server. The seas of a whole game and each result are applied
// to two players and their fleets as the screen applies them; afterwards every cell holds a
// value of the game and every slot a ship of its own size inside the sea.
#include "games/ships/ShipsBoard.h"
#include "games/ships/ShipsGameNetwork.h"
#include "games/ships/ShipsGameNetworkDelegate.h"
#include "games/ships/ShipsSeaReading.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Each slot starts with ten times its ship's size as the type, so a slot for a ship of size 4
// starts at 40. check() accepts that value without looking at a position.
std::vector<ShipsGameObjects> newFleet()
{
    std::vector<ShipsGameObjects> fleet;
    for (int slot = 0; slot < ShipsBoard::kSlots; ++slot)
        fleet.emplace_back(ShipsBoard::sizeForSlot(slot) * 10);
    return fleet;
}

// Holds two players and their fleets, which keep their state from one callback to the next. A
// result is therefore applied on top of whatever seas and results came before it, and check()
// judges only the state at the end.
class ApplyingScreen final : public ShipsGameNetworkDelegate {
public:
    ShipsGamePlayer own;
    ShipsGamePlayer opp;
    std::vector<ShipsGameObjects> ownFleet = newFleet();
    std::vector<ShipsGameObjects> oppFleet = newFleet();

    // This id decides whose sea a result belongs to: owner "1" means the own side, and any other
    // text, the empty one included, means the opponent's.
    ApplyingScreen() { own.setQx_id(QStringLiteral("1")); }
    void setupBoardState() override {}
    void startGameAfterSetup(const QString&) override {}
    void setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(const QJsonObject& first,
                                                                        const QJsonObject& second, const QString&,
                                                                        const QString&, const QString&, const QString&,
                                                                        const QString&) override
    {
        // The sides follow the order of the arguments: the first sea is always the own one,
        // whatever the player texts of the reply say.
        ShipsSeaReading::readSea(first, own, ownFleet);
        ShipsSeaReading::readSea(second, opp, oppFleet);
    }
    void updateBoardAndPlayerAndTurnDataMoveLastMPlayer(const QString& result, const QString& owner, const QString&,
                                                        const QString&, const QString&, const QString&) override
    {
        apply(result, owner);
    }
    void resultAndPlayerAndWinnerAndTurnCause(const QString& result, const QString& owner, const QString&,
                                              const QString&, const QString&) override
    {
        apply(result, owner);
    }
    void receiveMoveAndPlayer(const QJsonValue&, const QString&) override {}
    void remakeBoard() override {}
    void parseError(const QString&) override {}

    void check() const
    {
        for (const ShipsGamePlayer* player : {&own, &opp})
            for (const auto& column : player->getMyMap())
                for (const QString& value : column)
                    require(value == QLatin1String("0") || value == QLatin1String("2") || value == QLatin1String("3")
                            || value == QLatin1String("4") || value.isEmpty());
        // The slot count is checked before the loop, so sizeForSlot is only asked about slots
        // below kSlots.
        for (const auto* fleet : {&ownFleet, &oppFleet}) {
            require(fleet->size() == std::size_t(ShipsBoard::kSlots));
            for (std::size_t slot = 0; slot < fleet->size(); ++slot) {
                const ShipsGameObjects& ship = (*fleet)[slot];
                const int size = ShipsBoard::sizeForSlot(int(slot));
                // A slot may change between its two types but never take the size of another slot:
                // for size 3 only 3 and 30 pass.
                require(ship.shipType() == size || ship.shipType() == size * 10);
                if (ship.shipType() == size) {
                    // A ship covers its first cell and size - 1 more, downwards in y when
                    // vertical, otherwise along x. A horizontal ship of size 3 at x = 7 ends at 9
                    // and fits; at x = 8 it would end at 10 and trap.
                    const int lastX = ship.isVertical() ? ship.beginX() : ship.beginX() + size - 1;
                    const int lastY = ship.isVertical() ? ship.beginY() + size - 1 : ship.beginY();
                    require(ship.beginX() >= 0 && ship.beginY() >= 0 && lastX < 10 && lastY < 10);
                }
            }
        }
    }

private:
    void apply(const QString& text, const QString& owner)
    {
        // A text that does not parse is dropped and leaves both seas as they were.
        if (const auto result = ShipsGameTexts::parseResult(text)) {
            // One flag selects the player and the fleet and is also handed to applyResult, so the
            // three cannot disagree about the side.
            const bool ownSea = owner == own.qx_id();
            ShipsSeaReading::applyResult(*result, ownSea ? own : opp, ownSea ? ownFleet : oppFleet, ownSea);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // One screen serves all lines of the input; a new one per line would lose the ships that later
    // results are meant to hit.
    ApplyingScreen screen;
    // A reply may carry several bodies one per line: a whole game, then its results.
    for (const QByteArray& line : bytes.split('\n'))
        ShipsGameNetwork::readShipsReply(QJsonDocument::fromJson(line).object(), screen);
    screen.check();
    return 0;
}
