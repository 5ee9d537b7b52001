#pragma once

#include "tests/accounts/ProfileSignInTestSupport.h"

#include "accounts/QXPreferences.h"

#include "platform/foundation/NotificationCenter.h"
#include "tests/peer/AccountSettingsService.h"

namespace accounts_test {

// A signed-in profile (token "tok") whose configuration points the account settings at the
// loopback resource, with the shared preferences answering to the test application; counts
// the answers the preferences took in.
class AccountSettingsTest : public SignInTest {
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        auto configurator = std::make_shared<QXConfigurator>();
        configurator->loadFromData(QStringLiteral(R"({"result": {"status": 0, "configs": [{"apis": {"account-settings": {"url": "%1"}}}]}})")
                                       .arg(service.baseURL().toString())
                                       .toUtf8());
        configuration->setShouldReloadConfigurator(false);
        configuration->setCurrentConfigurator(configurator);
        profile->setAccessToken(QStringLiteral("tok"));
        preferences = QXPreferences::sharedPreferences();
        preferences->setDelegate(application);
        application->preferences = preferences;
        observations.emplace_back(fnd::NotificationCenter::defaultCenter(),
                                  fnd::NotificationCenter::defaultCenter().addObserver(
                                      kQXNotificationPreferencesReadFromServer, nullptr,
                                      [this](const fnd::Notification&) { ++readsTakenIn; }));
    }

    void TearDown() override
    {
        observations.clear();
        preferences.reset();
        application->preferences.reset();
        SignInTest::TearDown();
    }

    // What the application delegate does when the profile gets its token or the settings open.
    void requestPreferencesSync() { preferences->readSettingsForUserFromServerInContext(profile->qxId(), context); }
    fnd::UserDefaults& defaults() { return *preferences->userDefaults(); }

    peer::AccountSettingsService service{QStringLiteral("12345"), QStringLiteral("tok")};
    std::shared_ptr<QXPreferences> preferences;
    std::vector<fnd::ObserverRegistration> observations;
    int readsTakenIn = 0;
};

} // namespace accounts_test
