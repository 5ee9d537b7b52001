#include "tests/app/DemoTestSupport.h"

#include "games/core/GameNetworkManager.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/games/GameServer.h"
#include "platform/ui/Application.h"

#include <QJsonObject>

namespace app_test {
namespace {

// A game layer that writes down the shared calls and the game's own replies.
class RecordingGameLayer : public GameNetworkDelegate {
public:
    QStringList calls;
    void goBackToIM() override { calls << QStringLiteral("back"); }
    void loginSucceded(const QString& userName) override { calls << QStringLiteral("login ") + userName; }
    void showDialogPopUp(const QSet<QString>& buttons) override
    {
        QStringList sorted(buttons.begin(), buttons.end());
        sorted.sort();
        calls << QStringLiteral("popup ") + sorted.join(u',');
    }
    void reactOnPopUp(const QString& response) override { calls << QStringLiteral("react ") + response; }
};

class RecordingGameNetwork : public GameNetworkManager {
public:
    std::shared_ptr<RecordingGameLayer> layer;
    void handleExtensionResponse(const QJsonObject& data) override
    {
        if (!applySharedReplyRules(data) && layer)
            layer->calls << QStringLiteral("own ") + data.value(QStringLiteral("o")).toObject().value(QStringLiteral("_cmd")).toString();
    }
};

// A game with a demo contact under `scripts/qx run`: the session from the demo's sessions
// service, the demo's game server over verified TLS, and the contact's bot seat.
TEST_F(DemoSignedInTest, AGameWithADemoContactReachesTheGameServerAndItsBotSeat)
{
    const bool indicatorWasOff = !ui::Application::sharedApplication().isNetworkActivityIndicatorVisible();
    const std::int32_t ania = demo->people()[1].number;
    auto layer = std::make_shared<RecordingGameLayer>();
    auto link = std::make_shared<RecordingGameNetwork>();
    link->layer = layer;
    link->initWithContextAndDelegateAppIDOppID(context(), layer, QStringLiteral("15"), QString::number(ania));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() >= 2; }));
    EXPECT_EQ(layer->calls, (QStringList{QStringLiteral("login ") + demo->settings().number, QStringLiteral("own gs")}));
    const int room = link->roomID();
    EXPECT_GT(room, 0);

    link->makeMove(QStringLiteral("7,7"));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() >= 4; }));
    EXPECT_EQ(layer->calls.mid(2), (QStringList{"own mvOK", "own t"}));
    link->makeMoveWithActionWithData(QStringLiteral("DRAW"), QStringLiteral("INIT"), QString());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() >= 6; }));
    EXPECT_EQ(layer->calls.mid(4), (QStringList{"popup CANCEL", "react NO"}));

    clock->advance(fnd::seconds(28.0));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->games().server().room(room)->keepAlives() == 1; }));
    EXPECT_TRUE(demo->games().server().violations().isEmpty()) << demo->games().server().violations().join(u'\n').toStdString();
    link->disconnectFromGame();
    // The half minute on the clock started the client's own timed requests: they end before
    // the next test counts the network indicator (when it was not left on before this one).
    if (indicatorWasOff)
        EXPECT_TRUE(qxtest::runUntil([] { return !ui::Application::sharedApplication().isNetworkActivityIndicatorVisible(); }));
}

} // namespace
} // namespace app_test
