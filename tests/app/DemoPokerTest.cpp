// Poker with a demo contact under `scripts/qx run`: the demo's game server deals whole hands
// from a random deck and the contact's bot plays its seat.
#include "tests/app/DemoTestSupport.h"

#include "games/poker/PokerGameNetwork.h"
#include "games/poker/PokerGameNetworkDelegate.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/games/GameServer.h"

#include <QJsonArray>

namespace app_test {
namespace {

// Test delegate for PokerGameNetwork that records what the link reports instead of drawing a
// table. Text notes go to calls, while turn and result objects are kept whole and in order of
// arrival, so the test can answer turns later and check the first ones after the play.
class DemoPokerLayer : public PokerGameNetworkDelegate {
public:
    QStringList calls;
    std::vector<QJsonObject> turns;
    std::vector<QJsonObject> results;
    void goBackToIM() override { calls << QStringLiteral("back"); }
    void loginSucceded(const QString& userName) override { calls << QStringLiteral("login ") + userName; }
    void sendLGIfOK() override { calls << QStringLiteral("gst"); }
    void showStartGameButton(bool) override {}
    void gameStarted(const QString& dealerId) override { calls << QStringLiteral("started ") + dealerId; }
    void parseResults(const QJsonObject& result) override { results.push_back(result); }
    void parseFailMoveOfPlayer(const QJsonValue&) override { calls << QStringLiteral("refused"); }
    void parseMoveOfPlayerAndPlayerAndChips(const QString&, const QString&, const QJsonValue&) override {}
    void parseTurnOfPlayer(const QJsonObject& turn) override { turns.push_back(turn); }
    void loginFailed() override {}
};

TEST_F(DemoSignedInTest, ADemoContactsBotPlaysWholePokerHands)
{
    const std::int32_t ania = demo->people()[1].number;
    const QString own = demo->settings().number;
    auto layer = std::make_shared<DemoPokerLayer>();
    auto link = std::make_shared<PokerGameNetwork>();
    link->initWithContextAndDelegateAppIDOppID(context(), layer, QStringLiteral("10"), QString::number(ania));
    // The own player checks or calls whatever comes, and hides the cards after a fold, until
    // two hands have ended.
    std::size_t answered = 0;
    // The condition also plays the own seat: each poll answers the turns that came since the last
    // one, then checks whether enough hands have ended.
    ASSERT_TRUE(qxtest::runUntil([&] {
        // The index lives outside the lambda and also moves past the other seat's turns, so no
        // turn is answered twice: with 3 turns handled and 5 recorded, the next poll looks at
        // entries 3 and 4 only.
        for (; answered < layer->turns.size(); ++answered) {
            const QJsonObject& turn = layer->turns[answered];
            if (turn.value(QStringLiteral("p")).toString() != own)
                continue;
            // A missing key reads as 0, so a turn without the question gets the ordinary Check.
            const bool ask = turn.value(QStringLiteral("askShowCards")).toInt() == 1;
            link->makeMoveToServerWithValues(ask ? PokerGameNetwork::NotShowCards : PokerGameNetwork::Check, 0);
        }
        return layer->results.size() >= 2;
    }));
    const QJsonObject& first = layer->turns.front();
    for (const QJsonValue& entry : first.value(QStringLiteral("ps")).toArray()) {
        const QJsonObject player = entry.toObject();
        // Only the own hole cards come before a showdown.
        EXPECT_EQ(player.value(QStringLiteral("cards")).toArray().size(), player.value(QStringLiteral("u_n")).toString() == own ? 2 : 0);
    }
    EXPECT_EQ(first.value(QStringLiteral("blind")).toInt(), 10);
    // At least two, not exactly two, as another hand may start before the poll sees the second
    // result.
    EXPECT_GE(layer->calls.filter(QStringLiteral("started ")).size(), 2);
    // This matches a whole entry, which is how parseFailMoveOfPlayer records a refused move.
    EXPECT_FALSE(layer->calls.contains(QStringLiteral("refused")));
    EXPECT_TRUE(layer->results.front().contains(QStringLiteral("variation")));
    EXPECT_TRUE(demo->games().server().violations().isEmpty())
        << demo->games().server().violations().join(u'\n').toStdString();
    link->disconnectFromGame();
}

} // namespace
} // namespace app_test
