// The settings screen waiting for the account settings of the loopback web service: the three
// server-backed switches stay disabled until the answer (and half a second more) or 40 s.
#include "tests/accounts/settings/SettingsScreenTestSupport.h"

#include "tests/accounts/AccountSettingsTestSupport.h"

namespace {

using namespace std::chrono_literals;
using peer::AccountSettingsService;
using settings_test::SettingsScreenHarness;
using State = SettingsScreenHarness::SwitchState;

// Opens the settings screen while the loopback service answers, stalls or fails, and checks when
// the server-backed switches become usable. Two kinds of time run side by side: advance() moves
// the screen's own clock, while runUntil() waits for the service's traffic. A test therefore waits
// for a request to arrive before it moves the clock, and releases a held answer by hand. The
// harness is destroyed before the base class tears down, because a member would otherwise live on
// until after TearDown().
class SettingsAccountSettingsTest : public accounts_test::AccountSettingsTest {
protected:
    void TearDown() override
    {
        ui.reset();
        AccountSettingsTest::TearDown();
    }

    SettingsScreenHarness& screen() { return *ui; }
    // The three server-backed switches are disabled with grey titles.
    void expectWaiting(const char* when)
    {
        // The test fails if a switch is enabled or its title is black, so both signs of waiting
        // must hold. Whether the switch is on is left out, since that depends on the stored value.
        for (const QString& key : SettingsScreenHarness::kServerBackedKeys) {
            const State state = screen().switchState(key);
            EXPECT_FALSE(state.enabled || state.blackTitle) << key.toStdString() << " " << when;
        }
    }

    std::unique_ptr<SettingsScreenHarness> ui = std::make_unique<SettingsScreenHarness>();
};

TEST_F(SettingsAccountSettingsTest, AnAnswerThreeSecondsInEnablesTheSwitchesHalfASecondLater)
{
    // The server keeps the status for friends only (read status OFF), allows unknown senders
    // and does not archive; the device still holds the registered defaults.
    service.setSetting(QStringLiteral("im_read_status"), QStringLiteral("OFF"));
    service.setSetting(QStringLiteral("im_text_message"), QStringLiteral("ON"));
    service.setSetting(QStringLiteral("aol_enabled"), QStringLiteral("OFF"));
    // The answer is held back until 3 s have passed on the screen's clock.
    service.setAnswerMode(AccountSettingsService::Answer::Stalled);
    screen().open();
    requestPreferencesSync();
    // The request must have reached the service before the clock moves, or there would be no held
    // answer to release at 3 s.
    ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 1; }));

    // The third value of State is whether the switch is on. It shows the stored default even while
    // the switch is disabled.
    EXPECT_EQ(screen().switchState(kQXArchiveMessagesKey), (State{false, false, true})) << "disabled and grey";
    EXPECT_EQ(screen().switchState(kQXMessagesFromUnknownKey), (State{false, false, false}));
    ui::TestDriver::tap(screen().switchCell(kQXArchiveMessagesKey)->toggle());
    EXPECT_TRUE(defaults().boolForKey(kQXArchiveMessagesKey)) << "a disabled switch takes no touch";
    // Switches that need no server keep working during the wait: each tap must store the opposite
    // of what the switch showed before.
    for (const QString& key : SettingsScreenHarness::kLocalSwitchKeys) {
        const State before = screen().switchState(key);
        EXPECT_TRUE(before.enabled && before.blackTitle) << key.toStdString();
        ui::TestDriver::tap(screen().switchCell(key)->toggle());
        EXPECT_EQ(defaults().boolForKey(key), !before.on) << key.toStdString() << " works during the wait";
    }
    EXPECT_FALSE(preferences->isSoundEnabled()) << "the preferences pick the change up";
    screen().tapRow(kQXAwayStatusDelayKey);
    auto values = std::dynamic_pointer_cast<ToskSpecifierValuesViewController>(screen().navigation->topViewController());
    ASSERT_TRUE(values);
    // The section index and the stored value are different numbers: the choice in section 5 makes
    // the delay read 6.
    ui::TestDriver::tap(values->tableView()->cellForRowAtIndexPath(ui::IndexPath(5, 0))); // "Nigdy"
    EXPECT_EQ(preferences->awayStatusDelay(), 6);
    ui::TestDriver::tap(screen().navigation->navigationBar()->leftItemView());
    expectWaiting("back from the value list"); // and the three rows in view for what follows

    screen().advance(3);
    EXPECT_FALSE(screen().settings->havePreferences());
    service.fixture().releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return readsTakenIn == 1; }));
    // The answer takes effect in two steps. The values are stored and havePreferences() turns true
    // at once, but the rows keep their waiting look until a reload half a second later.
    EXPECT_FALSE(defaults().boolForKey(kQXArchiveMessagesKey)) << "the server's values are stored";
    expectWaiting("until the delayed reload");
    EXPECT_TRUE(screen().settings->havePreferences());

    // 0.49 s and then 0.01 s bracket the half second: still disabled just before it, enabled on
    // reaching it.
    screen().advance(0.49);
    EXPECT_FALSE(screen().switchState(kQXArchiveMessagesKey).enabled);
    screen().advance(0.01);
    // Read status is stored inverted: OFF on the server turns the friends-only switch on. The
    // other two carry over directly, so im_text_message ON gives on and aol_enabled OFF gives off.
    EXPECT_EQ(screen().switchState(kQXFriendsOnlyKey), (State{true, true, false}));
    EXPECT_EQ(screen().switchState(kQXMessagesFromUnknownKey), (State{true, true, true}));
    EXPECT_EQ(screen().switchState(kQXArchiveMessagesKey), (State{true, true, false}));

    // The clock now stands at 43.5 s, past the 40 s limit, so a timeout left running would have
    // fired by this point.
    screen().advance(40);
    EXPECT_EQ(screen().switchState(kQXArchiveMessagesKey), (State{true, true, false})) << "the wait ended once";
}

TEST_F(SettingsAccountSettingsTest, WithoutAnAnswerTheSwitchesBecomeUsableAt40Seconds)
{
    const struct {
        AccountSettingsService::Answer mode;
        const char* name;
    } cases[] = {
        {AccountSettingsService::Answer::Stalled, "no answer within 40 s"},
        {AccountSettingsService::Answer::ServerError, "500"},
        {AccountSettingsService::Answer::WithoutSettings, "an answer without settings"},
    };
    // All three modes must end the same way: no answer is taken in, and the timeout alone ends the
    // wait.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.setAnswerMode(c.mode);
        service.setSetting(QStringLiteral("aol_enabled"), QStringLiteral("OFF"));
        defaults().setBoolForKey(true, kQXFriendsOnlyKey); // stored on the device
        screen().open();
        // The service keeps its list of reads from one case to the next, so the new request is
        // recognised by the count growing by one.
        const qsizetype before = service.reads().size();
        requestPreferencesSync();
        ASSERT_TRUE(qxtest::runUntil([&] { return service.reads().size() == before + 1; }));
        // The condition is never true, so this runs for the full 100 ms.
        qxtest::runUntil([] { return false; }, 100ms); // what answer there is, arrives
        EXPECT_EQ(readsTakenIn, 0);

        screen().advance(39.9);
        expectWaiting("before 40 s");
        screen().advance(0.1);
        EXPECT_TRUE(screen().settings->havePreferences());
        screen().advance(0.5);
        // The service holds aol_enabled OFF, yet the archive switch shows on, which proves that
        // the device's value was used.
        EXPECT_EQ(screen().switchState(kQXFriendsOnlyKey), (State{true, true, true})) << "the value stored on the device";
        EXPECT_EQ(screen().switchState(kQXArchiveMessagesKey), (State{true, true, true}));

        if (c.mode == AccountSettingsService::Answer::Stalled) {
            // Besides checking the late answer, this leaves no held answer behind for the next
            // case.
            service.fixture().releaseStalled();
            EXPECT_TRUE(qxtest::runUntil([&] { return readsTakenIn == 1; })) << "the late answer is still taken in";
        }
        screen().root->dismissModalViewControllerAnimated(false);
        // Assigning the new harness directly would construct it before destroying the old one.
        ui.reset(); // its clock goes before the next one is installed
        ui = std::make_unique<SettingsScreenHarness>();
        // The count and the two stored values go back to their starting state. The late answer of
        // the stalled case has stored OFF for archiving, which the next case must not inherit.
        readsTakenIn = 0;
        defaults().removeObjectForKey(kQXFriendsOnlyKey);
        defaults().setBoolForKey(true, kQXArchiveMessagesKey);
    }
}

} // namespace
