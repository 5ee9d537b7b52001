/*
 * Launches, quits and relaunches the application against fixture-held defaults and configured
 * revisions, then checks what each run stores and which alerts it raises. The defaults outlive
 * quit(), so a later launch in the same test sees what an earlier one wrote. Revisions have to be
 * set before launch(), because the start itself compares them with the running one, and alerts
 * have to be dismissed before the next count. The first test needs no application and only parses
 * version texts; the others share the fixture's delegate, its alert list and its list of opened
 * addresses.
 */
#include "tests/app/AppDelegateTestSupport.h"

#include "shell/QXAppVersion.h"

namespace app_test {
namespace {

TEST(AppVersion, TextsFromTheBundleVersion)
{
    // The number before the first dot packs three parts, two decimal digits each for the last two:
    // 31299 gives 3, 12 and 99. The next part is the revision and a third one is ignored, so
    // "31299.7.9" reads 3.12.99.7. A missing or unreadable part counts as 0.
    const struct {
        const char* bundle;
        const char* dotRevision;
        const char* version;
        const char* revision;
    } cases[] = {
        {"20104.350", "2.1.4.350", "2.1.4", "350"},
        {"20104", "2.1.4.0", "2.1.4", "0"},
        {"10000.1", "1.0.0.1", "1.0.0", "1"},
        {"31299.7.9", "3.12.99.7", "3.12.99", "7"},
        {"", "0.0.0.0", "0.0.0", "0"},
        {"abc.def", "0.0.0.0", "0.0.0", "0"},
    };
    for (const auto& c : cases) {
        const QXAppVersion version = QXAppVersion::fromBundleVersion(QString::fromLatin1(c.bundle));
        EXPECT_EQ(version.dotRevision(), QLatin1String(c.dotRevision)) << c.bundle;
        EXPECT_EQ(version.version(), QLatin1String(c.version)) << c.bundle;
        EXPECT_EQ(version.revisionText(), QLatin1String(c.revision)) << c.bundle;
    }
}

using StartUpTest = AppDelegateTest;

TEST_F(StartUpTest, FirstRunFlagsOneHistoryEntryAndTheSameVersionAgainChangesNothing)
{
    // The expectations below hold only for defaults no run has written to, so the test stops here
    // if an earlier state is left.
    ASSERT_TRUE(QXRootDataManager::isApplicationRunningForFirstTime());
    launch(QStringLiteral("20104.350"));
    // The first run leaves this flag false and the second turns it true, while the notice flag on
    // the next line is already true after the first.
    EXPECT_FALSE(defaults().boolForKey(kQXPushNotificationsQuestionDisplayed));
    EXPECT_TRUE(defaults().boolForKey(kQXPushNotificationsInfoDisplayed));
    EXPECT_EQ(defaults().stringArrayForKey(kQXVersionDotRevisionHistory), QStringList{QStringLiteral("2.1.4.350")});
    // Set by a launch whose version is new to the history, so the first run and the later update
    // set it, and a repeated version does not.
    EXPECT_TRUE(defaults().boolForKey(kQXIntentionalAppQuit));
    EXPECT_TRUE(alerts().empty()) << alertMessages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(delegate->appVersion(), QStringLiteral("2.1.4"));
    EXPECT_EQ(delegate->appRevision(), QStringLiteral("350"));

    // A stay in the background cleared the flag; the same version again leaves it so.
    delegate->setIntentionalAppQuit(false);
    quit();
    launch(QStringLiteral("20104.350"));
    EXPECT_TRUE(defaults().boolForKey(kQXPushNotificationsQuestionDisplayed));
    EXPECT_EQ(defaults().stringArrayForKey(kQXVersionDotRevisionHistory), QStringList{QStringLiteral("2.1.4.350")});
    EXPECT_FALSE(defaults().boolForKey(kQXIntentionalAppQuit));

    // An update adds its entry.
    quit();
    launch(QStringLiteral("20105.351"));
    EXPECT_EQ(defaults().stringArrayForKey(kQXVersionDotRevisionHistory),
              (QStringList{QStringLiteral("2.1.4.350"), QStringLiteral("2.1.5.351")}));
    EXPECT_TRUE(defaults().boolForKey(kQXIntentionalAppQuit));
}

TEST_F(StartUpTest, ThePushChangeNoticeIsShownOnceAfterAnUpgradeAndNeverOnAFirstRun)
{
    // Push is on before the first run, so the missing notice comes from the run being the first
    // and not from push being off.
    defaults().setBoolForKey(true, kQXPushNotificationsEnabled);
    launch();
    EXPECT_TRUE(alerts().empty());
    quit();

    // A run of an older version that had push on and never saw the notice.
    defaults().setBoolForKey(false, kQXPushNotificationsInfoDisplayed);
    launch();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts().front()->message().startsWith(QStringLiteral("Dla Twojej wygody")));
    quit();
    launch();
    // Nothing touched the flag between the two launches, so the run that showed the notice must
    // have stored that by itself.
    EXPECT_TRUE(alerts().empty());
}

TEST_F(StartUpTest, VersionChecksAgainstTheConfiguredRevisions)
{
    // The running revision is 350 in each row. 350 against a minimal of 350 passes, against 351 it
    // is refused, and with a minimal of 100 and a recommended 400 it is accepted with a hint. "x"
    // and an empty text become 0, which 350 exceeds.
    const struct {
        const char* name;
        const char* minimal;
        const char* recommended;
        int tag; // 0: no alert
        bool accepted;
    } cases[] = {
        {"equal to the minimal", "350", "0", 0, true},
        {"below the minimal", "351", "0", QXAppDelegate::kTagMinimalVersion, false},
        {"below the recommended", "100", "400", QXAppDelegate::kTagRecommendedVersion, true},
        {"unreadable revisions count as 0", "x", "", 0, true},
    };
    for (const auto& c : cases) {
        setRevisions(QString::fromLatin1(c.minimal), QString::fromLatin1(c.recommended));
        QFile::remove(cachePath()); // a cached configuration would be used first
        launch(QStringLiteral("20104.350"));
        // An assertion, not an expectation: front() below must not be called on an empty list.
        ASSERT_EQ(alerts().size(), c.tag ? 1u : 0u) << c.name;
        if (c.tag) {
            EXPECT_EQ(alerts().front()->tag(), c.tag) << c.name;
        }
        // The start has raised its own alert by now. It goes before the explicit check, and
        // whatever that check raises goes before the next row, whose count must be exact.
        dismissAlerts();
        EXPECT_EQ(delegate->checkVersions(), c.accepted) << c.name;
        dismissAlerts();
        quit();
    }
}

TEST_F(StartUpTest, TheRecommendationIsShownOnceARunAndAgainAfterTheLoginScreen)
{
    setRevisions(QStringLiteral("0"), QStringLiteral("400"));
    launch(QStringLiteral("20104.350"));
    ASSERT_NE(alertWithTag(QXAppDelegate::kTagRecommendedVersion), nullptr);
    press(alertWithTag(QXAppDelegate::kTagRecommendedVersion), QStringLiteral("Pobierz"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://store.example/qx")});

    // Within one run neither another check nor a return from the background repeats the hint, yet
    // the version still counts as accepted.
    EXPECT_TRUE(delegate->checkVersions());
    ui::Application::sharedApplication().enterBackground();
    ui::Application::sharedApplication().enterForeground();
    EXPECT_TRUE(alerts().empty());

    // Showing the login screen makes the hint due again without a relaunch.
    delegate->showLoginView();
    EXPECT_TRUE(delegate->checkVersions());
    ASSERT_NE(alertWithTag(QXAppDelegate::kTagRecommendedVersion), nullptr);
    press(alertWithTag(QXAppDelegate::kTagRecommendedVersion), QStringLiteral("Anuluj"));
    // Still the one address from the first alert: refusing opens nothing.
    EXPECT_EQ(opened.size(), 1);
    ui::Application::sharedApplication().becomeActive();
}

TEST_F(StartUpTest, BelowTheMinimalRevisionRefusingLogsOutAndShowsTheLoginScreen)
{
    setRevisions(QStringLiteral("400"), QStringLiteral("0"));
    launch(QStringLiteral("20104.350"));
    // Signing in works although 350 is below 400. It is needed here, since the logout is seen by
    // the profile going from authorized to not authorized.
    ASSERT_TRUE(signIn());
    ASSERT_NE(alertWithTag(QXAppDelegate::kTagMinimalVersion), nullptr);
    press(alertWithTag(QXAppDelegate::kTagMinimalVersion), QStringLiteral("Anuluj"));
    // The logout finishes once its spinner is drawn.
    EXPECT_TRUE(qxtest::runUntil([&] { return !profile()->isAuthorized(); }));
    clock->advance(fnd::seconds(0.1));
    EXPECT_NE(delegate->loginViewController(), nullptr);
}

TEST_F(StartUpTest, AGameNeedingANewerVersionOffersTheStoreOnlyWhenThereIsOne)
{
    // The third revision given to setRevisions() is the one the store has. 351 is newer than the
    // running 350, so the download button is offered; 350 is not, and the text points elsewhere.
    const struct {
        const char* current;
        QStringList buttons;
        const char* begins;
    } cases[] = {
        {"351", {QStringLiteral("Anuluj"), QStringLiteral("Pobierz")}, "Twoja wersja komunikatora nie obsługuje tej gry. Zainstaluj"},
        {"350", {QStringLiteral("Anuluj")}, "Twoja wersja komunikatora nie obsługuje tej gry. Skorzystaj"},
    };
    for (const auto& c : cases) {
        setRevisions(QStringLiteral("0"), QStringLiteral("0"), QString::fromLatin1(c.current));
        QFile::remove(cachePath());
        launch(QStringLiteral("20104.350"));
        delegate->gameIsNotSupported();
        ui::AlertView* alert = alertWithTag(QXAppDelegate::kTagGameNotSupported);
        ASSERT_NE(alert, nullptr) << c.current;
        QStringList buttons;
        for (qsizetype i = 0; i < alert->numberOfButtons(); ++i)
            buttons << alert->buttonTitleAtIndex(i);
        EXPECT_EQ(buttons, c.buttons) << c.current;
        // The expected text holds Polish letters, so it is read as UTF-8; Latin-1 would split each
        // of them into two characters.
        EXPECT_TRUE(alert->message().startsWith(QString::fromUtf8(c.begins))) << c.current;
        EXPECT_TRUE(alert->message().endsWith(delegate->settings().serviceWebAddress + QLatin1Char('.'))) << c.current;
        if (c.buttons.size() == 2) {
            press(alert, QStringLiteral("Pobierz"));
            EXPECT_EQ(opened, QStringList{QStringLiteral("https://store.example/qx")});
        }
        dismissAlerts();
        quit();
    }
}

// The count runs 0, 0, 1, 2, 1, 0, 0, 1, 0. Without the floor the first "off" would make it -1,
// and the "on" after it would only reach 0 and show nothing.
TEST_F(StartUpTest, TheIndicatorCountNeverGoesBelowZero)
{
    launch();
    ui::Application& application = ui::Application::sharedApplication();
    ASSERT_FALSE(application.isNetworkActivityIndicatorVisible());
    delegate->setNetworkActivityIndicatorVisible(false); // an extra "off" at zero
    delegate->setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(application.isNetworkActivityIndicatorVisible());
    delegate->setNetworkActivityIndicatorVisible(true);
    delegate->setNetworkActivityIndicatorVisible(false);
    EXPECT_TRUE(application.isNetworkActivityIndicatorVisible()) << "two overlapping requests";
    delegate->setNetworkActivityIndicatorVisible(false);
    delegate->setNetworkActivityIndicatorVisible(false);
    EXPECT_FALSE(application.isNetworkActivityIndicatorVisible());
    delegate->setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(application.isNetworkActivityIndicatorVisible());
    // Brings the count back to zero, so the shared application object is left with its indicator
    // off.
    delegate->setNetworkActivityIndicatorVisible(false);
}

TEST_F(StartUpTest, AConfigurationThatCannotBeLoadedIsReportedAndOKKeepsTheClientRunning)
{
    launch();
    int exits = 0;
    // Replaces the real exit, which would end the test process, with a counter.
    delegate->setExitFunction([&](int) { ++exits; });
    delegate->configuratorServerError();
    ui::AlertView* alert = alertWithTag(QXAppDelegate::kTagConfiguratorError);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Błąd połączenia z serwerem"));
    press(alert, QStringLiteral("OK"));
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(alerts().empty());
}

} // namespace
} // namespace app_test
