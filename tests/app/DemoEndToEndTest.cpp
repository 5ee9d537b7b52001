#include "tests/app/AppDelegateTestSupport.h"

#include "accounts/QXStatusCodes.h"
#include "accounts/login/QXAddProfileViewController.h"
#include "app/QXDesktopNeighbours.h"
#include "app/QXDesktopStartup.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "platform/ui/TextField.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/ListenPorts.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <QScopeGuard>

namespace app_test {
namespace {

// What a newcomer's first run does: the demo server in this process, the desktop client's
// own start-up wiring, the demo account typed into the login screen.
class DemoEndToEndTest : public accounts_test::ConfigurationTest {
protected:
    void SetUp() override
    {
        ConfigurationTest::SetUp();
        ui::View::setAnimationsEnabled(false);
        net::Reachability::setReachabilityForInternetConnection(reachability);
        qxPrepareSubsystems();
        demo = std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), peer::DemoServer::Settings{});
    }
    void TearDown() override
    {
        if (delegate && delegate->currentContext() && delegate->currentContext()->client())
            delegate->currentContext()->client()->disconnect();
        ui::Application::sharedApplication().setDelegate({});
        window.reset();
        delegate.reset();
        demo.reset();
        QXContextMutable::setApplication({});
        QXPreferences::sharedPreferences()->setDelegate({});
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        ConfigurationTest::TearDown();
        ui::View::setAnimationsEnabled(true);
    }

    fnd::ScopedManualClock clock;
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    std::unique_ptr<peer::DemoServer> demo;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<QXAppDelegate> delegate;
};

TEST_F(DemoEndToEndTest, TheDemoAccountSignsInImportsItsContactsAndSeesStatusesChange)
{
    // The desktop start-up's modules: the contact list, the chats and the web mail.
    for (const char* scheme : {"qx-contacts", "qx-chats", "qx-mail"})
        EXPECT_TRUE(QXModuleController::isURLSchemeHandled(QString::fromLatin1(scheme))) << scheme;

    QXConfiguratorManager::setConfigurationServiceBases(demo->configurationBase(), {});
    auto configuration = std::make_shared<QXConfiguratorManager>();
    configuration->setAcceptedServerDomain(demo->configurationBase().host());
    fetchConfiguration(*configuration);

    delegate = qxMakeDesktopAppDelegate();
    delegate->setConfiguratorManager(configuration);
    window = std::make_unique<ui::Window>();
    delegate->setWindow(window.get());
    ui::Application::sharedApplication().setDelegate(delegate);
    delegate->applicationDidFinishLaunchingWithOptions(&ui::Application::sharedApplication(), {});
    ui::Application::sharedApplication().becomeActive();
    ui::TestDriver::layout();

    ASSERT_NE(delegate->loginViewController(), nullptr);
    ASSERT_TRUE(qxtest::runUntil([&] {
        return dynamic_cast<QXAddProfileViewController*>(delegate->loginViewController()->modalViewController().get());
    }));
    auto* form = dynamic_cast<QXAddProfileViewController*>(delegate->loginViewController()->modalViewController().get());
    ASSERT_TRUE(ui::TestDriver::typeText(form->uinTextField(), demo->settings().number));
    ASSERT_TRUE(ui::TestDriver::typeText(form->passwordTextField(), demo->settings().password));
    ui::TestDriver::tap(form->loginButton());

    const auto profile = [&] { return delegate->currentContext()->profile(); };
    ASSERT_TRUE(qxtest::runUntil([&] { return profile()->isLogged() && !profile()->accessToken().isEmpty(); }));
    EXPECT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() == nullptr; }));

    const auto contacts = delegate->currentContext()->contactsManager();
    ASSERT_TRUE(contacts);
    ASSERT_TRUE(qxtest::runUntil([&] { return contacts->contacts().size() == std::size_t(peer::DemoServer::kContactCount); }));

    // Statuses come after the list is told to the server, and keep changing.
    const auto statusOf = [&](std::int32_t number) {
        const auto found = contacts->contactWithUin(number);
        return found.empty() ? -1 : found.front()->statusCode();
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return statusOf(peer::DemoServer::kEchoNumber) == 2; }));
    QList<qint32> before;
    for (const auto& person : demo->people())
        before << statusOf(person.number);
    for (int i = 0; i < 6; ++i)
        clock->advance(fnd::seconds(demo->settings().statusInterval));
    ASSERT_TRUE(qxtest::runUntil([&] {
        QList<qint32> now;
        for (const auto& person : demo->people())
            now << statusOf(person.number);
        return now != before;
    }));
    EXPECT_GE(demo->statusChanges(), 6);
}

// Closing the client and running the demo again, as `scripts/qx run` twice does: the demo takes
// the ports of its last run, and the client, with its kept configuration, signs itself in
// with the status it had, nothing typed.
TEST_F(DemoEndToEndTest, ARestartOfTheDemoAndTheClientSignsInAgainByItself)
{
    demo.reset();
    peer::ListenPorts::plan({});
    const auto clearPlan = qScopeGuard([] { peer::ListenPorts::clear(); });
    demo = std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), peer::DemoServer::Settings{});
    const std::vector<quint16> ports = peer::ListenPorts::recorded();
    const QUrl firstBase = demo->configurationBase();

    const auto start = [&] {
        QXConfiguratorManager::setConfigurationServiceBases(demo->configurationBase(), {});
        auto configuration = std::make_shared<QXConfiguratorManager>();
        configuration->setAcceptedServerDomain(demo->configurationBase().host());
        configuration->setRequestTimeoutInterval(30);
        delegate = qxMakeDesktopAppDelegate();
        delegate->setConfiguratorManager(configuration);
        window = std::make_unique<ui::Window>();
        delegate->setWindow(window.get());
        ui::Application::sharedApplication().setDelegate(delegate);
        // The start-up asks the service while the main loop serves the demo.
        accounts_test::offMainThread([&] { return configuration->currentConfigurator(); });
        delegate->applicationDidFinishLaunchingWithOptions(&ui::Application::sharedApplication(), {});
        ui::Application::sharedApplication().resignActive();
        ui::Application::sharedApplication().becomeActive();
        ui::TestDriver::layout();
    };
    const auto profile = [&] { return delegate->currentContext()->profile(); };
    start();
    ASSERT_TRUE(qxtest::runUntil([&] {
        return delegate->loginViewController()
               && dynamic_cast<QXAddProfileViewController*>(delegate->loginViewController()->modalViewController().get());
    }));
    auto* form = dynamic_cast<QXAddProfileViewController*>(delegate->loginViewController()->modalViewController().get());
    ASSERT_TRUE(ui::TestDriver::typeText(form->uinTextField(), demo->settings().number));
    ASSERT_TRUE(ui::TestDriver::typeText(form->passwordTextField(), demo->settings().password));
    ui::TestDriver::tap(form->loginButton());
    ASSERT_TRUE(qxtest::runUntil([&] { return profile()->isLogged(); }));
    const qint32 status = profile()->statusCode();
    ASSERT_TRUE(QXStatusCodeIsAvailable(status));

    // The window closes, the demo stops.
    const auto client = profile()->client();
    delegate->applicationWillTerminate(&ui::Application::sharedApplication());
    ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
    ui::Application::sharedApplication().setDelegate({});
    window.reset();
    delegate.reset();
    QXContextMutable::setApplication({});
    demo.reset();
    qxtest::drainEvents();

    peer::ListenPorts::plan(ports);
    demo = std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), peer::DemoServer::Settings{});
    EXPECT_EQ(peer::ListenPorts::recorded(), ports) << "the free ports of the last run are taken again";
    EXPECT_EQ(demo->configurationBase(), firstBase);
    start();
    ASSERT_TRUE(qxtest::runUntil([&] { return profile()->isLogged(); })) << "signed in again by itself";
    EXPECT_EQ(profile()->statusCode(), status) << "with the status it had";
    EXPECT_FALSE(delegate->loginViewController());
}

} // namespace
} // namespace app_test
