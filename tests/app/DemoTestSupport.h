#pragma once

#include "tests/app/AppDelegateTestSupport.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/login/QXAddProfileViewController.h"
#include "modules/ads/QXAdManagerImpl.h"
#include "modules/ads/QXBigAdBannerViewController.h"
#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactProtocol.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "protocol/QXClient.h"
#include "protocol/QXNetwork.h"
#include "app/QXDesktopNeighbours.h"
#include "app/QXDesktopStartup.h"
#include "Framework/QXFramework/QXBadge/QXBadgedButton.h"
#include "games/core/QXGamesGraphicsController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "shell/QXModuleController.h"
#include "shell/QXNavigationBarView.h"
#include "shell/QXRootViewController.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "shell/toolbox/QXToolboxModuleView.h"
#include "shell/toolbox/QXToolboxViewController.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/ServerNotificationItems.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <string>

namespace app_test {

// The link view under `root` (a chat's view) that shows the notification with this id, or null.
inline QXChatsLinkView* linkViewOfNotification(ui::View* root, const QString& notificationId)
{
    if (auto* link = dynamic_cast<QXChatsLinkView*>(root);
        link && !link->isHidden()
        && QXChatsLinkView::paramsForLink(link->link()).value(QStringLiteral("index_notificationId")).toString() == notificationId)
        return link;
    for (ui::View* child : root->subviews())
        if (QXChatsLinkView* found = linkViewOfNotification(child, notificationId))
            return found;
    return nullptr;
}

// Taps the notification's link in the chat once the chat, laid out anew, shows it and it has
// settled where it is drawn.
inline void tapLinkOfNotification(ui::View* chatView, const QString& notificationId)
{
    const auto link = [&]() -> ui::View* {
        ui::TestDriver::layout();
        return linkViewOfNotification(chatView, notificationId);
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return link() != nullptr; }));
    ASSERT_TRUE(ui::TestDriver::tapFound(link));
}

// The demo server in this process and the desktop client's own start-up wiring; signIn() types
// the demo account into the login screen, as a newcomer does under `scripts/qx run`.
class DemoTest : public accounts_test::ConfigurationTest {
protected:
    void SetUp() override
    {
        ConfigurationTest::SetUp();
        ui::View::setAnimationsEnabled(false);
        net::Reachability::setReachabilityForInternetConnection(reachability);
        qxPrepareSubsystems();
        // The process-wide ad manager keeps the day's ad descriptions until the client quits or
        // signs out; each test's client starts as a new process would, asking for its own.
        QXAdManagerImpl::defaultAdManager()->reset();
        // The process-wide avatar manager keeps every version a server announced; this test's
        // demo starts with its own, so its client starts with a manager of its own too.
        QXAvatarManagerInterface::setShared(nullptr);
        demo = std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), peer::DemoServer::Settings{});
    }
    void TearDown() override
    {
        // The test's client ends as its process would: no request it left unanswered (a folder
        // accepted a moment before the end, say) fails into the next test's window when the demo
        // goes.
        if (const auto context = delegate ? delegate->currentContext() : nullptr) {
            context->endSessionRequests();
            if (context->client())
                context->client()->disconnect();
        }
        // The process-wide games graphics controller fetched this test's graphics from its demo
        // into its data root: the download and the unpacking end here, so that neither runs on
        // into the next test, unpacking over that test's own graphics.
        EXPECT_TRUE(qxtest::runUntil([] { return !QXGamesGraphicsController::defaultController()->isDownloading(); }))
            << "the games graphics are still coming";
        // The demo's timed offers (a shared folder a minute after sign-in) leave no sheet behind.
        while (ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        ui::Application::sharedApplication().setDelegate({});
        window.reset();
        delegate.reset();
        // The avatar manager's fetches from this demo end with the demo.
        QXAvatarManagerInterface::setShared(nullptr);
        demo.reset();
        QXContextMutable::setApplication({});
        QXPreferences::sharedPreferences()->setDelegate({});
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        // A screen kept alive in the demo's context may still hold the activity indicator (the
        // contact list holds it for a second of the clock after each picture arrives).
        while (ui::Application::sharedApplication().isNetworkActivityIndicatorVisible())
            ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
        ConfigurationTest::TearDown();
        ui::View::setAnimationsEnabled(true);
    }

    // The desktop client started on the stores as they are, against the demo.
    void launch()
    {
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
        // The shared application may be active already, unheard by this delegate.
        ui::Application::sharedApplication().resignActive();
        ui::Application::sharedApplication().becomeActive();
        ui::TestDriver::layout();
    }
    // The window closes as the user closes it; the stores stay for the next launch().
    void closeClient()
    {
        const auto client = profile()->client();
        delegate->applicationWillTerminate(&ui::Application::sharedApplication());
        ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
        ui::Application::sharedApplication().setDelegate({});
        window.reset();
        delegate.reset();
        QXContextMutable::setApplication({});
        qxtest::drainEvents();
    }

    // The desktop client signed in as the demo account through its login screen.
    // The login screen's form, once it is up, with the demo account typed in.
    void typeTheDemoAccountIn(QXAddProfileViewController*& form)
    {
        ASSERT_NE(delegate->loginViewController(), nullptr);
        ASSERT_TRUE(qxtest::runUntil([&] {
            return dynamic_cast<QXAddProfileViewController*>(delegate->loginViewController()->modalViewController().get());
        }));
        form = dynamic_cast<QXAddProfileViewController*>(delegate->loginViewController()->modalViewController().get());
        ASSERT_TRUE(ui::TestDriver::typeText(form->uinTextField(), demo->settings().number));
        ASSERT_TRUE(ui::TestDriver::typeText(form->passwordTextField(), demo->settings().password));
    }

    void signIn()
    {
        launch();
        QXAddProfileViewController* form = nullptr;
        ASSERT_NO_FATAL_FAILURE(typeTheDemoAccountIn(form));
        ui::TestDriver::tap(form->loginButton());

        ASSERT_TRUE(qxtest::runUntil([&] { return signedInWithToken(); })) << signInProgress();
        EXPECT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() == nullptr; }));
    }
    bool signedInWithToken() { return profile()->isLogged() && !profile()->accessToken().isEmpty(); }
    // Where a sign-in stands, for the message of a wait that ran out: the client's connection,
    // the profile, the demo's sessions of the account and the alerts on screen.
    std::string signInProgress()
    {
        QStringList parts;
        if (const auto client = context()->client()) {
            parts << QStringLiteral("client connecting %1, connected %2, logged in %3, retrying %4")
                         .arg(client->connecting())
                         .arg(client->isConnected())
                         .arg(client->isLoggedIn())
                         .arg(client->isRetrying());
            if (const auto& error = client->qxNetwork()->lastConnectionError())
                parts << QStringLiteral("last connection error: ") + error->debugDescription();
        }
        parts << QStringLiteral("profile logged %1, token %2").arg(profile()->isLogged()).arg(!profile()->accessToken().isEmpty());
        parts << QStringLiteral("open demo sessions of the account: %1")
                     .arg(demo->imServer().openSessionsOf(demo->settings().number.toInt()).size());
        for (const ui::AlertView* alert : ui::AlertView::visibleAlertViews())
            parts << QStringLiteral("alert: ") + alert->message();
        return parts.join(QStringLiteral("; ")).toStdString();
    }

    // "Wyloguj", then the same account signed in again from the login screen.
    void signOutAndIn()
    {
        const auto account = profile();
        account->logout();
        ASSERT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() != nullptr && !account->isLogged(); }));
        signInAgain();
    }

    // The signed-out account signed in again from the login screen.
    void signInAgain()
    {
        const auto account = profile();
        account->setQxPassword(demo->settings().password);
        account->loginByAppWithStatusCode(2);
        ASSERT_TRUE(qxtest::runUntil([&] { return account->isLogged(); }));
        delegate->loginViewControllerDidLoginWithProfile(delegate->loginViewController().get(), account);
        // The screens are taken in once the spinner is drawn.
        ASSERT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() == nullptr; }));
    }

    // The screen of type T presented over the root screen, or null.
    template <class T>
    std::shared_ptr<T> presentedOverRoot() const
    {
        for (auto controller = delegate->rootViewController(); controller; controller = controller->presentedViewController())
            if (auto screen = std::dynamic_pointer_cast<T>(controller))
                return screen;
        return nullptr;
    }
    // The day's login ad comes over the root screen after sign-in; the user closes it once it is
    // on screen (its showing is noted then, which keeps it from coming again that day).
    // What a user waits for before proposing a game in `person`'s chat: the games' pictures on
    // disk (asked before they are in, they answer with an alert) and the person on the contact
    // list with a status (a status that comes to an open chat later brings no game button).
    void waitForGamesWith(qint64 person)
    {
        ASSERT_TRUE(qxtest::runUntil([] {
            return QFileInfo::exists(QXGamesGraphicsController::getPathForResourceFileName(1, QStringLiteral("15_off.png")));
        }));
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto found = context()->contactsManager()->contactWithUin(person);
            return !found.empty() && found.front()->statusCode() != 0;
        }));
    }
    // "Zagraj" in the open chat, the game chosen from its list, the alert of the invitation sent
    // closed.
    static void proposeGame(QXChatsViewControllerChat& chat, const QString& game)
    {
        ASSERT_TRUE(qxtest::runUntil([&] { return chat.currentChatAction() == QXChatsViewControllerChat::StartGame; }));
        ui::TestDriver::tap(chat.buttonForAction(QXChatsViewControllerChat::StartGame));
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(game));
        ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; }));
        EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Zaproszenie do gry wysłano pomyślnie."));
        ASSERT_TRUE(ui::TestDriver::pressAlertButtonAtIndex(0));
    }
    // The toolbox opened from the module bar, and its entry of that name tapped once the toolbox
    // has slid down; false when it offers none.
    bool tapInToolbox(const QString& name)
    {
        const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
        ui::TestDriver::layout();
        ui::TestDriver::tap(root->navigationBar()->moduleButtonsArray().back());
        const auto entry = [&]() -> ui::View* {
            clock->advance(fnd::seconds(0.1));
            ui::TestDriver::layout();
            const auto toolbox = delegate->toolbox()->toolboxViewController();
            if (!toolbox)
                return nullptr;
            for (QXToolboxModuleView* view : toolbox->buttons())
                if (view->nameLabel()->text() == name)
                    return view;
            return nullptr;
        };
        if (!qxtest::runUntil([&] { return entry() != nullptr; }))
            return false;
        clock->advance(fnd::seconds(1));
        return ui::TestDriver::tapFound(entry);
    }
    // The acceptance of the user's game invitation from `sender` among the notifications, or null.
    std::shared_ptr<QXServerNotification> gameAcceptanceFrom(qint64 sender)
    {
        for (const auto& item : notifications().notifications())
            if (item->isInvitationToGameAccept() && QXInvitationsAPI::senderIDForNotification(item->data()).toLongLong() == sender)
                return item;
        return nullptr;
    }
    void closeLoginAd()
    {
        ASSERT_TRUE(qxtest::runUntil([&] { return presentedOverRoot<QXBigAdBannerViewController>() != nullptr; }));
        ASSERT_TRUE(qxtest::runUntil([&] { return !profile()->shouldLoadBigAd(); }));
        presentedOverRoot<QXBigAdBannerViewController>()->closePressed();
        ASSERT_TRUE(qxtest::runUntil([&] { return presentedOverRoot<QXBigAdBannerViewController>() == nullptr; }));
    }

    // Moves the clock on in small steps, letting the loopback services answer in real time,
    // until `done` holds; false when `seconds` of the clock pass first. What comes meanwhile is
    // seen at most a step of the clock after it came.
    bool stepUntil(double seconds, const std::function<bool()>& done)
    {
        for (double left = seconds; left > 0; left -= 0.05) {
            if (done())
                return true;
            clock->advance(fnd::seconds(0.05));
            qxtest::runUntil(done, std::chrono::milliseconds(5));
        }
        return done();
    }

    int markers_ = 0;
    fnd::ScopedManualClock clock;
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    std::unique_ptr<peer::DemoServer> demo;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<QXAppDelegate> delegate;

    std::shared_ptr<QXContextMutable> context() { return delegate->currentContext(); }
    std::shared_ptr<QXProfile> profile() { return context()->profile(); }
    QXServerNotificationsController& notifications() { return *context()->messagesController()->serverNotifications(); }
    // Whether all the demo has pushed to the account so far has been taken in: a note of the
    // test's own, sent after it on the same connection, reaches the list (and leaves it again).
    bool everythingSentArrived()
    {
        const QString marker = QStringLiteral("test-marker-%1").arg(++markers_);
        const auto sessions = demo->imServer().openSessionsOf(demo->settings().number.toInt());
        for (peer::IMSession* session : sessions)
            peer::sendServerNotifications(
                demo->imServer().serverNotices(), *session,
                QJsonArray{QJsonObject{{QStringLiteral("id"), marker}, {QStringLiteral("body"), QStringLiteral("Znacznik")}}});
        if (sessions.empty() || !qxtest::runUntil([&] { return notifications().indexOfNotificationWithId(marker) >= 0; }))
            return false;
        notifications().deleteNotification(notifications().indexOfNotificationWithId(marker));
        return true;
    }
    // Where the signed-in account's notification of that subtype stands, -1 when it has none.
    // "Ostatnie" brought on screen, as its tab does.
    std::shared_ptr<QXRecentViewControllerIndex> recentList()
    {
        const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
        if (!root)
            return nullptr;
        root->showModuleByIdx(root->barIndexForURL(QXRootViewController::kRecentURL));
        ui::TestDriver::layout();
        const auto module = std::dynamic_pointer_cast<QXModuleController>(root->activeModuleViewController());
        return module ? std::dynamic_pointer_cast<QXRecentViewControllerIndex>(module->topQXViewController()) : nullptr;
    }
    qsizetype indexOf(const QString& subtype)
    {
        for (qsizetype i = 0; i < notifications().count(); ++i)
            if (notifications().notification(i)->subtype() == subtype)
                return i;
        return -1;
    }
};

// The demo account signed in before each test.
class DemoSignedInTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(signIn());
    }
};

} // namespace app_test
