// The login screen driven through its views against the loopback IM server: which accounts it
// lists, signing in from a row with each outcome of the connection, the wrong-password path
// into the add-profile form, and deleting accounts.
#include "tests/accounts/LoginScreensTestSupport.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include "accounts/QXConfiguratorManager.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ManualReachability.h"
#include "protocol/QXNetwork.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace accounts_test {
namespace {

// While a sign-in runs only its way out takes touches: the left bar button reads "Anuluj",
// "Dodaj" and the rows wait.
class LoginScreen : public LoginScreensTest {
protected:
    QString editButtonTitle() const { return login->editButton()->titleForState(ui::ControlStateFlag::Normal); }
    bool screenIsFree() const
    {
        return login->view()->isUserInteractionEnabled() && login->tableView()->isUserInteractionEnabled()
            && login->addButton()->isEnabled() && editButtonTitle() == QStringLiteral("Edytuj");
    }
    bool screenWaitsForSignIn() const
    {
        return !login->tableView()->isUserInteractionEnabled() && !login->addButton()->isEnabled()
            && editButtonTitle() == QStringLiteral("Anuluj");
    }
};

TEST_F(LoginScreen, ListsSavedAccountsByIdentifierAndNeverOneBeingAdded)
{
    // Identifiers given once all are made, so that the manager's own numbering meets none of them.
    const auto a = savedAccount(1005);
    const auto b = savedAccount(1002);
    const auto c = savedAccount(1009);
    a->model()->setIdentifier(5);
    b->model()->setIdentifier(2);
    c->model()->setIdentifier(9);
    // An account being added has its number already but is still editable.
    manager().emptyProfile()->setQxId(QStringLiteral("4444"));
    showLogin();
    EXPECT_EQ(rowLabels(), QStringList({"1002", "1005", "1009"}));
    EXPECT_EQ(addProfile(), nullptr);
    EXPECT_EQ(login->tableView()->rowHeight(), 54);
}

TEST_F(LoginScreen, WithoutSavedAccountsTheFormOpensAtOnceWithoutCancelOrKeyboard)
{
    showLogin();
    QXAddProfileViewController* form = addProfile();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cancelButton(), nullptr);
    ASSERT_NE(form->context(), nullptr);
    EXPECT_TRUE(form->context()->profile()->isEditable());
    EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
    // Shown without animation: in place at once.
    EXPECT_EQ(form->view()->frame().top(), ui::Screen::mainScreen().applicationFrame().top());
}

TEST_F(LoginScreen, AnAuthorisedAccountSignsInWithoutTraffic)
{
    const auto account = savedAccount(1001);
    account->setAuthorized(true);
    showLogin();
    ui::TestDriver::tap(row(0));
    EXPECT_EQ(application->events, QStringList({"didLogin 1001 1001"}));
    qxtest::drainEvents();
    EXPECT_TRUE(balancer.requests().isEmpty());
    EXPECT_TRUE(server.sessions().empty());
    EXPECT_FALSE(application->indicatorEverOn);
}

TEST_F(LoginScreen, ARowSignsItsAccountInAndGivesTheIndicatorBack)
{
    savedAccount(1001);
    const auto second = savedAccount(1002);
    showLogin();
    ui::TestDriver::tap(row(1));
    EXPECT_TRUE(row(1)->isSpinnerVisible());
    EXPECT_TRUE(screenWaitsForSignIn());
    EXPECT_GE(application->indicator, 1);
    ASSERT_TRUE(qxtest::runUntil([&] { return !application->events.isEmpty(); }));
    EXPECT_EQ(application->events, QStringList({"didLogin 1002 1002"}));
    EXPECT_EQ(login->context()->profile(), second);
    EXPECT_TRUE(second->isAuthorized());
    EXPECT_EQ(application->indicator, 0);
    EXPECT_TRUE(screenIsFree());
}

TEST_F(LoginScreen, AClosedVersionGateAbandonsTheSignIn)
{
    savedAccount(1001);
    application->versionsAccepted = false;
    showLogin();
    ui::TestDriver::tap(row(0));
    EXPECT_EQ(application->versionChecks, 1);
    EXPECT_FALSE(row(0)->isSpinnerVisible());
    EXPECT_TRUE(screenIsFree());
    EXPECT_FALSE(application->indicatorEverOn);
    qxtest::drainEvents();
    EXPECT_TRUE(balancer.requests().isEmpty());
    EXPECT_EQ(alertsOnScreen(), 0);
}

TEST_F(LoginScreen, AWrongPasswordLeadsToTheFormForThatAccountOnlyAfterOK)
{
    const auto account = savedAccount(1001, QStringLiteral("old"));
    server.setAccountPassword(1001, QStringLiteral("changed"));
    showLogin();
    ui::TestDriver::tap(row(0));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), fnd::localizedString(QStringLiteral("Niepoprawne hasło.")));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->tag(), QXLoginViewController::kWrongPasswordAlertTag);
    EXPECT_FALSE(row(0)->isSpinnerVisible());
    EXPECT_EQ(application->indicator, 0);
    EXPECT_FALSE(account->isAuthorized());
    EXPECT_EQ(addProfile(), nullptr);

    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(fnd::localizedString(QStringLiteral("OK"))));
    QXAddProfileViewController* form = addProfile();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->context()->profile(), account);
    EXPECT_NE(form->cancelButton(), nullptr);
    EXPECT_EQ(form->uinTextField()->text(), QStringLiteral("1001"));
    EXPECT_FALSE(form->uinTextField()->isEnabled());
    EXPECT_EQ(ui::Responder::currentFirstResponder(), form->passwordTextField());

    // Refused again: the message for a saved account, and the form stays with the typed text.
    submit(QString(), QStringLiteral("still-wrong"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), fnd::localizedString(QStringLiteral("Wpisz swoje hasło.")));
    EXPECT_FALSE(form->isAttemptRunning());
    EXPECT_EQ(form->passwordTextField()->text(), QStringLiteral("still-wrong"));
    EXPECT_EQ(application->indicator, 0);
    ui::TestDriver::pressAlertButtonAtIndex(0);

    // The right one signs the account in and reaches the application through the list.
    submit(QString(), QStringLiteral("changed"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !application->events.isEmpty(); }));
    EXPECT_EQ(application->events, QStringList({"didLogin 1001 1001"}));
    EXPECT_EQ(account->qxPassword(), QStringLiteral("changed"));
    EXPECT_EQ(application->indicator, 0);
}

// Each way the first attempt can fail says what failed, not "no internet" for all of them;
// nothing untrusted is let through, and nothing is tried after the user was told.
TEST_F(LoginScreen, NoConnectionAtTheFirstAttemptSaysWhatFailed)
{
    savedAccount(1001);
    peer::IMServer untrustedServer(peer::TestCertificateAuthority::untrusted());
    untrustedServer.addAccount({1001, QString(), QStringLiteral("secret")});
    peer::ConfigurationService untrustedConfiguration(peer::TestCertificateAuthority::untrusted());
    // A server that takes each connection and closes it before the secure set-up is done.
    QTcpServer closer;
    ASSERT_TRUE(closer.listen(QHostAddress::LocalHost));
    QObject::connect(&closer, &QTcpServer::pendingConnectionAvailable, &closer, [&closer] {
        while (QTcpSocket* socket = closer.nextPendingConnection()) {
            socket->close();
            socket->deleteLater();
        }
    });
    struct Case {
        const char* name;
        std::function<void()> fail;
        QString message;
        bool asksBalancer = true;
    };
    const Case cases[] = {
        {"the server cannot be reached", [this] { server.setReachable(false); },
         QStringLiteral("Nie można się zalogować, gdyż serwer jest nieosiągalny.")},
        {"the IM server's certificate is not trusted",
         [&] { balancer.pointTo(QStringLiteral("localhost"), untrustedServer.port()); },
         QStringLiteral("Nie można się zalogować: certyfikat serwera nie jest zaufany, więc połączenie nie zostało "
                        "nawiązane.")},
        {"the server address the user named is refused",
         [] { QXConfiguratorManager::setConfigurationServiceBaseText(QStringLiteral("http://qx.example")); },
         QStringLiteral("Nie można się zalogować, gdyż adres serwera „http://qx.example” został odrzucony (adres nie "
                        "zaczyna się od https://)."),
         false},
        {"the server breaks the secure set-up off",
         [&] { balancer.pointTo(QStringLiteral("localhost"), closer.serverPort()); },
         QStringLiteral("Nie można się zalogować, gdyż serwer jest nieosiągalny.")},
        {"the configuration service's certificate is not trusted",
         [&] {
             QXConfiguratorManager::setConfigurationServiceBases(untrustedConfiguration.baseURL(), {});
             application->configuration->setShouldReloadConfigurator(true);
             fetchConfiguration(*application->configuration);
             server.setReachable(false);
         },
         QStringLiteral("Nie można się zalogować: certyfikat serwera nie jest zaufany, więc połączenie nie zostało "
                        "nawiązane.")},
        {"no network",
         [this] {
             reachability->setStatus(net::NetworkStatus::NotReachable);
             server.setReachable(false);
         },
         fnd::localizedString(QStringLiteral("Internet connection not avaliable!"))},
    };
    showLogin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fail();
        balancer.clearRequests();
        ui::TestDriver::tap(row(0));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertMessage(), c.message);
        EXPECT_LE(balancer.requests().size(), c.asksBalancer ? 1 : 0);
        EXPECT_TRUE(server.sessions().empty());
        EXPECT_TRUE(untrustedServer.sessions().empty());
        EXPECT_EQ(application->indicator, 0);
        EXPECT_TRUE(screenIsFree());
        EXPECT_TRUE(application->events.isEmpty());
        // OK closes it and opens nothing.
        ui::TestDriver::pressAlertButtonAtIndex(0);
        EXPECT_EQ(addProfile(), nullptr);
        // The sign-in ended with the message: neither the pause after it nor the network's
        // return starts another attempt.
        balancer.clearRequests();
        reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
        clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval));
        qxtest::drainEvents();
        EXPECT_TRUE(balancer.requests().isEmpty());
        EXPECT_FALSE(login->context()->client()->isReconnecting());
        server.setReachable(true);
        balancer.pointTo(QStringLiteral("localhost"), server.port());
        QXConfiguratorManager::setConfigurationServiceBases(configurationService.baseURL(), {});
        application->configuration->setShouldReloadConfigurator(true);
        fetchConfiguration(*application->configuration);
        application->configuration->setServerCertificateError(false);
    }

    // Reachable again, the same row signs in.
    server.setReachable(true);
    ui::TestDriver::tap(row(0));
    ASSERT_TRUE(qxtest::runUntil([&] { return !application->events.isEmpty(); }));
    EXPECT_EQ(application->events, QStringList({"didLogin 1001 1001"}));
}

TEST_F(LoginScreen, TheScreenTakesNoTouchesWhileTheServerTakesItsTime)
{
    savedAccount(1001);
    savedAccount(1002);
    server.setVerdictDelay(fnd::seconds(5));
    showLogin();
    ui::TestDriver::tap(row(0));
    ASSERT_TRUE(qxtest::runUntil([&] { return !server.sessions().empty() && server.sessions().back()->login(); }));
    // A second row cannot start another sign-in meanwhile.
    ui::TestDriver::tap(row(1));
    EXPECT_FALSE(row(1)->isSpinnerVisible());
    EXPECT_GE(application->indicator, 1);
    clock->advance(fnd::seconds(5));
    ASSERT_TRUE(qxtest::runUntil([&] { return !application->events.isEmpty(); }));
    EXPECT_EQ(application->events, QStringList({"didLogin 1001 1001"}));
    EXPECT_EQ(server.sessions().size(), 1u);
}

// A server that does not answer is told after the first attempt's time-out, not after every
// attempt of the client; none follows, and an answer that comes later signs nothing in.
TEST_F(LoginScreen, AServerThatDoesNotAnswerIsToldAfterTheFirstAttempt)
{
    const auto account = savedAccount(1001);
    showLogin();
    for (const Hang& c : hangs()) {
        SCOPED_TRACE(c.name);
        balancer.clearRequests();
        c.hang();
        ui::TestDriver::tap(row(0));
        ASSERT_TRUE(qxtest::runUntil(c.hanging));
        clock->advance(fnd::seconds(c.timeOut - 1));
        qxtest::drainEvents();
        EXPECT_TRUE(row(0)->isSpinnerVisible());
        EXPECT_EQ(alertsOnScreen(), 0);
        clock->advance(fnd::seconds(1));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertMessage(), QStringLiteral("Nie można się zalogować, gdyż serwer jest nieosiągalny."));
        EXPECT_FALSE(row(0)->isSpinnerVisible());
        EXPECT_TRUE(screenIsFree());
        EXPECT_EQ(application->indicator, 0);
        ui::TestDriver::pressAlertButtonAtIndex(0);

        balancer.setHoldsRequests(false);
        server.releaseHeldVerdicts();
        clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval * QXClient::kReconnectAttemptsMaxCount));
        qxtest::drainEvents();
        EXPECT_EQ(balancer.requests().size(), 1);
        EXPECT_TRUE(server.openSessionsOf(1001).empty());
        EXPECT_TRUE(application->events.isEmpty());
        EXPECT_FALSE(account->isAuthorized());
        EXPECT_EQ(alertsOnScreen(), 0);
    }
}

// "Anuluj" stops the wait at any moment: the screen is free at once, and the login the server
// answers after it signs nothing in; the row signs in afresh afterwards.
TEST_F(LoginScreen, CancellingASignInFreesTheScreenAndNothingSignsInLater)
{
    const auto account = savedAccount(1001);
    savedAccount(1002);
    server.holdVerdicts();
    showLogin();
    ui::TestDriver::tap(row(0));
    ASSERT_TRUE(qxtest::runUntil([&] { return server.heldVerdictsCount() == 1; }));
    EXPECT_TRUE(screenWaitsForSignIn());
    ui::TestDriver::tap(login->addButton());
    ui::TestDriver::tap(row(1));
    EXPECT_EQ(addProfile(), nullptr);
    EXPECT_FALSE(row(1)->isSpinnerVisible());

    ui::TestDriver::tap(login->editButton());
    EXPECT_TRUE(screenIsFree());
    EXPECT_FALSE(row(0)->isSpinnerVisible());
    EXPECT_EQ(application->indicator, 0);
    EXPECT_EQ(alertsOnScreen(), 0);
    // "Edytuj" works at once.
    ui::TestDriver::tap(login->editButton());
    EXPECT_TRUE(login->tableView()->isEditing());
    EXPECT_EQ(editButtonTitle(), QStringLiteral("Gotowe"));
    ui::TestDriver::tap(login->editButton());
    EXPECT_FALSE(login->tableView()->isEditing());

    server.releaseHeldVerdicts();
    clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval * QXClient::kReconnectAttemptsMaxCount));
    qxtest::drainEvents();
    EXPECT_TRUE(application->events.isEmpty());
    EXPECT_FALSE(account->isAuthorized());
    EXPECT_FALSE(login->context()->client()->isLoggedIn());
    EXPECT_TRUE(server.openSessionsOf(1001).empty());
    EXPECT_EQ(balancer.requests().size(), 1);
    EXPECT_EQ(alertsOnScreen(), 0);

    ui::TestDriver::tap(row(0));
    ASSERT_TRUE(qxtest::runUntil([&] { return !application->events.isEmpty(); }));
    EXPECT_EQ(application->events, QStringList({"didLogin 1001 1001"}));
    EXPECT_TRUE(screenIsFree());
    // "Dodaj" too.
    ui::TestDriver::tap(login->addButton());
    EXPECT_NE(addProfile(), nullptr);
}

TEST_F(LoginScreen, TurningKeepsTheLogoReachableAndTheBackgroundFollows)
{
    savedAccount(1001);
    showLogin();
    EXPECT_FALSE(login->rotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
    // The application frame turns with the screen.
    login->view()->setFrame(QRectF(0, 0, 480, 300));
    ASSERT_TRUE(login->rotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(login->backgroundImageView()->image().name(), QStringLiteral("LoginBackgroundLandscape.png"));
    ui::TableView* table = login->tableView();
    // One 54-point row under the 160-point logo in a 260-point table: the inset lets the logo
    // scroll away, and the table starts scrolled to 140.
    EXPECT_EQ(table->contentInset().bottom, 260 - 54 - 20);
    EXPECT_EQ(table->contentOffset().y(), 140);

    login->view()->setFrame(QRectF(0, 20, 320, 460));
    ASSERT_TRUE(login->rotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_EQ(login->backgroundImageView()->image().name(), QStringLiteral("LoginBackgroundPortrait.png"));
    EXPECT_EQ(table->contentInset().bottom, 0);
    EXPECT_EQ(table->contentOffset().y(), 0);
}

TEST_F(LoginScreen, AnAccountAddedThroughTheFormIsThereAfterARestart)
{
    if (!insidePrivateKeyring())
        GTEST_SKIP() << "needs the private keyring of scripts/qx test";
    server.addAccount({12345, QString(), QStringLiteral("secret")});
    showLogin();
    ASSERT_NE(addProfile(), nullptr);
    submit(QStringLiteral("12345"), QStringLiteral("secret"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !application->events.isEmpty(); }));
    application->root->save();

    // A restart on the same stores: the account is listed, its password back from the keychain.
    login.reset();
    window->setRootViewController(nullptr);
    for (const auto& context : application->contexts)
        context->client()->disconnect();
    application->contexts.clear();
    application->manager.reset();
    application->root.reset();
    application->registry = QXContextManager::init();
    application->root = std::make_shared<QXRootDataManager>();
    application->manager = QXProfileManager::initWithRootDataManager(application->root);
    application->events.clear();
    showLogin();
    ASSERT_EQ(rowLabels(), QStringList({"12345"}));
    EXPECT_EQ(addProfile(), nullptr);
    EXPECT_EQ(login->notEditableProfiles().front()->qxPassword(), QStringLiteral("secret"));
    EXPECT_FALSE(storeFilesContain(documentsPath(QStringLiteral("RootData.db")), QStringLiteral("secret")));

    // Still authorised: it signs in at once.
    ui::TestDriver::tap(row(0));
    EXPECT_EQ(application->events, QStringList({"didLogin 12345 12345"}));
}

} // namespace
} // namespace accounts_test
