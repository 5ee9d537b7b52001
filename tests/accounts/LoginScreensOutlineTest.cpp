// The structure of the login screens, compared with the outlines checked in beside this file
// (a PNG of each is written to the build folder for review).
#include "tests/accounts/LoginScreensTestSupport.h"

#include "tests/support/ViewOutline.h"

namespace accounts_test {
namespace {

using LoginScreensOutline = LoginScreensTest;

TEST_F(LoginScreensOutline, TheListInViewAndEditMode)
{
    savedAccount(1001);
    savedAccount(20002);
    showLogin();
    qxtest::expectViewOutline(login->view(), QStringLiteral("login_list"));

    ui::TestDriver::tap(login->editButton());
    ui::TestDriver::tap(row(1)->toggleButton()->button());
    qxtest::expectViewOutline(login->view(), QStringLiteral("login_list_edit"));
}

TEST_F(LoginScreensOutline, TheFormForANewAndForASavedAccount)
{
    const auto saved = savedAccount(1001);
    showLogin();
    ui::TestDriver::tap(login->addButton());
    ASSERT_NE(addProfile(), nullptr);
    ui::TestDriver::typeText(addProfile()->uinTextField(), QStringLiteral("12345"));
    ui::TestDriver::typeText(addProfile()->passwordTextField(), QStringLiteral("tajne"));
    qxtest::expectViewOutline(addProfile()->view(), QStringLiteral("add_profile_new"));
    ui::TestDriver::tap(addProfile()->cancelButton());

    login->presentAddProfileViewControllerAnimatedWithContext(application->contextWithProfile(saved));
    ASSERT_NE(addProfile(), nullptr);
    qxtest::expectViewOutline(addProfile()->view(), QStringLiteral("add_profile_saved"));
}

// The first account's form while it signs in (the lock with its spinner under the bar, "Anuluj"
// shown, "Zaloguj" dimmed) and after "Anuluj" stopped it (as before, with what was typed).
TEST_F(LoginScreensOutline, TheFirstAccountsFormSigningInAndAfterCancelling)
{
    server.addAccount({12345, QString(), QStringLiteral("tajne")});
    server.holdVerdicts();
    showLogin();
    ASSERT_NE(addProfile(), nullptr);
    ui::TestDriver::typeText(addProfile()->uinTextField(), QStringLiteral("12345"));
    ui::TestDriver::typeText(addProfile()->passwordTextField(), QStringLiteral("tajne\n"));
    ASSERT_TRUE(qxtest::runUntil([&] { return server.heldVerdictsCount() == 1; }));
    qxtest::expectViewOutline(addProfile()->view(), QStringLiteral("add_profile_signing_in"));
    ui::TestDriver::tap(addProfile()->cancelButton());
    qxtest::expectViewOutline(addProfile()->view(), QStringLiteral("add_profile_cancelled"));
}

} // namespace
} // namespace accounts_test
