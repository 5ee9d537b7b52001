// "Wyloguj" followed at once by closing the window: the sign-out the user asked for is done
// before the process ends, so the next start shows the login screen instead of signing in.
#include "tests/app/DemoTestSupport.h"

#include "accounts/login/QXLoginViewController.h"
#include "shell/QXActionBarView.h"
#include "shell/QXRootViewController.h"

namespace app_test {
namespace {

struct CloseMoment {
    const char* name;
    bool menuGone; // the menu has slid away and the sign-out waits for its spinner's frame
};

void PrintTo(const CloseMoment& moment, std::ostream* out)
{
    *out << moment.name;
}

class DemoSignOutOnCloseTest : public DemoSignedInTest, public testing::WithParamInterface<CloseMoment> {};

TEST_P(DemoSignOutOnCloseTest, TheNextStartAsksForAnAccount)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    ui::TestDriver::tap(root->actionBar()->menuButton());
    ui::ActionSheet* menu = ui::TestDriver::visibleActionSheet();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wyloguj")));
    // The menu's departure is told on a later turn; the sign-out it starts waits for a frame.
    if (GetParam().menuGone)
        root->actionSheetDidDismissWithButtonIndex(menu, QXRootViewController::MenuLogout);
    const auto account = profile();
    ASSERT_TRUE(account->isAuthorized());

    ASSERT_NO_FATAL_FAILURE(closeClient());
    EXPECT_FALSE(account->isAuthorized());
    launch();
    EXPECT_NE(delegate->loginViewController(), nullptr);
    EXPECT_FALSE(profile()->isAuthorized());
}

INSTANTIATE_TEST_SUITE_P(Moments, DemoSignOutOnCloseTest,
                         testing::Values(CloseMoment{"WhileTheMenuSlidesAway", false},
                                         CloseMoment{"WhileTheSpinnerIsDrawn", true}),
                         [](const testing::TestParamInfo<CloseMoment>& info) { return std::string(info.param.name); });

} // namespace
} // namespace app_test
