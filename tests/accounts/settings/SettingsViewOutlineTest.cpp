// The settings screen as it is drawn: while it waits for the account settings (the three
// server-backed switches disabled, their titles grey) and once the wait has ended.
#include "tests/accounts/settings/SettingsScreenTestSupport.h"

#include "tests/accounts/AccountsTestSupport.h"
#include "tests/support/ViewOutline.h"

namespace {

using settings_test::SettingsScreenHarness;

class SettingsViewOutlineTest : public accounts_test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        SettingsScreenHarness::freshDefaults();
    }
    void TearDown() override
    {
        ui.reset();
        fnd::UserDefaults::resetStandardUserDefaults();
        AccountsTest::TearDown();
    }
    // The section holding the server-backed switches, scrolled into view.
    void showPrivacySection()
    {
        ui->cellForKey(kQXArchiveMessagesKey);
        ui::TestDriver::layout();
    }

    std::unique_ptr<SettingsScreenHarness> ui = std::make_unique<SettingsScreenHarness>();
};

TEST_F(SettingsViewOutlineTest, WaitingAndReady)
{
    ui->open();
    ui::TestDriver::layout();
    qxtest::expectViewOutline(ui->navigation->view(), QStringLiteral("settings_top"));
    showPrivacySection();
    qxtest::expectViewOutline(ui->navigation->view(), QStringLiteral("settings_waiting"));
    ui->advance(40.5);
    showPrivacySection();
    qxtest::expectViewOutline(ui->navigation->view(), QStringLiteral("settings_ready"));
}

TEST_F(SettingsViewOutlineTest, ValueList)
{
    ui->open();
    ui->tapRow(kQXAwayStatusDelayKey);
    ui::TestDriver::layout();
    qxtest::expectViewOutline(ui->navigation->view(), QStringLiteral("settings_values"));
}

} // namespace
