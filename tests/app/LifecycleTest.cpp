#include "tests/app/AppDelegateTestSupport.h"

#include "accounts/QXPreferences.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/WriteRetry.h"
#include "tests/support/FileSizeLimit.h"

#include <QFile>
#include <QFileInfo>

namespace app_test {
namespace {

using LifecycleTest = AppDelegateTest;


// Minimising is the background: while signed in the connection stays until 10 s of the budget
// remain, then it is closed; coming back in time ends the worker without closing anything.
TEST_F(LifecycleTest, TheBackgroundKeepsTheConnectionUntilTenSecondsRemain)
{
    launch();
    ASSERT_TRUE(signIn());
    ui::Application& application = ui::Application::sharedApplication();
    const auto client = profile()->client();

    application.resignActive();
    application.enterBackground();
    EXPECT_TRUE(delegate->isBackgroundTaskPending());
    EXPECT_EQ(defaults().boolForKey(kQXIntentionalAppQuit), true);
    clock->advance(fnd::seconds(580));
    qxtest::drainEvents();
    EXPECT_TRUE(client->isLoggedIn()) << "online with time to spare";
    EXPECT_TRUE(neighbours->calls.filter(QStringLiteral("buffer")).isEmpty());

    clock->advance(fnd::seconds(11));
    EXPECT_FALSE(delegate->isBackgroundTaskPending());
    EXPECT_FALSE(defaults().boolForKey(kQXIntentionalAppQuit));
    EXPECT_EQ(neighbours->calls.filter(QStringLiteral("buffer")).size(), 1) << "statuses held back before closing";
    ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));

    // Back in the foreground the profile signs in again as the user left it.
    application.enterForeground();
    application.becomeActive();
}

// Signed in, the server goes away longer than the quick attempts last: the client keeps
// trying on its own, says so once, and the window activated again asks at once instead of
// waiting for the next pause.
TEST_F(LifecycleTest, AServerAwayIsAskedAgainAtOnceWhenTheWindowIsActivated)
{
    launch();
    ASSERT_TRUE(signIn());
    const auto client = profile()->client();
    clock->advance(fnd::seconds(QXClient::kSessionSuccessInterval));
    server.setReachable(false);
    balancer.setDropsConnections(true);
    server.sessions().back()->close();
    ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
    const auto settled = [&] { return !client->connecting() && (client->isLoggedIn() || !client->isConnected()); };
    for (int t = 0; t < 20; ++t) {
        ASSERT_TRUE(qxtest::runUntil(settled));
        clock->advance(fnd::seconds(1));
    }
    ASSERT_TRUE(qxtest::runUntil(settled));
    EXPECT_TRUE(client->isRetrying());
    EXPECT_EQ(alertMessages(),
              QStringList({QStringLiteral("Nie można połączyć się z serwerem. Komunikator ponawia próby i połączy się "
                                          "sam, gdy serwer znów będzie dostępny.")}));

    server.setReachable(true);
    balancer.setDropsConnections(false);
    ui::Application& application = ui::Application::sharedApplication();
    application.resignActive();
    application.becomeActive();
    ASSERT_TRUE(qxtest::runUntil([&] { return client->isLoggedIn(); }));
    EXPECT_FALSE(client->isRetrying());
    EXPECT_TRUE(qxtest::runUntil([] { return alerts().empty(); }));
}

TEST_F(LifecycleTest, ComingBackInTimeEndsTheWorkerAndKeepsTheConnection)
{
    launch();
    ASSERT_TRUE(signIn());
    ui::Application& application = ui::Application::sharedApplication();
    application.resignActive();
    application.enterBackground();
    clock->advance(fnd::seconds(30));
    application.enterForeground();
    application.becomeActive();
    clock->advance(fnd::seconds(1));
    EXPECT_FALSE(delegate->isBackgroundTaskPending());
    clock->advance(fnd::seconds(700));
    qxtest::drainEvents();
    EXPECT_TRUE(profile()->client()->isLoggedIn());
    EXPECT_TRUE(neighbours->calls.filter(QStringLiteral("buffer")).isEmpty());
}

TEST_F(LifecycleTest, NothingIsKeptOrClosedWhenNotSignedInOrNotAvailable)
{
    launch();
    ui::Application& application = ui::Application::sharedApplication();
    application.resignActive();
    application.enterBackground();
    EXPECT_FALSE(delegate->isBackgroundTaskPending()) << "signed out: no background task";
    application.enterForeground();
    application.becomeActive();

    // A profile that is not available is not disconnected by the delegate.
    ASSERT_TRUE(signIn());
    profile()->setStatusCode(QXProfile::kStatusNotAvail);
    delegate->setBackgroundTaskPending(false);
    neighbours->calls.clear();
    delegate->finalizeProfileProtocolConnection();
    EXPECT_TRUE(neighbours->calls.isEmpty());
}

// Closing the window ends the client as a phone without multitasking does: stores saved, the
// connection closed, and the next start finds the same stores.
TEST_F(LifecycleTest, ClosingTheWindowClosesTheConnectionAndARestartKeepsTheAccount)
{
    launch();
    ASSERT_TRUE(signIn());
    const auto client = profile()->client();
    delegate->applicationWillTerminate(&ui::Application::sharedApplication());
    ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
    EXPECT_FALSE(defaults().boolForKey(kQXIntentionalAppQuit));
    quit();

    launch();
    EXPECT_EQ(profile()->qxId(), kNumberText);
    EXPECT_FALSE(QXRootDataManager::isApplicationRunningForFirstTime());
}

// The disk fills while the user changes a setting and sets a status description: they are told
// once, not again at each write that fails after; once there is room both are kept by
// themselves, so a client ended then without a last save of its own keeps them for the next
// start.
TEST_F(LifecycleTest, WhatIsChangedOnAFullDiskIsToldOnceAndKeptOnceThereIsRoom)
{
    launch();
    ASSERT_TRUE(signIn());
    qxtest::drainEvents();
    dismissAlerts();
    const auto toldOfTheDisk = [] {
        qxtest::drainEvents();
        std::vector<ui::AlertView*> told;
        for (ui::AlertView* alert : alerts())
            if (alert->title() == QXAppDelegate::kKeptDataNotWrittenTitle && alert->message() == QXAppDelegate::kKeptDataNotWrittenMessage)
                told.push_back(alert);
        return told.size();
    };
    const QString description = QStringLiteral("Na urlopie");
    const QString descriptionKey = QStringLiteral("statusDescription");
    const bool sound = defaults().boolForKey(kQXSoundEnabledKey);
    const bool vibration = defaults().boolForKey(kQXVibrationEnabledKey);
    defaults().setBoolForKey(sound, kQXSoundEnabledKey); // held by the file, not only registered
    {
        qxtest::FileSizeLimit full(0);
        defaults().setBoolForKey(!sound, kQXSoundEnabledKey);
        profile()->setStatusDescription(description);
        ASSERT_TRUE(qxtest::runUntil([&] { return profile()->model()->valueForKey(descriptionKey).toString() == description; }));
        EXPECT_EQ(toldOfTheDisk(), 1u);
        dismissAlerts();

        // The same spell: another change, and every attempt to write again, say nothing more.
        defaults().setBoolForKey(!vibration, kQXVibrationEnabledKey);
        for (int minute = 0; minute < 3; ++minute)
            clock->advance(fnd::WriteRetry::kLongestDelay);
        EXPECT_EQ(toldOfTheDisk(), 0u);
        EXPECT_EQ(fnd::UserDefaults(defaults().filePath()).boolForKey(kQXSoundEnabledKey), sound);
    }
    clock->advance(fnd::WriteRetry::kLongestDelay);
    qxtest::drainEvents();
    EXPECT_EQ(fnd::UserDefaults(defaults().filePath()).boolForKey(kQXSoundEnabledKey), !sound);
    EXPECT_EQ(toldOfTheDisk(), 0u) << "nothing more to say once it is written";

    quit();
    launch();
    EXPECT_EQ(profile()->model()->valueForKey(descriptionKey).toString(), description);
    EXPECT_EQ(fnd::UserDefaults(defaults().filePath()).boolForKey(kQXSoundEnabledKey), !sound);
    defaults().setBoolForKey(sound, kQXSoundEnabledKey);
    defaults().setBoolForKey(vibration, kQXVibrationEnabledKey);
}

// A signed-in client closed cleanly leaves its stores without their journals; started again
// while nothing can be written, it still shows the account (its password read from the keyring,
// which keeps it), says at once that nothing can be kept, and what the user does then is written
// by itself once there is room, there for the next start.
TEST_F(LifecycleTest, AStartOnAFullDiskKeepsTheAccountAndWritesWhatIsDoneOnceThereIsRoom)
{
    launch();
    ASSERT_TRUE(signIn());
    const qint64 identifier = profile()->identifier();
    const auto keyringPassword = [identifier] {
        const auto read = fnd::Keychain::readItemAndWait(QXRootDataManager::keychainService(), QString::number(identifier));
        return read.ok() ? read.item.value : QByteArray("(no item)");
    };
    const auto client = profile()->client();
    delegate->applicationWillTerminate(&ui::Application::sharedApplication());
    ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
    quit();
    ASSERT_FALSE(QFileInfo::exists(QXRootDataManager::rootDataStorePath() + QStringLiteral("-wal")));
    ASSERT_EQ(keyringPassword(), QByteArray("secret"));
    // Whatever of the process still waited to be written has been, so the start below begins a
    // spell of its own.
    clock->advance(fnd::WriteRetry::kLongestDelay);
    ASSERT_TRUE(qxtest::runUntil([] { return !fnd::WriteRetry::anyFailing(); }));

    const QString description = QStringLiteral("Na urlopie");
    const QString descriptionKey = QStringLiteral("statusDescription");
    // What is seen while nothing can be written is checked after: a failure said meanwhile
    // could not be written either.
    QString number;
    QString password;
    bool told = false;
    bool signedIn = false;
    bool described = false;
    QByteArray keyringMeanwhile;
    {
        qxtest::FileSizeLimit full(0);
        launch();
        qxtest::drainEvents();
        if (profile()) {
            number = profile()->qxId();
            password = profile()->model()->qxPassword();
            told = alertWithTitle(QXAppDelegate::kKeptDataNotWrittenTitle) != nullptr;
            dismissAlerts();
            ui::Application::sharedApplication().resignActive();
            ui::Application::sharedApplication().becomeActive();
            signedIn = qxtest::runUntil([&] { return profile()->isLogged(); });
            profile()->setStatusDescription(description);
            described = qxtest::runUntil([&] { return profile()->model()->valueForKey(descriptionKey).toString() == description; });
            for (int minute = 0; minute < 2; ++minute)
                clock->advance(fnd::WriteRetry::kLongestDelay);
            qxtest::drainEvents();
            keyringMeanwhile = keyringPassword();
        }
    }
    EXPECT_EQ(number, kNumberText) << "the account, not a first run";
    EXPECT_EQ(password, QStringLiteral("secret"));
    EXPECT_TRUE(told) << "told while it lasts";
    EXPECT_TRUE(signedIn) << "signed in by itself";
    EXPECT_TRUE(described);
    EXPECT_EQ(keyringMeanwhile, QByteArray("secret"));
    clock->advance(fnd::WriteRetry::kLongestDelay);
    qxtest::drainEvents();
    EXPECT_FALSE(fnd::WriteRetry::anyFailing()) << "everything written once there is room";
    EXPECT_FALSE(alertWithTitle(QXAppDelegate::kKeptDataNotKeptTitle));

    quit();
    launch();
    ASSERT_TRUE(profile());
    EXPECT_EQ(profile()->qxId(), kNumberText);
    EXPECT_EQ(profile()->model()->valueForKey(descriptionKey).toString(), description);
    EXPECT_EQ(keyringPassword(), QByteArray("secret"));
    EXPECT_EQ(profile()->model()->qxPassword(), QStringLiteral("secret"));
}

// The root store cannot be read at a start on a full disk (here its file answers with bytes
// that are no store for that start only): the start shows no account, and the empty profile
// made in its place owns no keychain item however the keychain is read. The window minimised
// and restored gives it no password, another account signed in on it writes nothing over the
// account's item, and once the store reads again the account is there with its password.
TEST_F(LifecycleTest, AProfileMadeWhileTheStoreCannotBeReadTakesNoPasswordWhenTheWindowComesBack)
{
    launch();
    ASSERT_TRUE(signIn());
    const qint64 identifier = profile()->identifier();
    const auto client = profile()->client();
    delegate->applicationWillTerminate(&ui::Application::sharedApplication());
    ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
    quit();
    ASSERT_EQ(accounts_test::keychainPassword(identifier), QByteArray("secret"));
    const QString storePath = QXRootDataManager::rootDataStorePath();
    const QString keptPath = storePath + QStringLiteral(".kept");
    QFile::remove(keptPath);
    ASSERT_TRUE(QFile::rename(storePath, keptPath));
    {
        QFile unreadable(storePath);
        ASSERT_TRUE(unreadable.open(QIODevice::WriteOnly));
        unreadable.write(QByteArray(4096, 'x'));
    }
    constexpr qint32 kOtherNumber = 67890;
    server.addAccount({kOtherNumber, QString(), QStringLiteral("inne")});

    // What is seen while nothing can be written is checked after: a failure said meanwhile
    // could not be written either.
    QString numberAtStart = QStringLiteral("(no profile)");
    QString passwordWhenBack = QStringLiteral("(no profile)");
    bool otherSignedIn = false;
    QByteArray keyringMeanwhile;
    {
        qxtest::FileSizeLimit full(0);
        launch();
        qxtest::drainEvents();
        if (profile()) {
            dismissAlerts();
            numberAtStart = profile()->qxId();
            ui::Application& application = ui::Application::sharedApplication();
            const auto minimiseAndRestore = [&] {
                application.resignActive();
                application.enterBackground();
                application.enterForeground();
                application.becomeActive();
                qxtest::drainEvents();
            };
            minimiseAndRestore();
            passwordWhenBack = profile()->model()->qxPassword();
            const auto other = profile();
            other->setQxId(QString::number(kOtherNumber));
            other->setQxPassword(QStringLiteral("inne"));
            other->setEditable(false);
            other->loginByAppWithStatusCode(2);
            otherSignedIn = qxtest::runUntil([&] { return other->isLogged(); });
            minimiseAndRestore();
            keyringMeanwhile = accounts_test::keychainPassword(identifier);
        }
        quit();
    }
    clock->advance(fnd::WriteRetry::kLongestDelay);
    qxtest::drainEvents();
    EXPECT_TRUE(numberAtStart.isEmpty()) << "no account read: " << numberAtStart.toStdString();
    EXPECT_TRUE(passwordWhenBack.isEmpty()) << "the account's password went to a profile never read";
    EXPECT_TRUE(otherSignedIn);
    EXPECT_EQ(keyringMeanwhile, QByteArray("secret"));

    for (const QString& left : {storePath, storePath + QStringLiteral("-wal"), storePath + QStringLiteral("-shm")})
        QFile::remove(left);
    ASSERT_TRUE(QFile::rename(keptPath, storePath));
    launch();
    ASSERT_TRUE(profile());
    EXPECT_EQ(profile()->qxId(), kNumberText);
    EXPECT_EQ(profile()->model()->qxPassword(), QStringLiteral("secret"));
    EXPECT_EQ(accounts_test::keychainPassword(identifier), QByteArray("secret"));
}

// A user signs in once, closes the window and starts again: the first sign-in's status is
// stored, the clean close keeps it, and the restarted client signs itself in with it, the
// own status showing the connection as it comes and goes.
TEST_F(LifecycleTest, ARestartSignsInByItselfWithTheStatusOfTheLastSession)
{
    launch();
    ASSERT_TRUE(signIn());
    EXPECT_EQ(profile()->model()->valueForKey(QStringLiteral("statusCode")).toInt(), QXProfile::kStatusAvail) << "the first sign-in's status is stored";
    EXPECT_EQ(profile()->statusCode(), QXProfile::kStatusAvail);
    const auto client = profile()->client();
    delegate->applicationWillTerminate(&ui::Application::sharedApplication());
    ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
    EXPECT_EQ(profile()->model()->valueForKey(QStringLiteral("statusCode")).toInt(), QXProfile::kStatusAvail) << "a clean close keeps the status";
    quit();

    launch();
    // The shared application may be active already, unheard by this delegate: it comes to the front again.
    ui::Application::sharedApplication().resignActive();
    ui::Application::sharedApplication().becomeActive();
    ASSERT_TRUE(profile());
    int announced = 0;
    const auto watch = profile()->model()->observe(QStringLiteral("statusCode"), {}, [&](const fnd::KeyValueChange&) { ++announced; });
    EXPECT_EQ(profile()->statusCode(), QXProfile::kStatusNotAvail) << "not connected yet";
    ASSERT_TRUE(qxtest::runUntil([&] { return profile()->isLogged(); })) << "signed in by itself";
    EXPECT_EQ(server.sessions().size(), 2u);
    EXPECT_EQ(profile()->statusCode(), QXProfile::kStatusAvail);
    EXPECT_GE(announced, 1) << "whoever shows the status hears the connection come";

    announced = 0;
    server.setReachable(false);
    for (peer::IMSession* session : server.sessions())
        session->close();
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile()->client()->isLoggedIn(); }));
    EXPECT_GE(announced, 1);
    EXPECT_EQ(profile()->statusCode(), QXProfile::kStatusNotAvail) << "a lost link shows as not available";
}

} // namespace
} // namespace app_test
