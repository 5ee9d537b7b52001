#include "tests/app/AppDelegateTestSupport.h"

#include "app/QXDesktopStartup.h"
#include "platform/ui/WebView.h"
#include "shell/web/QXWebViewController.h"

namespace app_test {
namespace {

// The account pages on the real web screen, loaded from the loopback pages service.
class AccountPageTest : public AppDelegateTest {
protected:
    QXWebViewController* page() const { return dynamic_cast<QXWebViewController*>(delegate->migrationViewController().get()); }
    bool pageLoaded() const
    {
        ui::TestDriver::layout();
        return page() && page()->isViewLoaded() && !page()->webView()->isLoading() && !pages.pageRequests().isEmpty();
    }
};

TEST_F(AccountPageTest, TheEditPageOpensWithTheTokenAndItsBackButtonClosesIt)
{
    launch();
    ASSERT_TRUE(signIn());
    delegate->setAccountPageMaker(qxDesktopAccountPage);
    delegate->startEditProfile();
    ASSERT_TRUE(qxtest::runUntil([&] { return pageLoaded(); }));
    EXPECT_EQ(delegate->migrationStep(), 2);
    EXPECT_EQ(page()->backButtonTitle(), QStringLiteral("Zamknij"));
    EXPECT_EQ(page()->title(), QStringLiteral("Mój profil"));
    const peer::WebRequest request = pages.pageRequests().front();
    EXPECT_EQ(request.query().queryItemValue(QStringLiteral("token")), kSessionToken);

    ui::ViewController* presenting = page()->presentingViewController();
    ASSERT_NE(presenting, nullptr);
    ui::TestDriver::tap(page()->backButton());
    EXPECT_EQ(presenting->modalViewController(), nullptr);
    clock->advance(fnd::seconds(3));
    EXPECT_TRUE(profile()->isAuthorized()) << "closing the edit page signs nobody out";
}

TEST_F(AccountPageTest, CancellingTheCompletionPageSignsOutAndShowsTheLoginScreen)
{
    launch();
    ASSERT_TRUE(signIn());
    delegate->setAccountPageMaker(qxDesktopAccountPage);
    delegate->startMigration();
    ASSERT_TRUE(qxtest::runUntil([&] { return pageLoaded(); }));
    EXPECT_EQ(page()->backButtonTitle(), QStringLiteral("Anuluj"));
    ui::TestDriver::tap(page()->backButton());
    EXPECT_EQ(delegate->migrationViewController(), nullptr);
    clock->advance(fnd::seconds(1));
    // The logout finishes once its spinner is drawn.
    EXPECT_TRUE(qxtest::runUntil([&] { return !profile()->isAuthorized(); }));
    clock->advance(fnd::seconds(1));
    EXPECT_NE(delegate->loginViewController(), nullptr);
}

} // namespace
} // namespace app_test
