/*
 * Puts the login screens into a test window over loopback servers, with an application delegate
 * that records what the screens tell it. SetUp links configuration service, load balancer and IM
 * server, fetches the configuration, and only then builds the stores, so a screen shown later
 * finds its route in place. The delegate object owns those stores, and the contexts it hands out
 * share its root data and configuration. A test makes any saved accounts, calls showLogin and
 * drives the views through the test driver; TearDown releases the screen before the stores it
 * works on.
 */
#pragma once

#include "tests/accounts/ConfiguratorTestSupport.h"

#include "accounts/login/QXAddProfileViewController.h"
#include "accounts/login/QXCellDeleteToggleButtonView.h"
#include "accounts/login/QXLoginProfileTableViewCell.h"
#include "accounts/login/QXLoginViewController.h"
#include "accounts/login/QXLoginViewControllerDelegate.h"

#include "accounts/QXContextApplication.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileDelegate.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataManager.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/StringTable.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ManualReachability.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "protocol/QXClient.h"
#include "protocol/QXClientDelegate.h"
#include "protocol/QXNetwork.h"
#include "tests/peer/ConfigurationService.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace accounts_test {

// The application delegate as far as the login screens use it: contexts from the registry on
// the test's stores, a counted indicator that remembers whether it was ever on, a version
// gate to close, logouts finished at once, and the login screen's delegate, which writes down
// what it hears and deletes accounts as the shell does.
class LoginApplication : public QXContextApplication,
                         public QXProfileDelegate,
                         public QXLoginViewControllerDelegate,
                         public ui::ApplicationDelegate,
                         public QXAppDelegateServices {
public:
    std::shared_ptr<QXProfileManager> manager;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXConfiguratorManager> configuration;
    // Contexts handed out are held here, so they outlive the screen that asked for them and
    // TearDown can still disconnect their clients.
    std::vector<std::shared_ptr<QXContextMutable>> contexts;
    // The balance of show and hide calls: two shows and one hide leave 1, and 0 means that each
    // show was matched by a hide.
    int indicator = 0;
    // Stays true once the balance is back at 0, which tells "shown and hidden again" from "not
    // shown at all".
    bool indicatorEverOn = false;
    bool versionsAccepted = true;
    int versionChecks = 0;
    // One entry per delegate call, in order of arrival; deleting account 1001 adds "didDelete
    // 1001".
    QStringList events;

    // QXContextApplication
    void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client) override
    {
        // Answers the check by reconnecting the client at once with an empty device token; no
        // database is looked at here.
        client->reconnectWithDeviceTokenAndState(QString(), false);
    }
    void setNetworkActivityIndicatorVisible(bool visible) override
    {
        indicator += visible ? 1 : -1;
        indicatorEverOn = indicatorEverOn || visible;
    }
    std::shared_ptr<QXContextMutable> contextWithProfile(const std::shared_ptr<QXProfile>& profile) override
    {
        // Root data and configuration are set on each request, so whatever context the registry
        // returns carries the current ones before the caller sees it.
        auto context = registry->contextWithProfile(profile);
        context->setRootDataManager(root);
        context->setConfiguratorManager(configuration);
        contexts.push_back(context);
        return context;
    }
    bool checkVersions() override
    {
        // Counted before the answer is given, so a refused check counts as well.
        ++versionChecks;
        return versionsAccepted;
    }

    // QXProfileDelegate
    void profileWillLogout(QXProfile& profile) override { profile.finalizeLogout(); }
    bool isLogoutSuccessfull() const override { return logoutSuccessful; }
    void setIsLogoutSuccessfull(bool successful) override { logoutSuccessful = successful; }

    // QXLoginViewControllerDelegate
    void loginViewControllerDidLoginWithProfile(QXLoginViewController*, const std::shared_ptr<QXProfile>& profile) override
    {
        events << QStringLiteral("didLogin %1 %2").arg(profile->qxId(), profile->name());
    }
    void loginViewControllerDidDeleteProfile(QXLoginViewController*, const std::shared_ptr<QXProfile>& profile) override
    {
        // The entry is written before the deletion, so the number is read while the profile still
        // belongs to the manager.
        events << QStringLiteral("didDelete %1").arg(profile->qxId());
        manager->deleteProfile(profile);
    }

    // QXAppDelegateServices
    std::shared_ptr<QXThemeManager> themeManager() override
    {
        // Made at the first request and kept, so later callers share one theme manager.
        if (!theme)
            theme = std::make_shared<QXThemeManager>();
        return theme;
    }

private:
    bool logoutSuccessful = false;
    std::shared_ptr<QXThemeManager> theme;
};

// The login screens on a manual clock with instant animations, in a key window, over the
// loopback peers: the configuration service names the load balancer, which points at the IM
// server. Saved accounts are made with savedAccount; nothing is on screen until showLogin.
class LoginScreensTest : public ConfigurationTest {
protected:
    void SetUp() override
    {
        ConfigurationTest::SetUp();
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        // The delegate in force is remembered before it is replaced. The pointer is weak, so the
        // fixture does not keep that delegate alive; TearDown puts it back.
        previousDelegate = ui::Application::sharedApplication().delegate();
        ui::Application::sharedApplication().setDelegate(application);
        net::Reachability::setReachabilityForInternetConnection(reachability);
        QXContextMutable::setApplication(application);

        // The route is built from its far end: the server's port goes into the balancer, the
        // balancer's URL into the "appmsg" entry, and the service's URL becomes the base the
        // configuration is fetched from. The fetch below needs all three.
        balancer.pointTo(QStringLiteral("localhost"), server.port());
        configurationService.setAPIURL(QStringLiteral("appmsg"), balancer.baseURL());
        QXConfiguratorManager::setConfigurationServiceBases(configurationService.baseURL(), {});
        // Drops the current configurator and marks a reload as due, both before the fetch below.
        application->configuration->setCurrentConfigurator(nullptr);
        application->configuration->setShouldReloadConfigurator(true);
        // The same host name the balancer was given above.
        application->configuration->setAcceptedServerDomain(QStringLiteral("localhost"));
        // Start-up fetches the configuration (blocking: off the main thread, which serves the peers).
        fetchConfiguration(*application->configuration);

        // The root data comes first because the profile manager is built on it.
        application->root = std::make_shared<QXRootDataManager>();
        application->manager = QXProfileManager::initWithRootDataManager(application->root);
        application->registry = QXContextManager::init();
    }

    void TearDown() override
    {
        // The fixture and the window both own the login controller, so both references go here,
        // while the manager and the contexts still exist.
        login.reset();
        window->setRootViewController(nullptr);
        // Clients are disconnected while their contexts are still held; a context without a client
        // is skipped.
        for (const auto& context : application->contexts)
            if (context->client())
                context->client()->disconnect();
        application->contexts.clear();
        // The manager goes before the root data it was built on.
        application->manager.reset();
        application->registry.reset();
        application->root.reset();
        application->configuration.reset();
        // The application and the reachability were set through static calls, so they are taken
        // back here and do not carry over into the next test.
        QXContextMutable::setApplication({});
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        ui::Application::sharedApplication().setDelegate(previousDelegate);
        // Alerts are not owned by the fixture. Each loses its delegate before it is dismissed, so
        // the dismissal reports to nobody now that the screens are released.
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews()) {
            alert->setDelegate({});
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        // Focus is given up while the window still exists.
        if (ui::Responder* responder = ui::Responder::currentFirstResponder())
            responder->resignFirstResponder();
        window.reset();
        ConfigurationTest::TearDown();
        ui::View::setAnimationsEnabled(true);
    }

    // Valid only between SetUp and TearDown, which resets the pointer behind it.
    QXProfileManager& manager() { return *application->manager; }

    // A saved account: not editable, named after its number, known to the IM server with the
    // password.
    std::shared_ptr<QXProfile> savedAccount(qint32 number, const QString& password = QStringLiteral("secret"))
    {
        // The same password goes into the profile and to the server, so the two agree until a test
        // changes one side.
        const auto profile = manager().emptyProfile();
        profile->setQxId(QString::number(number));
        profile->setQxPassword(password);
        profile->setName(QString::number(number));
        profile->setEditable(false);
        server.addAccount({number, QString(), password});
        return profile;
    }

    // The login screen as the application shows it: the root of the key window.
    QXLoginViewController& showLogin()
    {
        // The delegate is set before the controller enters the window, so nothing the screen
        // reports on appearing is missed. The layout pass then prepares the views for the first
        // tap.
        login = QXLoginViewController::initWithProfileManager(application->manager);
        login->setDelegate(std::static_pointer_cast<QXLoginViewControllerDelegate>(application));
        window->setRootViewController(login);
        ui::TestDriver::layout();
        return *login;
    }

    // Null before showLogin, while nothing is presented, or when the presented controller is of
    // another type; callers assert on it before use.
    QXAddProfileViewController* addProfile() const
    {
        return login ? dynamic_cast<QXAddProfileViewController*>(login->modalViewController().get()) : nullptr;
    }

    QXLoginProfileTableViewCell* row(qsizetype index) const
    {
        // Laid out first, so the cell reflects changes made since the last pass. The index counts
        // within section 0.
        ui::TestDriver::layout();
        return dynamic_cast<QXLoginProfileTableViewCell*>(login->tableView()->cellForRowAtIndexPath(ui::IndexPath(index, 0)));
    }
    QStringList rowLabels() const
    {
        QStringList labels;
        for (qsizetype i = 0; i < login->tableView()->numberOfRowsInSection(0); ++i)
            labels << row(i)->labelText();
        return labels;
    }

    // The message of the alert on screen ("" without one).
    static QString alertMessage()
    {
        ui::AlertView* alert = ui::TestDriver::visibleAlertView();
        return alert ? alert->message() : QString();
    }
    static bool waitForAlert() { return qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; }); }
    static int alertsOnScreen() { return int(ui::AlertView::visibleAlertViews().size()); }

    // Types the login and the password into the add-profile form and presses "Zaloguj".
    void submit(const QString& loginText, const QString& password)
    {
        // A failed ASSERT ends only this method; the calling test goes on unless it checks for a
        // fatal failure itself.
        QXAddProfileViewController* form = addProfile();
        ASSERT_NE(form, nullptr);
        // With the number field disabled loginText is ignored, and the form keeps the number it
        // shows.
        if (form->uinTextField()->isEnabled()) {
            form->uinTextField()->setText(QString());
            // The field is cleared directly but filled through the driver, as a user would type.
            // An empty text skips the typing and leaves the field empty, so a form with blanks can
            // be submitted too.
            ASSERT_TRUE(loginText.isEmpty() || ui::TestDriver::typeText(form->uinTextField(), loginText));
        }
        form->passwordTextField()->setText(QString());
        ASSERT_TRUE(password.isEmpty() || ui::TestDriver::typeText(form->passwordTextField(), password));
        ui::TestDriver::tap(form->loginButton());
    }

    // The ways a server takes a sign-in and never answers it, and how long the client waits for
    // each before the attempt fails.
    struct Hang {
        // hang is called before the sign-in, hanging turns true once the attempt is stuck at the
        // server, and timeOut is then the wait to be passed on the clock.
        const char* name;
        std::function<void()> hang;
        std::function<bool()> hanging;
        double timeOut;
    };
    std::vector<Hang> hangs()
    {
        // Both conditions ask for exactly one request or verdict, so they fit the first attempt of
        // a test. The waits are the client's own constants, so a changed timeout is followed here.
        // The functions capture the fixture and must not outlive it.
        return {{"the load balancer takes the request and never answers", [this] { balancer.setHoldsRequests(true); },
                 [this] { return balancer.requests().size() == 1; }, net::HttpRequest::kDefaultTimeoutInterval},
                {"the IM server holds the login's verdict", [this] { server.holdVerdicts(); },
                 [this] { return server.heldVerdictsCount() == 1; }, double(QXNetwork::kHandshakeTimeout.count())}};
    }

    // A row's delegate on its own: answers no selection and counts removals.
    struct RowDelegate : QXLoginProfileTableViewCellDelegate {
        int removed = 0;
        QXLoginProfileTableViewCell* selectedCell() override { return nullptr; }
        void setSelectedCell(QXLoginProfileTableViewCell*) override {}
        void shouldRemoveCellAtIndexPathAndEndEditing(const ui::IndexPath&, bool) override { ++removed; }
    };

    // Declared first, so the manual clock is in force before the other members are made and is the
    // last of them to go.
    fnd::ScopedManualClock clock;
    // The configuration manager is made together with the application because SetUp configures it
    // and fetches through it before the other stores exist.
    std::shared_ptr<LoginApplication> application = [] {
        auto made = std::make_shared<LoginApplication>();
        made->configuration = std::make_shared<QXConfiguratorManager>();
        return made;
    }();
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    std::weak_ptr<ui::ApplicationDelegate> previousDelegate;
    peer::IMServer server;
    peer::LoadBalancer balancer;
    peer::ConfigurationService configurationService;
    std::unique_ptr<ui::Window> window;
    // Null until showLogin, which shares it with the window.
    std::shared_ptr<QXLoginViewController> login;
};

} // namespace accounts_test
