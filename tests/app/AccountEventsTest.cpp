/*
 * Checks how a running application delegate reacts to account settings, above all `state`: which
 * alert comes up, what its buttons lead to and when a logout follows. A setting arrives either
 * through the test server's session, and the test waits for its effect with `runUntil`, or by a
 * direct call to the delegate, whose effect is checked on the next line. Daily limits and timeouts
 * are reached by advancing the clock, while network replies and frames need `runUntil` to let
 * events run. Tests that go as far as the session token first swap the account's pages for plain
 * screens that record their address.
 */
#include "tests/app/AppDelegateTestSupport.h"

namespace app_test {
namespace {

using AccountEventsTest = AppDelegateTest;

// The account's pages are plain screens here (the web engine is not needed to test the flow).
void useRecordingPages(QXAppDelegate& delegate, QList<QUrl>& pages)
{
    // The maker holds `pages` by reference, so the caller's list must live for as long as the
    // delegate can open a page.
    delegate.setAccountPageMaker([&pages](const std::shared_ptr<QXContextMutable>&, const QUrl& url, const QString&,
                                          const QString&, std::weak_ptr<QXWebViewControllerDelegate>) {
        pages << url;
        return std::make_shared<ui::ViewController>();
    });
}

TEST_F(AccountEventsTest, AnUnconfirmedAccountIsRemindedOnceADay)
{
    launch();
    ASSERT_TRUE(signIn());
    const auto sendState = [&](const char* state) {
        peer::sendAccountSetting(*server.sessions().back(), QStringLiteral("state"), QString::fromLatin1(state));
    };
    sendState("2");
    // An alert's tag is the base plus the state number, so state 2 is found under base + 2.
    ASSERT_TRUE(qxtest::runUntil([&] { return alertWithTag(QXAppDelegate::kTagAccountStateBase + 2) != nullptr; }));
    EXPECT_EQ(delegate->migrationAlertView(), alertWithTag(QXAppDelegate::kTagAccountStateBase + 2));
    press(alertWithTag(QXAppDelegate::kTagAccountStateBase + 2), QStringLiteral("Później"));
    EXPECT_EQ(delegate->migrationAlertView(), nullptr);

    clock->advance(fnd::seconds(3600));
    sendState("2");
    sendState("9");
    // The condition never holds, so this just lets events run for 200 ms of real time. Without it
    // the check below would pass before the two messages had arrived.
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(alerts().empty()) << "one reminder a day";

    // Now 3600 + 86400 = 90000 seconds have passed since the first reminder, more than a day, so
    // the same state raises its alert again.
    clock->advance(fnd::seconds(86400));
    sendState("2");
    ASSERT_TRUE(qxtest::runUntil([&] { return alertWithTag(QXAppDelegate::kTagAccountStateBase + 2) != nullptr; }));
}

TEST_F(AccountEventsTest, StatesAreIgnoredWhileAnAlertIsUpOrSignedOut)
{
    launch();
    ASSERT_TRUE(signIn());
    delegate->profileDidReceiveAccountSettingForKey(QStringLiteral("4"), QStringLiteral("state"));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts().front()->message(), QStringLiteral("Twoje konto zostało zablokowane."));
    delegate->profileDidReceiveAccountSettingForKey(QStringLiteral("8"), QStringLiteral("state"));
    EXPECT_EQ(alerts().size(), 1u) << "an account-state alert is up";

    // Losing focus takes it away (as its cancel button, without an answer) and forgets it.
    ui::Application::sharedApplication().resignActive();
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(delegate->migrationAlertView(), nullptr);
    ui::Application::sharedApplication().becomeActive();
    // The state ignored above now gets its alert, which shows that the open alert held it back and
    // not the state itself.
    delegate->profileDidReceiveAccountSettingForKey(QStringLiteral("8"), QStringLiteral("state"));
    ui::AlertView* frozen = alertWithTag(QXAppDelegate::kTagAccountStateBase + 8);
    ASSERT_NE(frozen, nullptr);
    press(frozen, QStringLiteral("Anuluj"));
    EXPECT_EQ(profile()->newStatusCode(), QXProfile::kStatusNotAvail) << "frozen: cancel goes not available";

    profile()->logout();
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile()->isLogged(); }));
    // Clears the alerts still up after the logout, so one found below could only come from the
    // state sent next.
    dismissAlerts();
    delegate->profileDidReceiveAccountSettingForKey(QStringLiteral("8"), QStringLiteral("state"));
    EXPECT_TRUE(alertWithTag(QXAppDelegate::kTagAccountStateBase + 8) == nullptr) << "signed out";
}

TEST_F(AccountEventsTest, AccountCompletionOpensItsPageWithTheSessionToken)
{
    launch();
    ASSERT_TRUE(signIn());
    QList<QUrl> opened;
    useRecordingPages(*delegate, opened);
    delegate->profileDidReceiveAccountSettingForKey(QStringLiteral("0"), QStringLiteral("state"));
    // State 0 leaves the bare base as the tag.
    ui::AlertView* alert = alertWithTag(QXAppDelegate::kTagAccountStateBase);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Witamy w nowym QX"));
    press(alert, QStringLiteral("OK"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !opened.isEmpty(); }));
    // The page opens only with the token from the reply, so by now the request has been made and
    // needs no wait of its own.
    const QList<peer::WebRequest> asked = pages.tokenRequests(kNumberText);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().method, QStringLiteral("POST"));
    // Two different tokens are at work: `kToken` authorises the request, and `kSessionToken`,
    // which answers it, is what the page address carries beside the number.
    EXPECT_EQ(asked.front().header("Authorization"), QByteArray("IMToken ") + kToken.toUtf8());
    EXPECT_EQ(QUrlQuery(opened.front()).queryItemValue(QStringLiteral("token")), kSessionToken);
    EXPECT_EQ(QUrlQuery(opened.front()).queryItemValue(QStringLiteral("uin")), kNumberText);
    EXPECT_EQ(delegate->migrationStep(), 0);

    // Closing it (the login screen coming up) counts as cancelling: logout, then the login screen.
    EXPECT_TRUE(delegate->removeMigrationController());
    EXPECT_EQ(delegate->migrationStep(), 1);
    clock->advance(fnd::seconds(1));
    // The logout finishes once its spinner is drawn.
    EXPECT_TRUE(qxtest::runUntil([&] { return !profile()->isAuthorized(); }));
    // The login screen is looked for only after the sign-out and a further second on the clock.
    clock->advance(fnd::seconds(1));
    EXPECT_NE(delegate->loginViewController(), nullptr);
}

TEST_F(AccountEventsTest, WithoutASessionTokenTheCompletionPageLogsOut)
{
    // Four ways of ending up without a token, each run through its own launch, sign-in and quit. A
    // failing ASSERT ends the whole test, not just its case, so the messages carry the case name.
    const struct {
        const char* name;
        peer::AccountPagesService::TokenAnswer answer;
    } cases[] = {
        {"not JSON", peer::AccountPagesService::TokenAnswer::NotJSON},
        {"no token", peer::AccountPagesService::TokenAnswer::NoToken},
        {"500", peer::AccountPagesService::TokenAnswer::ServerError},
        {"slow", peer::AccountPagesService::TokenAnswer::Slow},
    };
    for (const auto& c : cases) {
        pages.setTokenAnswer(c.answer);
        launch();
        ASSERT_TRUE(signIn()) << c.name;
        QList<QUrl> opened;
        useRecordingPages(*delegate, opened);
        // Enters the flow directly, without the alert for state 0.
        delegate->startMigration();
        // Exactly one request holds in each round because the round before cleared the list.
        ASSERT_TRUE(qxtest::runUntil([&] { return pages.tokenRequests(kNumberText).size() == 1; })) << c.name;
        // Only the slow answer needs the clock: with no reply the account stays signed in through
        // 100 ms of real time, until the token timeout is reached.
        if (c.answer == peer::AccountPagesService::TokenAnswer::Slow) {
            qxtest::runUntil([] { return false; }, std::chrono::milliseconds(100));
            EXPECT_TRUE(profile()->isAuthorized()) << c.name << ": still waiting";
            clock->advance(fnd::seconds(QXAppDelegate::kSessionTokenTimeout));
        }
        ASSERT_TRUE(qxtest::runUntil([&] { return !profile()->isAuthorized(); })) << c.name;
        clock->advance(fnd::seconds(0.1));
        EXPECT_TRUE(opened.isEmpty()) << c.name;
        EXPECT_NE(delegate->loginViewController(), nullptr) << c.name;
        // The held reply is let go and the requests are forgotten, so the next case counts from
        // zero. `quit` runs while `opened` still exists, since the page maker refers to it.
        pages.fixture().releaseStalled();
        pages.fixture().clearRequests();
        quit();
    }
}

TEST_F(AccountEventsTest, TheTokenSyncsThePreferencesAndAolEnabledReadsThemAgain)
{
    launch();
    ASSERT_TRUE(signIn());
    // Waits for the read that follows sign-in, so that the second one below can be put down to
    // `aol_enabled`.
    ASSERT_TRUE(qxtest::runUntil([&] { return accountSettings.reads().size() == 1; }));
    EXPECT_FALSE(neighbours->calls.filter(QStringLiteral("export")).isEmpty());
    EXPECT_TRUE(delegate->appsAPI()) << "the token makes the web-apps client";
    // The model keeps this flag as text; a stored bool would read "false" here.
    EXPECT_EQ(profile()->model()->attributeValueForName(QStringLiteral("extAppsListReloadPending")).toString(), QStringLiteral("NO"));
    peer::sendAccountSetting(*server.sessions().back(), QStringLiteral("aol_enabled"), QStringLiteral("ON"));
    ASSERT_TRUE(qxtest::runUntil([&] { return accountSettings.reads().size() == 2; }));
}

// A logout waits for its spinner's frame; should another account become current meanwhile, the
// account that asked is the one signed out.
TEST_F(AccountEventsTest, ALogoutWaitingForItsFrameFinishesTheAccountThatAsked)
{
    launch();
    ASSERT_TRUE(signIn());
    const auto asked = profile();
    ASSERT_TRUE(asked->isAuthorized());
    // Marked authorised by hand, with no sign-in behind it, which is enough to tell afterwards
    // which of the two accounts was signed out.
    const auto other = delegate->profileManager()->emptyProfile();
    other->setQxId(QStringLiteral("555"));
    other->setEditable(false);
    other->setAuthorized(true);

    asked->logout();
    // The switch must come before `runUntil` lets a frame be drawn; later, the logout could
    // already be over and the test would prove nothing.
    delegate->setContext(delegate->contextWithProfile(other));
    ASSERT_TRUE(qxtest::runUntil([&] { return !asked->isAuthorized(); }));
    EXPECT_TRUE(other->isAuthorized());
}

} // namespace
} // namespace app_test
