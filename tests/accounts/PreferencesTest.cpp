/*
 * Checks how the preferences turn user defaults into values and how they announce changes, without
 * a server. Each test writes to user defaults of its own; the preferences notice the change, take
 * the values in and post a notification with the changed keys, which the fixture collects in
 * announced. The delegate supplies the current context, whose token decides whether a change is
 * taken in now or put off. The device model sets the registered defaults and the warning about
 * costly settings, so tests choose it before making the preferences.
 */
#include "tests/accounts/ConfiguratorTestSupport.h"

#include "accounts/QXPreferencesDelegate.h"

#include "Framework/QXFramework/QXContext/QXContext.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"

namespace accounts_test {
namespace {

// The current profile's context as the preferences see it: only its token matters here.
class TokenContext : public QXContext {
public:
    // An empty token means logged out.
    QString token;
    QString profileAccessToken() const override { return token; }
    QString profileQxId() const override { return QStringLiteral("12345"); }
    QString profileQxPassword() const override { return {}; }
    std::shared_ptr<QXErrorHandler> errorHandler() override { return nullptr; }
    QUrl webLoginBase() const override { return {}; }
    QList<QUrl> webServiceBaseURLs() const override { return {}; }
};

class FakePreferencesDelegate : public QXPreferencesDelegate {
public:
    std::shared_ptr<QXContext> current;
    // Counts only requests to force a change; a call that withdraws one leaves it as it is.
    int forcedChanges = 0;
    std::shared_ptr<QXContext> context() override { return current; }
    void setForceChangePreferences(bool force) override { forcedChanges += force ? 1 : 0; }
};

class PreferencesTest : public ConfigurationTest {
protected:
    void SetUp() override
    {
        ConfigurationTest::SetUp();
        // Adds one list per notification, so the size of announced is the number of announcements
        // and an empty list is one too.
        changes = fnd::ObserverRegistration(
            fnd::NotificationCenter::defaultCenter(),
            fnd::NotificationCenter::defaultCenter().addObserver(
                kQXNotificationPreferencesChanged, nullptr, [this](const fnd::Notification& notification) {
                    announced << notification.userInfo.value(kQXAppSettingsModifiedSettingsKey).toStringList();
                }));
        // Tests start signed in; without a token no change would be announced.
        context->token = QStringLiteral("token");
        delegate->current = context;
    }

    void TearDown() override
    {
        changes.reset();
        // The device is shared by the whole process, so a model set by one test must not reach the
        // next.
        ui::Device::currentDevice().setModel(QString());
        ConfigurationTest::TearDown();
    }

    // Preferences over their own user defaults, with the defaults registered.
    std::shared_ptr<QXPreferences> makePreferences()
    {
        // A second call in one test replaces userDefaults but uses the same file path.
        userDefaults = std::make_shared<fnd::UserDefaults>(dataRoot.filePath(QStringLiteral("prefs.defaults")));
        // Stored values go in before the defaults are registered, because registration takes an
        // older key into account.
        for (const auto& [key, value] : stored)
            userDefaults->setObjectForKey(value, key);
        QXPreferences::registerDefaultsInUserDefaults(*userDefaults);
        auto preferences = QXPreferences::initWithUserDefaults(userDefaults);
        preferences->setDelegate(delegate);
        return preferences;
    }

    // Fill this before makePreferences; later entries have no effect on preferences already made.
    std::vector<std::pair<QString, QVariant>> stored;
    std::shared_ptr<fnd::UserDefaults> userDefaults;
    std::shared_ptr<TokenContext> context = std::make_shared<TokenContext>();
    std::shared_ptr<FakePreferencesDelegate> delegate = std::make_shared<FakePreferencesDelegate>();
    // Its callback writes into announced, which is declared later and so destroyed earlier.
    // TearDown therefore resets the registration while both still exist.
    fnd::ObserverRegistration changes;
    QList<QStringList> announced;
};

TEST_F(PreferencesTest, FreshDefaultsReadAsRegistered)
{
    const auto p = makePreferences();
    EXPECT_TRUE(p->arePushNotificationsEnabled());
    EXPECT_TRUE(p->isSoundEnabled());
    EXPECT_TRUE(p->isVibrationEnabled());
    EXPECT_FALSE(p->notificationSoundAndVibrateEveryMessage());
    EXPECT_EQ(p->emoticonsType(), 2);
    EXPECT_TRUE(p->isTypingNotificationEnabled());
    EXPECT_TRUE(p->statusForFriendsOnly()) << "the stored NO reads the other way round";
    EXPECT_TRUE(p->areMessagesFromUnknownDisabled());
    EXPECT_TRUE(p->archiveMessages());
    EXPECT_TRUE(p->areAvatarsVisible());
    EXPECT_EQ(p->descriptions(), 1);
    EXPECT_FALSE(p->isNightModeEnabled());
    EXPECT_EQ(p->statusAfterLaunch(), 0);
    EXPECT_EQ(p->awayStatusDelay(), 3) << "nothing registered: 3";
    EXPECT_EQ(p->ediscCacheSize(), 1);
    EXPECT_FALSE(p->testEnvironment());
    // Nothing has been agreed with a server yet, while the hash of the local values below is
    // already known: all three server-side settings are on, which gives 7.
    EXPECT_EQ(p->agreedRemoteSettingsHash(), QXPreferences::kRemoteSettingsHashUnknown);
    EXPECT_EQ(p->remoteSettingsHash(), 7u);
}

TEST_F(PreferencesTest, ASlowDeviceAndTheOlderEmoticonsKeyLowerTheDefaults)
{
    // The model is set first, since the slow device changes what gets registered: emoticons 1 and
    // descriptions 2, where the fresh defaults have 2 and 1.
    ui::Device::currentDevice().setModel(QStringLiteral("iPhone3G"));
    const auto slow = makePreferences();
    EXPECT_EQ(slow->emoticonsType(), 1);
    EXPECT_FALSE(slow->areAvatarsVisible());
    EXPECT_FALSE(slow->isTypingNotificationEnabled());
    EXPECT_EQ(slow->descriptions(), 2);

    ui::Device::currentDevice().setModel(QStringLiteral("iPhone"));
    // This model is not a slow one, so the 0 comes from the older key alone; without it the type
    // would be 2.
    stored = {{kQXEmoticonsEnabledKey, 0}};
    EXPECT_EQ(makePreferences()->emoticonsType(), 0);
}

TEST_F(PreferencesTest, ValueMapsTurnTextsIntoNumbers)
{
    // Pointers to the static maps let one table cover them all. Rows such as "other" and the empty
    // text show the fallback for a text that is not recognised: 2 for emoticons, 3 for the away
    // delay.
    const struct {
        int (*map)(const QString&);
        const char* value;
        int number;
    } cases[] = {
        {QXPreferences::emoticonsTypeForKey, "QXEmoticonsTypeDisabled", 0},
        {QXPreferences::emoticonsTypeForKey, "QXEmoticonsTypeStatic", 1},
        {QXPreferences::emoticonsTypeForKey, "other", 2},
        {QXPreferences::ediscCacheSizeForKey, "QXEdiscCacheNone", 0},
        {QXPreferences::ediscCacheSizeForKey, "QXEdiscCache100M", 2},
        {QXPreferences::ediscCacheSizeForKey, "QXEdiscCacheSize1G", 3},
        {QXPreferences::ediscCacheSizeForKey, "QXEdiscCacheNoLimits", 4},
        {QXPreferences::ediscCacheSizeForKey, "QXEdiscCacheAuto", 1},
        {QXPreferences::awayStatusDelayForKey, "QXAwayStatusDelay30Seconds", 1},
        {QXPreferences::awayStatusDelayForKey, "QXAwayStatusDelay10Minutes", 5},
        {QXPreferences::awayStatusDelayForKey, "QXAwayStatusDelayNever", 6},
        {QXPreferences::awayStatusDelayForKey, "", 3},
        {QXPreferences::statusAfterLaunchForKey, "QXStatusPrevious", 0},
        {QXPreferences::statusAfterLaunchForKey, "QXStatusOnline", 2},
        {QXPreferences::statusAfterLaunchForKey, "QXStatusDoNotDisturb", 4},
        {QXPreferences::statusAfterLaunchForKey, "QXStatusInvisible", 5},
        {QXPreferences::descriptionsForKey, "QXDescriptionMultiline", 0},
        {QXPreferences::descriptionsForKey, "QXDescriptionShort", 1},
        {QXPreferences::descriptionsForKey, "QXDescriptionNone", 2},
    };
    // The text is added to the failure message, since the line number would be the same for each
    // row.
    for (const auto& k : cases)
        EXPECT_EQ(k.map(QString::fromLatin1(k.value)), k.number) << k.value;
    EXPECT_FALSE(QXPreferences::nightModeEnabled(QStringLiteral("QXMotiveLight")));
    EXPECT_TRUE(QXPreferences::nightModeEnabled(QStringLiteral("QXMotiveDark")));
}

TEST_F(PreferencesTest, ChangesAreAnnouncedWithTheKeysThatChanged)
{
    const auto p = makePreferences();
    // The announcement is expected at once, with no event loop run between the change and the
    // check.
    userDefaults->setBoolForKey(false, kQXSoundEnabledKey);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.last(), QStringList{kQXSoundEnabledKey});
    EXPECT_FALSE(p->isSoundEnabled());

    userDefaults->setObjectForKey(QStringLiteral("QXAwayStatusDelayNever"), kQXAwayStatusDelayKey);
    EXPECT_EQ(announced.last(), QStringList{kQXAwayStatusDelayKey});
    EXPECT_EQ(p->awayStatusDelay(), 6);

    // Announces even without a change, so observers must be ready for a list with no keys.
    p->writeToServerIfChanged();
    EXPECT_EQ(announced.last(), QStringList()) << "nothing changed: an empty list";

    // The test-environment switch is not a listed change; it asks for a restart.
    userDefaults->setBoolForKey(true, kQXTestEnvironmentKey);
    EXPECT_EQ(announced.last(), QStringList());
    EXPECT_TRUE(p->testEnvironment());
    // The switch takes effect in the preferences and raises its own alert, though it is missing
    // from the list of changed keys.
    const auto alerts = ui::AlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), QStringLiteral("Zmiana trybu"));
}

TEST_F(PreferencesTest, ChangesWhileLoggedOutWaitForTheNextToken)
{
    const auto p = makePreferences();
    // Only the token is cleared; the preferences keep the values taken in while signed in.
    context->token.clear();
    userDefaults->setBoolForKey(false, kQXSoundEnabledKey);
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_TRUE(p->isSoundEnabled()) << "not read while logged out";
    // The change is put off by asking the delegate to force it later.
    EXPECT_EQ(delegate->forcedChanges, 1);

    context->token = QStringLiteral("next");
    // The change is already in the user defaults, so nothing would trigger it again; the handler
    // is called by hand and finds the sound key still different from the value taken in.
    p->handleUserDefaultsDidChangeNotification(nullptr);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.last(), QStringList{kQXSoundEnabledKey});
}

TEST_F(PreferencesTest, ASlowDeviceWarnsAboutSettingsTurnedCostlier)
{
    ui::Device::currentDevice().setModel(QStringLiteral("iPhone3G"));
    const auto p = makePreferences();
    // On this device descriptions are already "none" by default, so this value costs nothing more.
    userDefaults->setObjectForKey(QStringLiteral("QXDescriptionNone"), kQXDescriptionsKey);
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty()) << "no costlier setting";

    // With the observer gone the next changes pile up unhandled, so the warning can be read before
    // the handler takes them in.
    p->removeUserDefaultsObserver();
    userDefaults->setObjectForKey(QStringLiteral("QXEmoticonsTypeAnimated"), kQXEmoticonsTypeKey);
    userDefaults->setBoolForKey(true, kQXAvatarsVisibleKey);
    // Two costlier settings are joined by "i"; the third, added below, brings in a comma.
    EXPECT_EQ(p->settingsOptimalizationWarning(), QStringLiteral("Obecne ustawienie emotikon i awatarów spowolni działanie aplikacji!"));
    userDefaults->setBoolForKey(true, kQXTypingNotificationKey);
    EXPECT_EQ(p->settingsOptimalizationWarning(),
              QStringLiteral("Obecne ustawienie emotikon, awatarów i wskaźnika pisania spowolni działanie aplikacji!"));

    // Handles the three changes together, so they give one alert and not three.
    p->handleUserDefaultsDidChangeNotification(nullptr);
    const auto alerts = ui::AlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0]->title().isEmpty());
    EXPECT_TRUE(p->areAvatarsVisible()) << "the settings stay as chosen";
    // The values have been taken in, so the stored ones no longer differ from them and the same
    // choice is not warned about twice.
    EXPECT_TRUE(p->settingsOptimalizationWarning().isEmpty()) << "nothing left to warn about";
}

} // namespace
} // namespace accounts_test
