/*
 * Walks the application delegate through the login screen and the modules behind it. A chat asked
 * for while signed out waits in the login screen; when the profile signs in through the form that
 * chat opens, and when another profile takes its place the default module opens instead. Both
 * tests compare the delegate's two slots, the module and the modal module above it, and its login
 * screen with the module log. The log gathers entries until it is cleared, so it is emptied before
 * the steps whose entries matter.
 */
#include "tests/app/AppDelegateTestSupport.h"

#include "accounts/login/QXAddProfileViewController.h"
#include "platform/ui/TextField.h"

namespace app_test {
namespace {

using ModuleDoorTest = AppDelegateTest;

// Gives null both when there is no login screen and when the login screen presents something else
// or nothing, so a test can poll it until the form is there.
QXAddProfileViewController* addProfileForm(QXAppDelegate& delegate)
{
    const auto& login = delegate.loginViewController();
    return login ? dynamic_cast<QXAddProfileViewController*>(login->modalViewController().get()) : nullptr;
}

// The number of login screens on the root screen's chain of presented screens.
int loginScreensPresented(QXAppDelegate& delegate)
{
    int count = 0;
    // The walk starts at what the root presents, not at the root itself, and goes up until a
    // screen presents nothing. With one login screen on the root the count is 1.
    for (auto screen = delegate.rootViewController()->modalViewController(); screen; screen = screen->modalViewController())
        count += dynamic_cast<QXLoginViewController*>(screen.get()) != nullptr;
    return count;
}

TEST_F(ModuleDoorTest, UnauthorisedOpensTheLoginScreenAndTheSameProfileThenOpensTheURL)
{
    launch();
    // The default module needs a signed-in profile: the login screen comes first, and only once.
    ASSERT_NE(delegate->loginViewController(), nullptr);
    const QUrl chat = QXChatsCaller::caller()->activeChatURLWithInterlocutors({qint64(42)});
    delegate->showModuleForURLAnimated(chat, false);
    delegate->showLoginView();
    EXPECT_EQ(loginScreensPresented(*delegate), 1);
    // The chat's address is kept as the login screen's modal state; a second request for the login
    // screen must leave it as it was.
    EXPECT_EQ(delegate->loginViewController()->modalState().toUrl(), chat);
    EXPECT_TRUE(moduleLog().isEmpty());

    // The user signs in through the form.
    ui::TestDriver::layout();
    ASSERT_TRUE(qxtest::runUntil([&] { return addProfileForm(*delegate) != nullptr; }));
    QXAddProfileViewController* form = addProfileForm(*delegate);
    ASSERT_TRUE(ui::TestDriver::typeText(form->uinTextField(), kNumberText));
    ASSERT_TRUE(ui::TestDriver::typeText(form->passwordTextField(), QStringLiteral("secret")));
    ui::TestDriver::tap(form->loginButton());
    ASSERT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() == nullptr; }));
    EXPECT_TRUE(profile()->isAuthorized());
    EXPECT_EQ(moduleLog(), QStringList{QStringLiteral("QXChatsViewControllerChat interlocutors=42")});
    ASSERT_NE(delegate->modalModuleController(), nullptr);

    // A chat over contacts; contacts then closes it.
    moduleLog().clear();
    delegate->showModuleForDefaultURLAnimated(false);
    ASSERT_NE(delegate->moduleController(), nullptr);
    EXPECT_EQ(delegate->moduleController()->urlScheme(), QStringLiteral("qx-contacts"));
    EXPECT_EQ(delegate->modalModuleController(), nullptr) << "another module closes the chat";
    delegate->showModuleForURLAnimated(chat, false);
    ASSERT_NE(delegate->modalModuleController(), nullptr);
    EXPECT_EQ(delegate->rootViewController()->modalViewController(), delegate->modalModuleController());
    // The chat is modal, so contacts stay in their own slot beneath it and are there when it
    // closes.
    EXPECT_EQ(delegate->moduleController()->urlScheme(), QStringLiteral("qx-contacts"));
    delegate->showModuleForURLAnimated(QUrl(QStringLiteral("qx-contacts:/index")), false);
    EXPECT_EQ(delegate->modalModuleController(), nullptr);
    EXPECT_EQ(delegate->rootViewController()->modalViewController(), nullptr);
}

TEST_F(ModuleDoorTest, ASignInOfAnotherProfileOpensTheDefaultModule)
{
    launch();
    ASSERT_TRUE(signIn());
    const auto first = profile();
    delegate->showModuleForDefaultURLAnimated(false);

    // Signed out; a chat waits behind the login screen.
    first->logout();
    ASSERT_NE(delegate->loginViewController(), nullptr);
    const QUrl chat = QXChatsCaller::caller()->activeChatURLWithInterlocutors({qint64(42)});
    delegate->showModuleForURLAnimated(chat, false);
    EXPECT_EQ(loginScreensPresented(*delegate), 1);

    // The server has to know the number and password before the profile tries them.
    server.addAccount({777, QString(), QStringLiteral("other")});
    const auto other = delegate->profileManager()->emptyProfile();
    other->setQxId(QStringLiteral("777"));
    other->setQxPassword(QStringLiteral("other"));
    const auto otherContext = delegate->contextWithProfile(other); // a context lives while held
    moduleLog().clear();
    other->loginByAppWithStatusCode(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return other->isLogged(); }));
    // The form is not used here, so the test reports the finished sign-in itself, once the profile
    // is logged in.
    delegate->loginViewControllerDidLoginWithProfile(delegate->loginViewController().get(), other);
    // The screens are taken in once the spinner is drawn.
    ASSERT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() == nullptr; }));

    EXPECT_EQ(profile(), other);
    EXPECT_EQ(delegate->profileManager()->activeProfile(), other);
    EXPECT_EQ(delegate->loginViewController(), nullptr);
    // The entry ends in a space because the address of the default module brings no parameters.
    EXPECT_EQ(moduleLog(), QStringList{QStringLiteral("QXContactsViewControllerIndex ")}) << "the default, not the chat";
    other->client()->disconnect();
}

} // namespace
} // namespace app_test
