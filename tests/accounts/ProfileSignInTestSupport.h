#pragma once

#include "tests/accounts/ConfiguratorTestSupport.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXContextApplication.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferencesDelegate.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileDelegate.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXProfileModel.h"

#include "platform/net/ManualReachability.h"
#include "platform/net/Reachability.h"
#include "protocol/QXClient.h"
#include "protocol/QXNetwork.h"

#include <QStringList>

namespace accounts_test {

// The application delegate as far as the sign-in uses it, doing what the shell's does: it
// finishes logouts, syncs the account settings on each token and resets them on logout, and
// writes down the profile events it hears.
class SignInApplication : public QXContextApplication, public QXProfileDelegate, public QXPreferencesDelegate {
public:
    bool startsAtOnce = true;
    bool forceNoPNFlag = false;
    bool logoutSuccessfulFlag = false;
    QStringList events;
    std::weak_ptr<QXContextMutable> currentContext;
    std::shared_ptr<QXPreferences> preferences;

    // QXContextApplication
    void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client) override
    {
        events << QStringLiteral("checkDatabaseState");
        if (startsAtOnce)
            client->reconnectWithDeviceTokenAndState(QString(), false);
    }
    void showLoginView() override { events << QStringLiteral("showLoginView"); }
    // Starts minus stops of the network indicator: a balanced client leaves it where it found it.
    int indicator = 0;
    void setNetworkActivityIndicatorVisible(bool visible) override { indicator += visible ? 1 : -1; }

    // QXProfileDelegate
    void profileDidLogin(QXProfile&) override { events << QStringLiteral("didLogin"); }
    void profileDidRegister(QXProfile&) override { events << QStringLiteral("didRegister"); }
    void profileDidReceiveAccessToken(QXProfile& profile) override
    {
        events << QStringLiteral("didReceiveAccessToken");
        if (preferences)
            preferences->readSettingsForUserFromServerInContext(profile.qxId(), currentContext.lock());
    }
    void profileDidReceiveAccountSettingForKey(const QString& setting, const QString& key) override
    {
        events << QStringLiteral("accountSetting %1=%2").arg(key, setting);
    }
    void profileWillSwitchToUnavailable(QXProfile& profile) override
    {
        events << QStringLiteral("willSwitchToUnavailable");
        profile.finalizeLogout();
    }
    void profileDidSwitchToUnavailable(QXProfile&) override { events << QStringLiteral("didSwitchToUnavailable"); }
    void profileWillLogout(QXProfile& profile) override
    {
        events << QStringLiteral("willLogout");
        profile.finalizeLogout();
    }
    void profileDidLogout(QXProfile&) override
    {
        events << QStringLiteral("didLogout");
        if (preferences)
            preferences->resetSettingsForUser();
    }
    void profileLogoutFail(QXProfile&) override { events << QStringLiteral("logoutFail"); }
    bool forceNoPN() const override { return forceNoPNFlag; }
    void setForceNoPN(bool force) override { forceNoPNFlag = force; }
    bool isLogoutSuccessfull() const override { return logoutSuccessfulFlag; }
    void setIsLogoutSuccessfull(bool successful) override { logoutSuccessfulFlag = successful; }

    // QXPreferencesDelegate
    std::shared_ptr<QXContext> context() override { return currentContext.lock(); }
};

// One profile (number 12345) with its context and the application above, on an empty data
// root; nothing is on the network until a test starts something.
class SignInTest : public ConfigurationTest {
protected:
    void SetUp() override
    {
        ConfigurationTest::SetUp();
        net::Reachability::setReachabilityForInternetConnection(reachability);
        // The bundled configuration, and a configuration service that refuses at once: only
        // the tests that start the loopback service reach one.
        QXConfiguratorManager::setConfigurationServiceBases(QUrl(QStringLiteral("https://127.0.0.1:1")), {});
        configuration->setCurrentConfigurator(configuration->loadFromDefaultJSON());
        configuration->setShouldReloadConfigurator(false);
        QXContextMutable::setApplication(application);
        openProfile();
        profile->setQxId(QStringLiteral("12345"));
        profile->setQxPassword(QStringLiteral("secret"));
        openContext();
    }

    void TearDown() override
    {
        closeStores();
        configuration.reset();
        QXContextMutable::setApplication({});
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        ConfigurationTest::TearDown();
    }

    // What a start of the process makes of the stores: the profiles over the data root and the
    // active one...
    void openProfile()
    {
        root = std::make_shared<QXRootDataManager>();
        manager = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = manager->activeProfile();
    }
    // ...and its context, the application's current one.
    void openContext()
    {
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(root);
        context->setConfiguratorManager(configuration);
        application->currentContext = context;
    }
    // All of it let go, as the process's end does; the stores stay.
    void closeStores()
    {
        if (context && context->client())
            context->client()->disconnect();
        application->currentContext.reset();
        context.reset();
        profile.reset();
        registry.reset();
        manager.reset();
        root.reset();
    }

    void setStored(qint32 code, const QString& description = QStringLiteral(""))
    {
        profile->model()->setValueForKey(code, QStringLiteral("statusCode"));
        profile->model()->setValueForKey(description, QStringLiteral("statusDescription"));
    }
    qint32 storedCode() const { return profile->model()->valueForKey(QStringLiteral("statusCode")).toInt(); }
    QXNetwork& network() { return *context->client()->qxNetwork(); }
    // The connection reports a login, as after the server's login answer.
    void serverAcceptsLogin(qint32 number = 12345) { context->client()->networkDidLoginWithQXNumber(network(), number); }

    std::shared_ptr<SignInApplication> application = std::make_shared<SignInApplication>();
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    std::shared_ptr<QXConfiguratorManager> configuration = std::make_shared<QXConfiguratorManager>();
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> manager;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;
};

} // namespace accounts_test
