/*
 * Puts a signed-in player in front of loopback services, so a game link can be driven from login
 * to room inside one process. SetUp builds root data, profiles, registry, profile and context in
 * that order, and TearDown releases them in reverse once the links are disconnected. Tests open
 * links through the fixture, which keeps them alive, and then wait on what the server has
 * received. Time moves only when a test advances the manual clock, and the recording classes turn
 * callbacks into texts and counts to compare.
 */
#pragma once

#include "tests/support/OwnStores.h"
#include "games/core/GameManager.h"
#include "games/core/GameManagerDelegate.h"
#include "games/core/GameNetworkManager.h"
#include "games/core/GameNetworkWords.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXModuleDataModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TestDriver.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/games/GameSessionsService.h"
#include "tests/support/EventLoop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace game_link_test {

// The own id and the token appear twice in SetUp, once as the account at the sessions service and
// once in the profile. They have to match for the service to know the player.
inline constexpr std::int32_t kOwn = 12345;
inline constexpr std::int32_t kOpponent = 54321;
inline const QString kToken = QStringLiteral("games-access-token");

// The test game's own delegate protocol: a layer adopts it by deriving from it.
class TestGameNetworkDelegate : public GameNetworkDelegate {};

// A game network of the test game: the shared rules only, for layers of its protocol.
class TestGameNetwork : public GameNetworkManager {
public:
    bool adoptsGameProtocol(GameNetworkDelegate& delegate) const override
    {
        // Decided by the layer's actual type: RecordingLayer derives from the test protocol and is
        // accepted, while ForeignLayer has just the general delegate beneath it and is not.
        return dynamic_cast<TestGameNetworkDelegate*>(&delegate) != nullptr;
    }
};

// Writes down what the link asks of its layer.
template <class Protocol>
class RecordingLayerOf : public Protocol {
public:
    QStringList calls;
    void goBackToIM() override { calls << QStringLiteral("back"); }
    void loginSucceded(const QString& userName) override { calls << QStringLiteral("login ") + userName; }
    void showDialogPopUp(const QSet<QString>& buttons) override
    {
        // A QSet has no fixed order, so the names are sorted to give the same text each time:
        // buttons "b" and "a" are recorded as "popup a,b".
        QStringList sorted(buttons.begin(), buttons.end());
        sorted.sort();
        calls << QStringLiteral("popup ") + sorted.join(u',');
    }
    void reactOnPopUp(const QString& response) override { calls << QStringLiteral("react ") + response; }
};
using RecordingLayer = RecordingLayerOf<TestGameNetworkDelegate>;
using ForeignLayer = RecordingLayerOf<GameNetworkDelegate>;

// The host screen's busy indicator.
class RecordingHost final : public GameManagerDelegate {
public:
    // On and off are counted apart and not netted, so a missing or doubled call stays visible.
    int busyOn = 0;
    int busyOff = 0;
    void setTurnInfoToIM(bool) override {}
    void indicatiorBusyOFF() override { ++busyOff; }
    void indicatiorBusyON() override { ++busyOn; }
    void goBackFromGameModuleWithGameList() override {}
    void goBackFromGameModule() override {}
};

// A signed-in profile (12345, with its access token) whose configuration names the loopback
// game sessions service; the loopback game server; the manual clock.
class GameLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the managers are created, so that they start on this test's own folder.
        ASSERT_TRUE(qxtest::useOwnStores(dataRoot, QStringLiteral("games")));
        QXModuleDataModelRegistry::setModules({});
        // The web fixture speaks HTTPS with a certificate from the test authority, which has to be
        // trusted before the first request. TearDown takes the setting back.
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        sessions.addAccount(kOwn, kToken);
        auto configurator = std::make_shared<QXConfigurator>();
        const QJsonObject apis{{QStringLiteral("p2p-games"), QJsonObject{{QStringLiteral("url"), sessions.baseURL().toString()}}}};
        // The address sits at result, configs, first element, apis, "p2p-games", "url". A fixture
        // that needs more entries loads a configurator of its own after this SetUp.
        const QJsonObject result{{QStringLiteral("status"), 0}, {QStringLiteral("revision"), 1},
                                 {QStringLiteral("configs"), QJsonArray{QJsonObject{{QStringLiteral("apis"), apis}}}}};
        configurator->loadFromJSON(QJsonObject{{QStringLiteral("result"), result}});
        configuration->setShouldReloadConfigurator(false);
        configuration->setCurrentConfigurator(configurator);
        root = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = profiles->activeProfile();
        profile->setQxId(QString::number(kOwn));
        profile->setAccessToken(kToken);
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(root);
        context->setConfiguratorManager(configuration);
        // The shared manager outlives the test, so TearDown has to take this host away again.
        GameManager::sharedGameManager()->setDelegate(host);
    }
    void TearDown() override
    {
        advance(1.0); // alerts dismissed by a button fade out on the clock
        for (auto* alert : ui::AlertView::visibleAlertViews()) {
            // The delegate goes first, so closing leftover alerts does not call back into links
            // that are about to be disconnected.
            alert->setDelegate({});
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        for (const auto& link : links)
            link->disconnectFromGame();
        links.clear();
        // Lets what the disconnects have queued run while the context and the profile still exist.
        // The second drain further down handles what their release queues.
        qxtest::drainEvents();
        GameManager::sharedGameManager()->setDelegate(nullptr);
        context.reset();
        profile.reset();
        registry.reset();
        profiles.reset();
        root.reset();
        qxtest::drainEvents();
        net::trust::setExtraCAFiles({});
    }

    template <class Network = TestGameNetwork>
    std::shared_ptr<Network> open(int gameId, const std::shared_ptr<GameNetworkDelegate>& layer,
                                  std::int32_t opponent = kOpponent)
    {
        auto link = std::make_shared<Network>();
        // The fixture holds the link until TearDown, so it stays connected even if the test drops
        // its own pointer.
        links.push_back(link);
        link->initWithContextAndDelegateAppIDOppID(context, layer, QString::number(gameId), QString::number(opponent));
        return link;
    }
    // The "lg" of the own player in a room of a game.
    static QByteArray ownLg(const QString& extension, int room)
    {
        // The result is compared byte for byte, with the room as a quoted string: room 5 gives
        // "r":"5". Passing the three texts to one arg() call fills them in a single pass, so a
        // "%2" inside the user agent would not be replaced.
        return QStringLiteral("{\"b\":{\"c\":\"lg\",\"p\":{\"agent\":\"%1\"},\"x\":\"%2\",\"r\":\"%3\"},\"t\":\"xt\"}")
            .arg(GameNetworkWords::jsonStringContent(qxUserAgent()), extension, QString::number(room))
            .toUtf8();
    }
    // Waits until the link is in its room and the server has its "lg".
    bool joined(const std::shared_ptr<GameNetworkManager>& link)
    {
        // Looks at the last message only. Call it before the test makes the link send anything
        // more, or the "lg" is no longer last and the wait fails.
        return qxtest::runUntil([&] {
            return link->room() && lastFromOwn() == ownLg(link->extension(), link->roomID());
        });
    }
    QByteArray lastFromOwn() const
    {
        // back() on an empty list is undefined, so a server that has heard nothing yields an empty
        // array.
        const auto texts = server.receivedFrom(kOwn);
        return texts.isEmpty() ? QByteArray() : texts.back();
    }
    // Waits for the `count`th message from the own player after the login.
    bool serverHas(qsizetype count)
    {
        // Counts from the first message, not from the time of the call, and accepts more than
        // asked for.
        return qxtest::runUntil([&] { return server.receivedFrom(kOwn).size() >= count; });
    }
    QStringList alertTexts() const
    {
        QStringList out;
        for (auto* alert : ui::AlertView::visibleAlertViews())
            out << alert->message();
        return out;
    }
    // Presses the button of the alert on screen and lets the alert go.
    bool press(const QString& title)
    {
        // False when no button of that title could be pressed. The clock then stays where it was.
        if (!ui::TestDriver::pressAlertButtonWithTitle(title))
            return false;
        advance(0.5);
        return true;
    }
    void advance(double seconds)
    {
        // The clock moves first, so that what has become due is handled by the drain that follows.
        clock->advance(fnd::seconds(seconds));
        qxtest::drainEvents();
    }

    fnd::ScopedManualClock clock;
    QTemporaryDir dataRoot;
    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::https();
    peer::GameServer server;
    // Takes references to the two members above it. Members are destroyed in reverse order, so
    // these declarations must keep their places.
    peer::GameSessionsService sessions{*web, server};
    std::shared_ptr<QXConfiguratorManager> configuration = std::make_shared<QXConfiguratorManager>();
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::vector<std::shared_ptr<GameNetworkManager>> links;
};

} // namespace game_link_test
