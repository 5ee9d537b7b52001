/*
 * Opens the delegate's two account pages, profile editing and profile completion, and checks what
 * the pages service was asked and what the delegate shows. Each test launches the delegate, signs
 * in and installs qxDesktopAccountPage as the page maker before it starts a page. The tests then
 * wait on the service's recorded requests or stalled answers, and move the manual clock to let
 * delayed work run.
 */
#include "tests/app/AppDelegateTestSupport.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "app/QXDesktopStartup.h"
#include "platform/ui/WebView.h"
#include "shell/web/QXWebViewController.h"

#include <QScopeGuard>
#include <QUrlQuery>

namespace app_test {
namespace {

// The account pages on the real web screen, loaded from the loopback pages service.
class AccountPageTest : public AppDelegateTest {
protected:
    // Null both when the delegate holds no migration controller and when that controller is of
    // another type.
    QXWebViewController* page() const { return dynamic_cast<QXWebViewController*>(delegate->migrationViewController().get()); }
    bool pageLoaded() const
    {
        ui::TestDriver::layout();
        // A web view that has not begun to load is not loading either, so a recorded page request
        // is required as well.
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

    // Taken before the tap, because page() reads the delegate's current controller and closing may
    // clear it.
    ui::ViewController* presenting = page()->presentingViewController();
    ASSERT_NE(presenting, nullptr);
    ui::TestDriver::tap(page()->backButton());
    EXPECT_EQ(presenting->modalViewController(), nullptr);
    // Work delayed by the closing moves only with the manual clock, so a late sign-out would show
    // after this step.
    clock->advance(fnd::seconds(3));
    EXPECT_TRUE(profile()->isAuthorized()) << "closing the edit page signs nobody out";
}

// The page is asked for in the client's theme, as the mail page is, so that it can match it.
TEST_F(AccountPageTest, BothPagesAreAskedForInTheActiveTheme)
{
    launch();
    ASSERT_TRUE(signIn());
    delegate->setAccountPageMaker(qxDesktopAccountPage);
    const auto themes = QXAppDelegateServices::sharedThemeManager();
    ASSERT_TRUE(themes);
    // The theme manager is shared between tests; the guard puts the default theme back even when
    // an ASSERT leaves the test early.
    const auto dayAgain = qScopeGuard([&] { themes->setActiveTheme(QXThemeManager::kDefaultTheme); });
    const struct {
        std::int32_t theme;
        bool completion;
        QString asked;
    } cases[] = {
        {QXThemeManager::kDefaultTheme, false, QStringLiteral("light")},
        {QXThemeManager::kNightTheme, false, QStringLiteral("dark")},
        {QXThemeManager::kNightTheme, true, QStringLiteral("dark")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.toStdString() + (c.completion ? " completion" : " edit"));
        themes->setActiveTheme(c.theme);
        // The wait below looks for growth past this count: with one request a round, the second
        // round starts at 1, waits for 2 and reads the newest with back().
        const auto before = pages.pageRequests().size();
        if (c.completion)
            delegate->startMigration();
        else
            delegate->startEditProfile();
        ASSERT_TRUE(qxtest::runUntil([&] { return pages.pageRequests().size() > before; }));
        const QUrlQuery query = pages.pageRequests().back().query();
        EXPECT_EQ(query.queryItemValue(QStringLiteral("theme")), c.asked);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("token")), kSessionToken) << "the template's own query stays";
        // Closes this round's page, so that the next start does not meet one still open.
        delegate->removeMigrationController();
    }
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

// The session token for the edit page is still on its way when the user signs out: its answer,
// made for the ended session, opens no account page over the login screen.
TEST_F(AccountPageTest, ASessionTokenAnsweredAfterTheSignOutOpensNoPage)
{
    launch();
    ASSERT_TRUE(signIn());
    delegate->setAccountPageMaker(qxDesktopAccountPage);
    // Set before the page is started, since starting it is what asks for the token.
    pages.setTokenAnswer(peer::AccountPagesService::TokenAnswer::Slow);
    delegate->startEditProfile();
    // One stalled answer proves that the request has reached the service, which places the
    // sign-out between the question and its answer.
    ASSERT_TRUE(qxtest::runUntil([&] { return pages.fixture().stalledAnswers() == 1; }));

    profile()->logoutAndUpdatePNState();
    ASSERT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() != nullptr; }));
    pages.fixture().releaseStalled();
    // Whatever the answer could set off would be under way by now.
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(delegate->migrationViewController(), nullptr);
    // No controller alone would not rule out a page that was fetched and then dropped; the empty
    // request list does.
    EXPECT_TRUE(pages.pageRequests().isEmpty());
    EXPECT_NE(delegate->loginViewController(), nullptr);
}

} // namespace
} // namespace app_test
