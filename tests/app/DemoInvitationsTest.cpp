#include "tests/app/AppDelegateTestSupport.h"

#include "accounts/login/QXAddProfileViewController.h"
#include "app/QXDesktopNeighbours.h"
#include "app/QXDesktopStartup.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "modules/invitations/QXInvitationsList.h"
#include "platform/ui/TextField.h"
#include "tests/peer/DemoInvitations.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/InvitationsService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/modules/invitations/RecordingInvitationsDelegate.h"

namespace app_test {
namespace {

using invitations_test::RecordingInvitationsDelegate;

// The demo account against the demo server in this process, signed in through the desktop
// start-up: what `scripts/qx run` offers for invitations.
class DemoInvitationsTest : public accounts_test::ConfigurationTest {
protected:
    void SetUp() override
    {
        ConfigurationTest::SetUp();
        ui::View::setAnimationsEnabled(false);
        net::Reachability::setReachabilityForInternetConnection(reachability);
        qxPrepareSubsystems();
        demo = std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), peer::DemoServer::Settings{});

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
        ASSERT_TRUE(qxtest::runUntil([&] {
            return delegate->loginViewController() &&
                   dynamic_cast<QXAddProfileViewController*>(delegate->loginViewController()->modalViewController().get());
        }));
        auto* form = dynamic_cast<QXAddProfileViewController*>(delegate->loginViewController()->modalViewController().get());
        ASSERT_TRUE(ui::TestDriver::typeText(form->uinTextField(), demo->settings().number));
        ASSERT_TRUE(ui::TestDriver::typeText(form->passwordTextField(), demo->settings().password));
        ui::TestDriver::tap(form->loginButton());
        ASSERT_TRUE(qxtest::runUntil([&] { return profile()->isLogged() && !profile()->accessToken().isEmpty(); }));
        client = QXInvitationsAPI::initWithContextAndDelegate(context(), recorder);
    }
    void TearDown() override
    {
        client.reset();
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
    std::shared_ptr<QXContextMutable> context() { return delegate->currentContext(); }
    std::shared_ptr<QXProfile> profile() { return context()->profile(); }
    QXInvitationsList& list() { return *context()->invitationsList(); }
    QXServerNotificationsController& notifications() { return *context()->messagesController()->serverNotifications(); }
    bool notified(const QString& subtype, qint64 sender)
    {
        for (const auto& item : notifications().notifications())
            if (item->subtype() == subtype && item->data().value(QStringLiteral("sender")).toMap().value(QStringLiteral("id")).toLongLong() == sender)
                return true;
        return false;
    }

    fnd::ScopedManualClock clock;
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    std::unique_ptr<peer::DemoServer> demo;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<QXAppDelegate> delegate;
    std::shared_ptr<RecordingInvitationsDelegate> recorder = std::make_shared<RecordingInvitationsDelegate>();
    std::shared_ptr<QXInvitationsAPI> client;
};

TEST_F(DemoInvitationsTest, ADemoContactAcceptsAGameTheEchoRejectsItAndADirectoryPersonIsInvited)
{
    const qint64 ania = demo->people()[1].number;
    client->inviteToGameRequestWithUserAndGame(ania, QStringLiteral("13"));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 1; }));
    EXPECT_EQ(recorder->heard.front(), QStringLiteral("game ok"));
    EXPECT_TRUE(list().invitationWithUserIdAndType(QString::number(ania), QXInvitationsList::kPreGameType));

    clock->advance(fnd::seconds(1.0));
    ASSERT_TRUE(qxtest::runUntil([&] { return notified(QXInvitationsAPI::gameAcceptStatus(), ania); }));
    // The accepted invitation no longer waits as the user's own.
    EXPECT_FALSE(list().invitationWithUserIdAndType(QString::number(ania), QXInvitationsList::kPreGameType));

    client->inviteToGameRequestWithUserAndGame(peer::DemoServer::kEchoNumber, QStringLiteral("13"));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 2; }));
    clock->advance(fnd::seconds(1.0));
    ASSERT_TRUE(qxtest::runUntil([&] { return notified(QStringLiteral("invitations/p2p-games/reject"), peer::DemoServer::kEchoNumber); }));
    EXPECT_FALSE(list().invitationWithUserIdAndType(QString::number(peer::DemoServer::kEchoNumber), QXInvitationsList::kPreGameType));

    client->inviteToContactsRequestWithUser(3000001);
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 3; }));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("contacts ok"));
    ASSERT_FALSE(demo->invitations().service().sent().isEmpty());
    EXPECT_EQ(demo->invitations().service().sent().back().recipient, QStringLiteral("3000001"));
    EXPECT_EQ(demo->invitations().service().sent().back().contextType, QStringLiteral("contacts"));
}

TEST_F(DemoInvitationsTest, AMinuteAfterSignInTheDemoInvitesTheAccountWithAnswerButtons)
{
    const qint64 ania = demo->people()[1].number;
    clock->advance(fnd::seconds(peer::DemoInvitations::kInvitationDelaySeconds));
    ASSERT_TRUE(qxtest::runUntil([&] {
        return list().invitationWithUserIdAndType(QString::number(ania), QXInvitationsList::kGameType) &&
               list().invitationWithUserIdAndType(QStringLiteral("3000001"), QXInvitationsList::kContactType);
    }));
    const QString gameInvitation = *list().invitationWithUserIdAndType(QString::number(ania), QXInvitationsList::kGameType);
    EXPECT_EQ(gameInvitation, demo->invitations().gameInvitationId());
    EXPECT_TRUE(client->isInvitationToContact(demo->invitations().contactInvitationId()));

    client->getAvaibleButtonsForInvitation(gameInvitation);
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 1; }));
    EXPECT_EQ(recorder->heard.front(),
              QStringLiteral("buttons [Akceptuj|accepted||Odrzuć|rejected|] Ania zaprasza Cię do gry w warcaby."));
    EXPECT_EQ(client->invitationObjectId(), peer::DemoInvitations::kProposedGame);
}

} // namespace
} // namespace app_test
