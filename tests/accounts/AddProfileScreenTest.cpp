// The add-profile form driven through its views against the loopback IM server: new accounts
// by number and by e-mail address, what it refuses before sending anything, the failures it
// reports, Cancel, and the keyboard.
#include "tests/accounts/LoginScreensTestSupport.h"

#include "platform/net/HttpRequest.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WindowHost.h"
#include "protocol/QXNetwork.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>

#include <functional>

namespace accounts_test {
namespace {

class AddProfileScreen : public LoginScreensTest {
protected:
    // The form for a new account, opened with "Dodaj" over a list of the given accounts.
    QXAddProfileViewController& openNewAccountForm()
    {
        showLogin();
        if (!addProfile())
            ui::TestDriver::tap(login->addButton());
        EXPECT_NE(addProfile(), nullptr);
        return *addProfile();
    }
    std::shared_ptr<QXProfile> formProfile() { return addProfile()->context()->profile(); }
};

TEST_F(AddProfileScreen, ANewAccountByNumberSignsInAndIsListedUnderItsNumber)
{
    server.addAccount({12345, QString(), QStringLiteral("secret")});
    QXAddProfileViewController& form = openNewAccountForm();
    const auto profile = formProfile();
    submit(QStringLiteral("12345"), QStringLiteral("secret"));
    EXPECT_TRUE(form.isAttemptRunning());
    EXPECT_GE(application->indicator, 1);
    ASSERT_TRUE(qxtest::runUntil([&] { return !application->events.isEmpty(); }));
    EXPECT_EQ(application->events, QStringList({"didLogin 12345 12345"}));
    EXPECT_FALSE(profile->isEditable());
    EXPECT_TRUE(profile->isAuthorized());
    EXPECT_FALSE(form.isAttemptRunning());
    EXPECT_EQ(application->indicator, 0);
    ASSERT_EQ(login->notEditableProfiles().size(), 1u);
    EXPECT_EQ(login->notEditableProfiles().front(), profile);

    // The password reaches the keychain through the profile, never the store file.
    application->root->save();
    EXPECT_FALSE(storeFilesContain(documentsPath(QStringLiteral("RootData.db")), QStringLiteral("secret")));
    EXPECT_FALSE(ui::TestDriver::dumpViewTree(form.view()).contains(QStringLiteral("secret")));
}

TEST_F(AddProfileScreen, ANewAccountByEmailLeavesTheNumberToTheServer)
{
    server.addAccount({777, QStringLiteral("ala@example.com"), QStringLiteral("secret")});
    openNewAccountForm();
    const auto profile = formProfile();
    submit(QStringLiteral(" ala@example.com  "), QStringLiteral("secret"));
    EXPECT_EQ(profile->email(), QStringLiteral("ala@example.com"));
    EXPECT_TRUE(profile->qxId().isEmpty());
    ASSERT_TRUE(qxtest::runUntil([&] { return !application->events.isEmpty(); }));
    EXPECT_EQ(application->events, QStringList({"didLogin 777 777"}));
    const auto& sent = server.sessions().back()->login();
    ASSERT_TRUE(sent.has_value());
    EXPECT_TRUE(server.sessions().back()->loginProblems().isEmpty())
        << server.sessions().back()->loginProblems().join(", ").toStdString();
}

TEST_F(AddProfileScreen, WhatIsRefusedBeforeAnythingIsSent)
{
    savedAccount(1001);
    struct Case {
        const char* login;
        const char* password;
        const char* message;
    };
    const Case cases[] = {
        {"   ", "secret", "Wpisz login"},
        {"", "", "Wpisz login"},
        {"12345", "", "Wpisz hasło"},
        // The login as it will be stored: "1001 " is the saved account 1001.
        {"1001 ", "secret", "Profil o takim numerze już istnieje."},
        {"1001", "", "Profil o takim numerze już istnieje."},
    };
    QXAddProfileViewController& form = openNewAccountForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        submit(QString::fromUtf8(c.login), QString::fromUtf8(c.password));
        EXPECT_EQ(alertsOnScreen(), 1);
        EXPECT_EQ(alertMessage(), fnd::localizedString(QString::fromUtf8(c.message)));
        EXPECT_FALSE(form.isAttemptRunning());
        EXPECT_EQ(application->indicator, 0);
        ui::TestDriver::pressAlertButtonAtIndex(0);
    }
    qxtest::drainEvents();
    EXPECT_TRUE(balancer.requests().isEmpty());
    EXPECT_TRUE(formProfile()->isEditable());
}

TEST_F(AddProfileScreen, AnAccountSavedByNumberIsNotAddedAgainByItsEmail)
{
    // Saved under its number; the server knows its e-mail address too.
    const auto saved = manager().emptyProfile();
    saved->setQxId(QStringLiteral("777"));
    saved->setQxPassword(QStringLiteral("secret"));
    saved->setName(QStringLiteral("777"));
    saved->setEditable(false);
    server.addAccount({777, QStringLiteral("ala@example.com"), QStringLiteral("secret")});
    QXAddProfileViewController& form = openNewAccountForm();
    const auto profile = formProfile();
    submit(QStringLiteral("ala@example.com"), QStringLiteral("secret"));
    ASSERT_TRUE(qxtest::runUntil([&] { return alertsOnScreen() == 1; })) << application->events.join(", ").toStdString();
    EXPECT_EQ(alertMessage(), fnd::localizedString(QStringLiteral("Profil o takim numerze już istnieje.")));
    EXPECT_FALSE(form.isAttemptRunning());
    EXPECT_EQ(application->indicator, 0);
    ui::TestDriver::pressAlertButtonAtIndex(0);

    // One row for the account, and the form's profile holds no account.
    EXPECT_TRUE(profile->isEditable());
    EXPECT_TRUE(profile->qxId().isEmpty());
    EXPECT_FALSE(profile->isAuthorized());
    ASSERT_EQ(login->notEditableProfiles().size(), 1u);
    EXPECT_EQ(login->notEditableProfiles().front(), saved);
    int holding777 = 0;
    for (const auto& each : manager().profiles())
        holding777 += each->qxId() == QStringLiteral("777") ? 1 : 0;
    EXPECT_EQ(holding777, 1);
    // The server sees the new session end.
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isLogged(); }));
}

TEST_F(AddProfileScreen, FailuresOfANewAccountKeepWhatWasTyped)
{
    server.addAccount({12345, QString(), QStringLiteral("secret")});
    QXAddProfileViewController& form = openNewAccountForm();
    submit(QStringLiteral("12345"), QStringLiteral("wrong"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), fnd::localizedString(QStringLiteral("Niepoprawny login lub hasło.")));
    EXPECT_FALSE(form.isAttemptRunning());
    EXPECT_EQ(application->indicator, 0);
    EXPECT_EQ(form.uinTextField()->text(), QStringLiteral("12345"));
    EXPECT_TRUE(formProfile()->isEditable());
    ui::TestDriver::pressAlertButtonAtIndex(0);
    // The client has the refused profile log out a second after the refusal.
    clock->advance(fnd::seconds(2));

    // No server at all: at the first failed attempt the message says the server cannot be
    // reached (the network is there); without a network it says so instead.
    server.setReachable(false);
    submit(QStringLiteral("12345"), QStringLiteral("secret"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("Nie można się zalogować, gdyż serwer jest nieosiągalny."));
    EXPECT_FALSE(form.isAttemptRunning());
    ui::TestDriver::pressAlertButtonAtIndex(0);
    reachability->setStatus(net::NetworkStatus::NotReachable);
    submit(QStringLiteral("12345"), QStringLiteral("secret"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(),
              fnd::localizedString(QStringLiteral("Nie można się zalogować, gdyż nie ma połączenia internetowego.")));
    EXPECT_FALSE(form.isAttemptRunning());
    EXPECT_EQ(application->indicator, 0);
    EXPECT_TRUE(application->events.isEmpty());
}

// A server that does not answer is told after the first attempt's time-out, not after every
// attempt of the client: the form is free with what was typed, nothing is tried after it, and
// an answer that comes later adds no account.
TEST_F(AddProfileScreen, AServerThatDoesNotAnswerIsToldAfterTheFirstAttempt)
{
    server.addAccount({12345, QString(), QStringLiteral("secret")});
    QXAddProfileViewController& form = openNewAccountForm();
    const auto profile = formProfile();
    for (const Hang& c : hangs()) {
        SCOPED_TRACE(c.name);
        balancer.clearRequests();
        c.hang();
        submit(QStringLiteral("12345"), QStringLiteral("secret"));
        ASSERT_TRUE(qxtest::runUntil(c.hanging));
        clock->advance(fnd::seconds(c.timeOut - 1));
        qxtest::drainEvents();
        EXPECT_TRUE(form.isAttemptRunning());
        EXPECT_EQ(alertsOnScreen(), 0);
        clock->advance(fnd::seconds(1));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertMessage(), QStringLiteral("Nie można się zalogować, gdyż serwer jest nieosiągalny."));
        EXPECT_FALSE(form.isAttemptRunning());
        EXPECT_TRUE(form.loginButton()->isEnabled());
        EXPECT_EQ(form.uinTextField()->text(), QStringLiteral("12345"));
        EXPECT_EQ(application->indicator, 0);
        ui::TestDriver::pressAlertButtonAtIndex(0);

        balancer.setHoldsRequests(false);
        server.releaseHeldVerdicts();
        clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval * QXClient::kReconnectAttemptsMaxCount));
        qxtest::drainEvents();
        EXPECT_EQ(balancer.requests().size(), 1);
        EXPECT_TRUE(server.openSessionsOf(12345).empty());
        EXPECT_TRUE(application->events.isEmpty());
        EXPECT_TRUE(profile->isEditable());
        EXPECT_FALSE(profile->isAuthorized());
        EXPECT_TRUE(login->notEditableProfiles().empty());
        EXPECT_EQ(alertsOnScreen(), 0);
    }
}

// "Anuluj" stops the wait at any moment, also on the first account's form, which has no
// "Anuluj" of its own: the form is free at once with what was typed, the login the server
// answers after it adds no account and signs nothing in, and the same form then signs in.
TEST_F(AddProfileScreen, CancellingASignInFreesTheFormAndNothingIsAddedLater)
{
    server.addAccount({12345, QString(), QStringLiteral("tajne")});
    server.holdVerdicts();
    showLogin();
    QXAddProfileViewController* form = addProfile();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->cancelButton(), nullptr);
    const auto profile = formProfile();
    ui::WindowHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // The form came by itself: the user clicks what is under the pointer once it has settled.
    const auto clickOn = [&](ui::View* view) {
        ui::TestDriver::waitUntilAtRest(view, view->bounds().center());
        QTest::mouseClick(host.viewport(), Qt::LeftButton, {},
                          host.mapFromScene(ui::TestDriver::screenPoint(view, view->bounds().center())));
    };
    clickOn(form->uinTextField());
    QTest::keyClicks(&host, QStringLiteral("12345"));
    clickOn(form->passwordTextField());
    QTest::keyClicks(&host, QStringLiteral("tajne"));
    QTest::keyClick(&host, Qt::Key_Return);
    ASSERT_TRUE(qxtest::runUntil([&] { return server.heldVerdictsCount() == 1; }));
    EXPECT_TRUE(form->isAttemptRunning());
    EXPECT_FALSE(form->loginButton()->isEnabled());
    ASSERT_NE(form->cancelButton(), nullptr);
    EXPECT_FALSE(form->cancelButton()->isHidden());
    // Only the way out takes clicks meanwhile.
    clickOn(form->uinTextField());
    QTest::keyClicks(&host, QStringLiteral("9"));
    clickOn(form->loginButton());
    EXPECT_EQ(form->uinTextField()->text(), QStringLiteral("12345"));
    EXPECT_EQ(balancer.requests().size(), 1);

    clickOn(form->cancelButton());
    EXPECT_FALSE(form->isAttemptRunning());
    EXPECT_EQ(addProfile(), form);
    EXPECT_EQ(form->uinTextField()->text(), QStringLiteral("12345"));
    EXPECT_EQ(form->passwordTextField()->text(), QStringLiteral("tajne"));
    EXPECT_TRUE(form->loginButton()->isEnabled());
    EXPECT_TRUE(form->cancelButton()->isHidden());
    EXPECT_EQ(application->indicator, 0);
    EXPECT_EQ(alertsOnScreen(), 0);

    server.releaseHeldVerdicts();
    clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval * QXClient::kReconnectAttemptsMaxCount));
    qxtest::drainEvents();
    EXPECT_TRUE(application->events.isEmpty());
    EXPECT_TRUE(profile->isEditable());
    EXPECT_FALSE(profile->isAuthorized());
    EXPECT_FALSE(form->context()->client()->isLoggedIn());
    EXPECT_TRUE(login->notEditableProfiles().empty());
    EXPECT_TRUE(server.openSessionsOf(12345).empty());
    EXPECT_EQ(balancer.requests().size(), 1);
    EXPECT_EQ(alertsOnScreen(), 0);

    clickOn(form->loginButton());
    ASSERT_TRUE(qxtest::runUntil([&] { return !application->events.isEmpty(); }));
    EXPECT_EQ(application->events, QStringList({"didLogin 12345 12345"}));
    EXPECT_FALSE(profile->isEditable());
    EXPECT_EQ(application->indicator, 0);
}

// A quit while the sign-in is on its way closes the window before the screens end: the form,
// its lock up, ends after its views went with the window, gives the indicator back, and the
// login the server answers later reaches no screen.
TEST_F(AddProfileScreen, AQuitDuringASignInEndsTheFormAfterItsWindow)
{
    server.addAccount({12345, QString(), QStringLiteral("secret")});
    server.holdVerdicts();
    openNewAccountForm();
    ASSERT_NO_FATAL_FAILURE(submit(QStringLiteral("12345"), QStringLiteral("secret")));
    ASSERT_TRUE(qxtest::runUntil([&] { return server.heldVerdictsCount() == 1; }));
    const std::weak_ptr<ui::ViewController> form = login->modalViewController();
    ASSERT_TRUE(addProfile()->isAttemptRunning());
    // The client's own connection holds the indicator too, until it ends.
    const int indicator = application->indicator;

    window.reset();
    login.reset();
    EXPECT_TRUE(form.expired());
    EXPECT_EQ(application->indicator, indicator - 1) << "the form's share of the indicator";

    server.releaseHeldVerdicts();
    clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval));
    qxtest::drainEvents();
    EXPECT_TRUE(application->events.isEmpty());
    EXPECT_EQ(alertsOnScreen(), 0);
    // The fixture ends with a window of its own.
    window = std::make_unique<ui::Window>();
}

TEST_F(AddProfileScreen, CancelRemovesOnlyTheAccountBeingAdded)
{
    const auto saved = savedAccount(1001);
    QXAddProfileViewController& form = openNewAccountForm();
    ASSERT_NE(form.cancelButton(), nullptr);
    const auto adding = formProfile();
    ui::TestDriver::tap(form.cancelButton());
    EXPECT_EQ(addProfile(), nullptr);
    const auto& profiles = manager().profiles();
    EXPECT_EQ(std::find(profiles.begin(), profiles.end(), adding), profiles.end());
    EXPECT_NE(std::find(profiles.begin(), profiles.end(), saved), profiles.end());

    login->presentAddProfileViewControllerAnimatedWithContext(application->contextWithProfile(saved));
    ASSERT_NE(addProfile(), nullptr);
    const auto before = manager().profiles().size();
    ui::TestDriver::tap(addProfile()->cancelButton());
    EXPECT_EQ(addProfile(), nullptr);
    EXPECT_EQ(manager().profiles().size(), before);
    EXPECT_FALSE(saved->isEditable());
}

TEST_F(AddProfileScreen, TheKeyboardCentresTheFieldsAndHidesTheLogo)
{
    savedAccount(1001);
    QXAddProfileViewController& form = openNewAccountForm();
    ASSERT_EQ(ui::Responder::currentFirstResponder(), form.uinTextField());
    const qreal keyboard = ui::Keyboard::shared().frame().height();
    EXPECT_EQ(form.scrollView()->contentInset().bottom, keyboard);
    EXPECT_FALSE(form.scrollView()->isScrollEnabled());
    EXPECT_EQ(form.logoImageView()->alpha(), 0);
    // The two fields stand in the middle of what the keyboard leaves.
    const qreal visible = form.scrollView()->bounds().height() - keyboard;
    const qreal top = form.uinTextField()->frame().top() - form.scrollView()->contentOffset().y();
    const qreal bottom = form.passwordTextField()->frame().bottom() - form.scrollView()->contentOffset().y();
    EXPECT_NEAR(top, visible - bottom, 1);

    form.uinTextField()->resignFirstResponder();
    EXPECT_EQ(form.scrollView()->contentInset().bottom, 0);
    EXPECT_TRUE(form.scrollView()->isScrollEnabled());
    EXPECT_EQ(form.logoImageView()->alpha(), 1);
}

// On the desktop no keyboard is drawn: a tap into the form leaves it where it is, logo and all.
TEST_F(AddProfileScreen, AKeyboardThatTakesNoRoomLeavesTheFormInPlace)
{
    ui::Keyboard::shared().setOnScreenHeight(0);
    const auto restore = qScopeGuard([] { ui::Keyboard::shared().setOnScreenHeight(ui::Keyboard::kPhoneKeyboardHeight); });
    savedAccount(1001);
    QXAddProfileViewController& form = openNewAccountForm();
    ASSERT_EQ(ui::Responder::currentFirstResponder(), form.uinTextField());
    ui::TestDriver::tap(form.passwordTextField());
    EXPECT_EQ(form.scrollView()->contentInset().bottom, 0);
    EXPECT_EQ(form.scrollView()->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(form.logoImageView()->alpha(), 1);
}

QStringList& capturedLog()
{
    static QStringList lines;
    return lines;
}

TEST_F(AddProfileScreen, NoPasswordReachesTheLog)
{
    server.addAccount({12345, QString(), QStringLiteral("right-Pa55")});
    openNewAccountForm();
    capturedLog().clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        capturedLog() << text;
    });
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    submit(QStringLiteral("12345"), QStringLiteral("wrong-Pa55"));
    const bool refused = waitForAlert();
    ui::TestDriver::pressAlertButtonAtIndex(0);
    clock->advance(fnd::seconds(2));
    submit(QStringLiteral("12345"), QStringLiteral("right-Pa55"));
    const bool signedIn = qxtest::runUntil([&] { return !application->events.isEmpty(); });
    application->root->save();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    ASSERT_TRUE(refused);
    ASSERT_TRUE(signedIn);
    EXPECT_FALSE(capturedLog().isEmpty()); // the sign-in does log, with every category on
    for (const QString& line : capturedLog()) {
        EXPECT_FALSE(line.contains(QStringLiteral("wrong-Pa55"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("right-Pa55"))) << line.toStdString();
    }
}

// The form for a saved account's password holds the account's number locked from the moment it
// is built, not from when it has appeared: typing reaches only the password.
TEST_F(AddProfileScreen, ASavedAccountsNumberIsLockedBeforeTheFormAppears)
{
    const auto account = savedAccount(1001);
    manager().setActiveProfile(account);
    showLogin();
    const auto form = QXAddProfileViewController::initWithContext(login->context());
    ASSERT_NE(form->view(), nullptr);
    ui::TestDriver::layout();
    EXPECT_EQ(form->uinTextField()->text(), QStringLiteral("1001"));
    EXPECT_FALSE(form->uinTextField()->isEnabled());
    ui::TestDriver::typeText(form->uinTextField(), QStringLiteral("2002"));
    EXPECT_EQ(form->uinTextField()->text(), QStringLiteral("1001"));
}

} // namespace
} // namespace accounts_test
