// The theme the user picks under "Motyw" in the settings is the user's own: signing out and in
// again, with the account's settings coming from the server at the sign-in, keeps it.
#include "tests/app/DemoTestSupport.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXPreferences.h"
#include "accounts/settings/ToskAppSettingsViewController.h"
#include "accounts/settings/ToskSpecifierValuesViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/settings/SettingsReader.h"
#include "shell/QXRootViewController.h"

#include <QScopeGuard>

namespace app_test {
namespace {

class DemoNightThemeTest : public DemoSignedInTest {
protected:
    // "Ustawienia" from the application menu, "Motyw", then the row of `theme` ("Jasny" the
    // first, "Nocny" the second), and "Gotowe".
    void chooseThemeInSettings(qsizetype theme)
    {
        const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
        ASSERT_TRUE(root);
        root->notifyFirefoxButtonPressed();
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Ustawienia")));
        ui::TestDriver::layout();
        const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root->modalViewController());
        ASSERT_TRUE(navigation);
        const auto settings = std::dynamic_pointer_cast<ToskAppSettingsViewController>(navigation->topViewController());
        ASSERT_TRUE(settings);
        const ui::IndexPath row = settings->settingsReader()->indexPathForKey(kQXNightModeThemeKey);
        ASSERT_TRUE(row.isValid());
        settings->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(row, ui::TableViewScrollPosition::Middle, false);
        ui::TestDriver::layout();
        ui::TestDriver::tap(settings->tableView()->cellForRowAtIndexPath(row));
        ui::TestDriver::layout();
        const auto values = std::dynamic_pointer_cast<ToskSpecifierValuesViewController>(navigation->topViewController());
        ASSERT_TRUE(values);
        ui::TestDriver::tap(values->tableView()->cellForRowAtIndexPath(ui::IndexPath(theme, 0)));
        navigation->popViewControllerAnimated(false);
        settings->dismiss();
        ui::TestDriver::layout();
    }

    // Waits until the account's settings of the present sign-in came from the server.
    bool accountSettingsRead()
    {
        return qxtest::runUntil([] {
            return QXPreferences::sharedPreferences()->agreedRemoteSettingsHash() != QXPreferences::kRemoteSettingsHashUnknown;
        });
    }
};

TEST_F(DemoNightThemeTest, SigningOutAndInKeepsTheNightThemeTheUserChose)
{
    const auto themes = QXAppDelegateServices::sharedThemeManager();
    ASSERT_TRUE(themes);
    const auto dayAgain = qScopeGuard([&] { themes->setActiveTheme(QXThemeManager::kDefaultTheme); });
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_TRUE(accountSettingsRead());
    ASSERT_NO_FATAL_FAILURE(chooseThemeInSettings(1));
    ASSERT_EQ(themes->activeTheme(), QXThemeManager::kNightTheme) << "the choice takes effect at once";

    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    ASSERT_TRUE(accountSettingsRead());
    qxtest::drainEvents();
    EXPECT_EQ(themes->activeTheme(), QXThemeManager::kNightTheme);
    EXPECT_TRUE(QXPreferences::sharedPreferences()->isNightModeEnabled());
}

} // namespace
} // namespace app_test
