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

} // namespace
} // namespace accounts_test
