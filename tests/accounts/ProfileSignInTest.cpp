/*
 * Drives a profile through sign-in, status changes, automatic away, sign-out and system messages,
 * and checks what each step leaves behind. A test asks the profile for something, then plays the
 * server's part by calling the client's network callbacks itself. Results are read in three
 * places: the status word held by the network object, the status kept in the profile's model, and
 * the event names the application delegate has recorded. These can differ on purpose, since a
 * requested status reaches the network object before the model takes it over. The delegate is part
 * of the path too: it calls finalizeLogout() from inside its "will" callbacks, which is how a
 * sign-out or a switch to not available completes.
 */
#include "tests/accounts/ProfileSignInTestSupport.h"

#include "accounts/QXStatusCodes.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"

namespace accounts_test {
namespace {

using namespace std::chrono_literals;

// These tests never open a connection: the application keeps each sign-in waiting, and the
// connection's events are played to the client by hand.
class ProfileSignInTest : public SignInTest {
protected:
    // With startsAtOnce false, checkDatabaseStateWithClient() only records its event and does not
    // reconnect the client, so a login stays pending until a test calls serverAcceptsLogin() or
    // another callback.
    void SetUp() override
    {
        SignInTest::SetUp();
        application->startsAtOnce = false;
    }

    // The status word a login would send (flags | code).
    qint32 loginStatus() { return network().qxStatus(); }
};

TEST_F(ProfileSignInTest, TheStartStatusFollowsThePreferenceAndTheStoredStatus)
{
    constexpr qint32 useLast = QXProfile::kStatusUseLastDescriptionFlag;
    constexpr qint32 dontForce = QXProfile::kStatusDontForceStatusFlag;
    // A forced status is one without the dontForce bit. Stored 3 gives useLast | 35 under
    // QXStatusPrevious, but useLast | dontForce | 2 under QXStatusOnline: a fixed preference
    // overrides the stored code and leaves the bit set. Every row carries useLast, in step with
    // the stored description being sent in every case.
    const struct {
        const char* preference;
        qint32 stored;
        qint32 expected;
    } cases[] = {
        {"QXStatusPrevious", 21, useLast | 2},  // last was not available: available, forced
        {"QXStatusPrevious", 1, useLast | 2},
        {"QXStatusPrevious", 3, useLast | 35},  // the last status, forced
        {"QXStatusOnline", 3, useLast | dontForce | 2},
        {"QXStatusTalkToMe", 1, useLast | dontForce | 23},
        {"QXStatusAway", 2, useLast | dontForce | 3},
        {"QXStatusDoNotDisturb", 2, useLast | dontForce | 33},
        {"QXStatusInvisible", 2, useLast | dontForce | 20},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.preference);
        QXPreferences::resetSharedPreferences();
        fnd::UserDefaults::standardUserDefaults()->setObjectForKey(QString::fromLatin1(k.preference), kQXStatusAfterLaunchKey);
        setStored(k.stored, QStringLiteral("na spacerze"));
        profile->loginByAppWithPreferencesOptions();
        EXPECT_EQ(loginStatus(), k.expected);
        EXPECT_EQ(network().qxDescription().value_or(QString()), QStringLiteral("na spacerze"));
        EXPECT_EQ(network().qxNumber(), 12345);
        EXPECT_EQ(storedCode(), k.stored) << "nothing is stored before the server confirms";
    }
    // No login is accepted inside the loop, yet each pass must reach the application again: eight
    // cases, eight checkDatabaseState events.
    EXPECT_EQ(application->events.count(QStringLiteral("checkDatabaseState")), int(std::size(cases)));
}

// The fixture has already given the profile number 12345, so the identifier is blanked first. The
// login then carries number 0 plus the email, and the number in the server's answer, 777, becomes
// the profile's id.
TEST_F(ProfileSignInTest, AProfileWithoutANumberSignsInByItsEmailAndTakesTheNumberGiven)
{
    profile->model()->setValueForKey(QString(), QStringLiteral("qxIdentifier"));
    profile->model()->setValueForKey(QStringLiteral("ala@example.pl"), QStringLiteral("email"));
    profile->loginByAppWithStatusCode(2);
    EXPECT_EQ(network().qxNumber(), 0);
    EXPECT_EQ(network().qxEmail().value_or(QString()), QStringLiteral("ala@example.pl"));

    serverAcceptsLogin(777);
    EXPECT_EQ(profile->qxId(), QStringLiteral("777"));
    EXPECT_TRUE(profile->isAuthorized());
    EXPECT_TRUE(profile->isLogged());
    EXPECT_TRUE(application->events.contains(QStringLiteral("didLogin")));
}

TEST_F(ProfileSignInTest, TheStatusOfAProfileNotLoggedInIsNotAvailable)
{
    // setStored() leaves the description empty for all four codes, so the choice between the two
    // not-available codes follows the stored code and not the text: 4 and 5 read as 21, 2 and 33
    // as 1.
    for (const auto& [stored, expected] : std::vector<std::pair<qint32, qint32>>{{4, 21}, {5, 21}, {2, 1}, {33, 1}}) {
        setStored(stored);
        EXPECT_EQ(profile->statusCode(), expected) << "stored " << stored;
    }
    // The loop leaves 33 in the store. Logging in with 2 must not overwrite it, which is why 33
    // comes back and not the code the login was asked for.
    profile->loginByAppWithStatusCode(2);
    serverAcceptsLogin();
    EXPECT_EQ(profile->statusCode(), 33) << "logged in: the stored status";
}

// A status change has two stages. The request puts 34 on the network object at once, while the
// model keeps 2 until networkDidSendStatusChangeNotification() arrives. A status reported for the
// profile's own number, 12345, skips that wait and goes straight into the model, replacing the
// description as well.
TEST_F(ProfileSignInTest, AStatusIsStoredWhenTheServerConfirmsIt)
{
    setStored(2);
    profile->loginByAppWithStatusCode(2);
    serverAcceptsLogin();
    profile->setStatusCodeAndStatusDescriptionWithForceAndUseLastDescription(33, QStringLiteral("zajęty"), true, false);
    EXPECT_EQ(loginStatus(), 34) << "the with-description form is sent";
    EXPECT_EQ(storedCode(), 2);
    context->client()->networkDidSendStatusChangeNotification(network());
    EXPECT_EQ(storedCode(), 34);
    EXPECT_EQ(profile->statusDescription(), QStringLiteral("zajęty"));

    // Another instance sets the own status: taken as the server reports it.
    context->client()->networkDidReceiveStatusChangeWithDescriptionAndCapabilitiesForQXNumber(network(), 23, QString(), 0, 12345);
    EXPECT_EQ(storedCode(), 23);
    EXPECT_EQ(profile->statusDescription(), QStringLiteral(""));
}

TEST_F(ProfileSignInTest, AutomaticAwayKeepsTheStoredStatusAndComesBack)
{
    // The manual clock has to be in place before the toggle is started, so that the 30 second
    // delay runs on it and advances only when the test says so.
    fnd::ScopedManualClock clock;
    fnd::UserDefaults::standardUserDefaults()->setObjectForKey(QStringLiteral("QXAwayStatusDelay30Seconds"), kQXAwayStatusDelayKey);
    setStored(2);
    profile->loginByAppWithStatusCode(2);
    serverAcceptsLogin();

    profile->startAutoAwayStatusToggle();
    clock->advance(fnd::seconds(29));
    // The mask drops the flag bits the login may have left in the word and compares the code
    // alone. Once away is sent the whole word is compared, so no flag may remain in it.
    EXPECT_EQ(loginStatus() & 0xFF, 2) << "not yet";
    clock->advance(fnd::seconds(1));
    EXPECT_EQ(loginStatus(), 3) << "away is sent";
    EXPECT_TRUE(profile->shouldRestoreToAvailableAfterWake());

    // The server confirms and echoes away: the stored status stays available.
    context->client()->networkDidSendStatusChangeNotification(network());
    // Both callbacks store a status in AStatusIsStoredWhenTheServerConfirmsIt. Here neither may,
    // because an automatic away written to the model would destroy the status to come back to.
    context->client()->networkDidReceiveStatusChangeWithDescriptionAndCapabilitiesForQXNumber(network(), 3, QString(), 0, 12345);
    EXPECT_EQ(storedCode(), 2);
    EXPECT_TRUE(profile->shouldRestoreToAvailableAfterWake());

    profile->stopAutoAwayStatusToggle();
    // The stored code was never replaced by away, so 2 is both returned and sent again.
    EXPECT_EQ(profile->restoreStatusCode(), 2);
    EXPECT_EQ(loginStatus(), 2) << "available again";
    context->client()->networkDidSendStatusChangeNotification(network());
    EXPECT_EQ(storedCode(), 2);
}

TEST_F(ProfileSignInTest, AutomaticAwayLeavesOtherStatusesAndOtherInstancesAlone)
{
    fnd::ScopedManualClock clock;
    const struct {
        const char* name;
        qint32 stored;
        bool otherInstance;
        const char* delay;
    } cases[] = {
        {"busy", 3, false, "QXAwayStatusDelay1Minute"},
        {"invisible", 20, false, "QXAwayStatusDelay1Minute"},
        {"do not disturb", 33, false, "QXAwayStatusDelay1Minute"},
        {"another instance", 2, true, "QXAwayStatusDelay1Minute"},
        {"never", 2, false, "QXAwayStatusDelayNever"},
    };
    // One login serves all five cases; the loop then resets the preference, both copies of the
    // status and the other-instances list, so that no case inherits them from the one before.
    profile->loginByAppWithStatusCode(2);
    serverAcceptsLogin();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QXPreferences::resetSharedPreferences();
        fnd::UserDefaults::standardUserDefaults()->setObjectForKey(QString::fromLatin1(k.delay), kQXAwayStatusDelayKey);
        setStored(k.stored);
        // The network object gets the same code as the model, so finding it unchanged after the
        // clock has moved shows that away was not sent.
        network().setStatusWithDescription(k.stored, std::nullopt);
        context->client()->setOtherInstances(k.otherInstance ? std::optional<QVariantList>(QVariantList{1}) : std::nullopt);
        profile->startAutoAwayStatusToggle();
        // Busy, invisible and the other-instance case are still scheduled; what they prevent is
        // the switch when the delay runs out. Only the "never" preference stops the scheduling
        // itself, and as the last case it also shows that nothing stays scheduled from the four
        // before it.
        EXPECT_EQ(profile->isAutoAwayStatusToggleScheduled(), QString::fromLatin1(k.delay) != QLatin1String("QXAwayStatusDelayNever"));
        // 601 seconds is well past the one minute delay, so a switch that was going to happen
        // would have happened by now.
        clock->advance(fnd::seconds(601));
        EXPECT_EQ(loginStatus(), k.stored);
        EXPECT_FALSE(profile->shouldRestoreToAvailableAfterWake());
    }
}

TEST_F(ProfileSignInTest, TheTokenLivesFromItsArrivalToTheDisconnection)
{
    profile->loginByAppWithStatusCode(2);
    serverAcceptsLogin();
    context->client()->networkDidReceiveAccessToken(network(), QStringLiteral("T0K3N"));
    EXPECT_EQ(profile->accessToken(), QStringLiteral("T0K3N"));
    EXPECT_EQ(context->profileAccessToken(), QStringLiteral("T0K3N"));
    EXPECT_TRUE(profile->wasAlreadyConnected());
    EXPECT_TRUE(application->events.contains(QStringLiteral("didReceiveAccessToken")));

    // Written straight into the model so that the disconnection meets a code with a description: 4
    // must turn into 21, not 1.
    setStored(4, QStringLiteral("opis"));
    context->client()->networkDidReceiveDisconnect(network());
    EXPECT_TRUE(profile->accessToken().isNull());
    EXPECT_FALSE(profile->isLogged());
    EXPECT_EQ(storedCode(), 21) << "the server ended the session: not available, keeping the description";
    EXPECT_EQ(profile->newStatusCode(), 21);
}

TEST_F(ProfileSignInTest, LogoutForgetsTheSessionAndTheAuthorisation)
{
    // An attribute unrelated to the sign-in, there to show that logout clears it from the model
    // too.
    profile->model()->setAttributeValueForName(QStringLiteral("30"), QStringLiteral("age"));
    profile->loginByAppWithStatusCode(2);
    serverAcceptsLogin();
    context->client()->networkDidReceiveAccessToken(network(), QStringLiteral("T0K3N"));
    profile->logout();
    // logout() returns with both events recorded because the delegate calls finalizeLogout() from
    // within willLogout. Taking the list from willLogout to its end also proves that no further
    // event follows.
    EXPECT_EQ(application->events.mid(application->events.indexOf(QStringLiteral("willLogout"))),
              (QStringList{QStringLiteral("willLogout"), QStringLiteral("didLogout")}));
    EXPECT_TRUE(profile->accessToken().isNull());
    EXPECT_FALSE(profile->isAuthorized());
    EXPECT_FALSE(profile->wasAlreadyConnected());
    EXPECT_FALSE(profile->model()->attributeValueForName(QStringLiteral("age")).isValid());

    // A refused logout keeps the session as it was.
    application->events.clear();
    profile->loginByAppWithStatusCode(2);
    serverAcceptsLogin();
    application->setIsLogoutSuccessfull(false);
    // finalizeLogout() is called directly, without logout(), so it meets the flag just set to
    // false. It then reports logoutFail and leaves the authorisation in place.
    profile->finalizeLogout();
    EXPECT_EQ(application->events.last(), QStringLiteral("logoutFail"));
    EXPECT_TRUE(profile->isAuthorized());
}

// Signed in with "the last status", out, and in again on the same stores: the status shown
// is a status all the way, whether or not the sign-out's packet was heard to go out, and a
// store holding the request in place of a status signs in as available.
TEST_F(ProfileSignInTest, SigningInAgainWithTheLastStatusShowsThatStatusThroughout)
{
    fnd::UserDefaults::standardUserDefaults()->setObjectForKey(QStringLiteral("QXStatusPrevious"), kQXStatusAfterLaunchKey);
    QXPreferences::resetSharedPreferences();
    const struct {
        const char* what;
        qint32 stored;
        bool logoutPacketHeard;
        qint32 shown; // once logged in, before any word of the server on it
    } cases[] = {{"away, the sign-out's packet heard", 3, true, 3},
                 {"away, the connection gone first", 3, false, 3},
                 {"busy with a description", 34, true, 34},
                 {"a store holding the request", QXProfile::kStatusUseLastStatus, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setStored(c.stored);
        // The store is set once per case, outside this loop, so the second round signs in with
        // whatever the first round's logout left. The last case shows it: the request in the store
        // becomes 2 in round 0, and round 1 starts from that 2.
        for (int round = 0; round < 2; ++round) {
            profile->loginByAppWithPreferencesOptions();
            serverAcceptsLogin();
            EXPECT_EQ(profile->statusCode(), c.shown) << "round " << round;
            EXPECT_NE(QXStatusCodeLabel(profile->statusCode()), QStringLiteral("Nieznany status")) << "round " << round;
            profile->logout();
            // This callback normally commits a pending status to the model. After a sign-out it
            // must not replace the user's status with the one sent for signing out, or the next
            // sign-in would have the wrong last status.
            if (c.logoutPacketHeard)
                context->client()->networkDidSendStatusChangeNotification(network());
            EXPECT_EQ(storedCode(), c.shown) << "kept for the next sign-in, round " << round;
        }
    }
}

// Uses the same finalizeLogout() as a sign-out, called by the delegate from
// willSwitchToUnavailable, but ends in didSwitchToUnavailable and keeps the authorisation. Code 1
// with a description becomes 21, and it is stored without waiting for a confirmation, unlike an
// ordinary status change.
TEST_F(ProfileSignInTest, SwitchingToNotAvailableGoesThroughTheApplication)
{
    profile->loginByAppWithStatusCode(2);
    serverAcceptsLogin();
    context->client()->networkDidReceiveAccessToken(network(), QStringLiteral("T0K3N"));
    profile->setStatusCodeAndStatusDescriptionWithForceAndUseLastDescription(1, QStringLiteral("pa"), true, true);
    EXPECT_EQ(application->events.mid(application->events.indexOf(QStringLiteral("willSwitchToUnavailable"))),
              (QStringList{QStringLiteral("willSwitchToUnavailable"), QStringLiteral("didSwitchToUnavailable")}));
    EXPECT_EQ(storedCode(), 21);
    EXPECT_EQ(loginStatus(), 21);
    EXPECT_TRUE(profile->accessToken().isNull());
    EXPECT_TRUE(profile->isAuthorized()) << "the session stays";
    EXPECT_FALSE(profile->isChangingToUnavailable());
}

TEST_F(ProfileSignInTest, ClientEventsReachTheApplication)
{
    profile->loginByAppWithStatusCode(2);
    serverAcceptsLogin();
    // The value comes before the key in this call, while the delegate records them as key=value:
    // "2", "state" becomes state=2.
    context->client()->networkDidReceiveAccountSettingForKey(network(), QStringLiteral("2"), QStringLiteral("state"));
    EXPECT_TRUE(application->events.contains(QStringLiteral("accountSetting state=2")));

    context->client()->networkDidNotLogin(network());
    EXPECT_FALSE(profile->isAuthorized());
}

TEST_F(ProfileSignInTest, ASystemMessageIsShownAndItsForceCloseLogsOut)
{
    fnd::ScopedManualClock clock;
    profile->loginByAppWithStatusCode(2);
    serverAcceptsLogin();
    context->client()->networkDidReceiveSystemMessageEventDataWithId(
        network(), R"({"message": {"pl": {"plain": "Przerwa techniczna"}}})", 4);
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty()) << "no button caption: nothing shown";

    context->client()->networkDidReceiveSystemMessageEventDataWithId(
        network(),
        R"({"message": {"pl": {"plain": "Przerwa techniczna"}}, "confirmButton": {"pl": {"caption": "Rozumiem"}},
            "flags": ["FORCE_CLOSE"]})",
        4);
    const auto alerts = ui::AlertView::visibleAlertViews();
    // An assertion that ends the test, since the lines below index alerts[0] and would read past
    // an empty list.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), QStringLiteral("Przerwa techniczna"));
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), QStringLiteral("Rozumiem"));
    EXPECT_FALSE(profile->systemMessage().isEmpty());

    // Stands in for the user's tap. Because the message carries FORCE_CLOSE, confirming it signs
    // the profile out and clears the kept message.
    alerts[0]->buttonAtIndex(0)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(application->events.contains(QStringLiteral("didLogout")));
    EXPECT_FALSE(profile->isAuthorized());
    EXPECT_TRUE(profile->systemMessage().isEmpty());
    EXPECT_FALSE(application->events.contains(QStringLiteral("showLoginView")));
    // The login view follows the logout by a delay and not in the same call, so it must be absent
    // before the clock moves and present 0.1 seconds later.
    clock->advance(fnd::seconds(0.1));
    EXPECT_TRUE(application->events.contains(QStringLiteral("showLoginView")));
    qxtest::drainEvents();
}

} // namespace
} // namespace accounts_test
