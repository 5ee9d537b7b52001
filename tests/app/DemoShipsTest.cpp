// Battleships with a demo contact under `scripts/qx run`: the demo's game server plays the
// contact's seat with the battleships rules.
#include "tests/app/DemoTestSupport.h"

#include "games/ships/ShipsGameNetwork.h"
#include "games/ships/ShipsGameNetworkDelegate.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/games/GameServer.h"

namespace app_test {
namespace {

// Writes down the battleships calls the demo's replies make.
class RecordingShipsScreen : public ShipsGameNetworkDelegate {
public:
    QStringList calls;
    void loginSucceded(const QString& userName) override { calls << QStringLiteral("login ") + userName; }
    void setupBoardState() override { calls << QStringLiteral("setup"); }
    void startGameAfterSetup(const QString& first) override { calls << QStringLiteral("start ") + first; }
    void setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(const QJsonObject&, const QJsonObject&,
                                                                        const QString&, const QString& state,
                                                                        const QString&, const QString&,
                                                                        const QString&) override
    {
        calls << QStringLiteral("full ") + state;
    }
    void updateBoardAndPlayerAndTurnDataMoveLastMPlayer(const QString& result, const QString& owner, const QString& turn,
                                                        const QString&, const QString&, const QString&) override
    {
        calls << QStringLiteral("update %1 %2 %3").arg(result, owner, turn);
    }
    void resultAndPlayerAndWinnerAndTurnCause(const QString&, const QString&, const QString& winner, const QString&,
                                              const QString& cause) override
    {
        calls << QStringLiteral("result %1 %2").arg(winner, cause);
    }
    void receiveMoveAndPlayer(const QJsonValue&, const QString&) override {}
    void remakeBoard() override { calls << QStringLiteral("remake"); }
    void parseError(const QString& error) override { calls << QStringLiteral("error ") + error; }
};

TEST_F(DemoSignedInTest, BattleshipsWithADemoContactAgainstItsBot)
{
    const std::int32_t contact = demo->people()[1].number;
    const QString own = demo->settings().number;
    auto screen = std::make_shared<RecordingShipsScreen>();
    auto link = std::make_shared<ShipsGameNetwork>();
    link->initWithContextAndDelegateAppIDOppID(context(), screen, QStringLiteral("11"), QString::number(contact));
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->calls.contains(QStringLiteral("setup")); }));

    std::vector<ShipsGameObjects> fleet;
    const int placed[10][4] = {{1, 0, 0, 0}, {1, 2, 0, 0}, {1, 4, 0, 0}, {1, 6, 0, 0}, {2, 0, 2, 0},
                               {2, 3, 2, 0}, {2, 6, 2, 0}, {3, 0, 4, 1}, {3, 2, 4, 1}, {4, 9, 4, 1}};
    for (const auto& p : placed) {
        ShipsGameObjects ship(p[0]);
        ship.setBeginX(p[1]);
        ship.setBeginY(p[2]);
        ship.setIsVertical(p[3] == 1);
        fleet.push_back(ship);
    }
    link->sendBattleFieldToServer(fleet);
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->calls.contains(QStringLiteral("start ") + own); }));
    EXPECT_TRUE(screen->calls.contains(QStringLiteral("full SETUP")));

    // Every cell of the bot's sea in turn: the battle ends with a result either way.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            link->makeMoveWithData(ShipsGameNetwork::kShoot, QStringLiteral("%1%2").arg(x).arg(y));
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->calls.filter(QStringLiteral("result ")).isEmpty(); }));
    EXPECT_TRUE(screen->calls.filter(QStringLiteral("result ")).front().endsWith(QStringLiteral(" NORMAL")));
    EXPECT_FALSE(screen->calls.filter(QStringLiteral(" ") + QString::number(contact) + u' ').isEmpty());
    EXPECT_TRUE(demo->games().server().violations().isEmpty())
        << demo->games().server().violations().join(u'\n').toStdString();
    link->disconnectFromGame();
}

} // namespace
} // namespace app_test
