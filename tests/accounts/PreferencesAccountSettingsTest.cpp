/*
 * Runs the preferences against a loopback settings service to pin down when settings are read,
 * when they are written and whose value wins. An observer passes each change notification to the
 * write call, and the preferences decide whether anything is sent. Nothing goes out until a read
 * has been taken in, a reset closes that gate again, and a read replaces local values with the
 * server's. Tests compare the requests the service recorded with readsTakenIn, the count of reads
 * that took effect.
 */
#include "tests/accounts/AccountSettingsTestSupport.h"

namespace accounts_test {
namespace {

using namespace std::chrono_literals;

// The three server-side settings against the loopback account-settings resource, for a profile
// that holds a token; the application writes the settings back on every change, as the shell's
// does.
class PreferencesAccountSettingsTest : public AccountSettingsTest {
protected:
    void SetUp() override
    {
        AccountSettingsTest::SetUp();
        // Observes the notification from whatever sender. The registration is kept with the
        // fixture's other observations, because the callback uses the fixture.
        observations.emplace_back(fnd::NotificationCenter::defaultCenter(),
                                  fnd::NotificationCenter::defaultCenter().addObserver(
                                      kQXNotificationPreferencesChanged, nullptr, [this](const fnd::Notification&) {
                                          // Runs for local-only settings and for changes brought
                                          // by a read too; the tests below expect no request in
                                          // either case.
                                          preferences->writeSettingsForUserToServerInContext(profile->qxId(), context);
                                      }));
    }

    bool readSettings()
    {
        // Counted before the request, so only a read that takes effect after this call ends the
        // wait. False means that none did in time.
        const int before = readsTakenIn;
        preferences->readSettingsForUserFromServerInContext(profile->qxId(), context);
        return qxtest::runUntil([&] { return readsTakenIn > before; });
    }
    // The condition is never met, so the event loop runs for the whole 200 ms. It gives an
    // unwanted request time to appear before a test asserts that there was none.
    static void settle() { qxtest::runUntil([] { return false; }, 200ms); }
};

TEST_F(PreferencesAccountSettingsTest, TheServersSettingsAreTakenInWithNullMeaningOn)
{
    // One setting is OFF, one is null and one is OFF but nested, so a single read covers the three
    // forms.
    service.setSetting(QStringLiteral("im_read_status"), QStringLiteral("OFF"));
    service.setSetting(QStringLiteral("im_text_message"), QString());
    service.setSetting(QStringLiteral("aol_enabled"), QStringLiteral("OFF"));
    service.setNestedInOthers(QStringLiteral("aol_enabled"));
    ASSERT_TRUE(readSettings());
    EXPECT_TRUE(preferences->statusForFriendsOnly());
    EXPECT_FALSE(preferences->areMessagesFromUnknownDisabled()) << "null counts as ON: messages allowed";
    EXPECT_FALSE(preferences->archiveMessages()) << "read inside \"others\" too";
    // Of the three settings only statusForFriendsOnly is on, which gives 1; with all three on the
    // hash is 7, as PreferencesTest shows.
    EXPECT_EQ(preferences->agreedRemoteSettingsHash(), 1u);
    ASSERT_EQ(service.reads().size(), 1);
    EXPECT_EQ(service.reads()[0].header("Authorization"), QByteArray("IMToken tok"));
    EXPECT_EQ(service.reads()[0].header("Accept"), QByteArray("application/json"));
    EXPECT_TRUE(service.writes().isEmpty()) << "taking in the server's values sends nothing back";
}

TEST_F(PreferencesAccountSettingsTest, ALocalChangeIsWrittenOnlyAfterARead)
{
    defaults().setBoolForKey(false, kQXArchiveMessagesKey);
    settle();
    EXPECT_TRUE(service.writes().isEmpty()) << "never before the first read";

    ASSERT_TRUE(readSettings());
    EXPECT_TRUE(preferences->archiveMessages()) << "the server's ON wins";
    // The same change as before the read; this time it is sent.
    defaults().setBoolForKey(false, kQXArchiveMessagesKey);
    ASSERT_TRUE(qxtest::runUntil([&] { return service.writes().size() == 1; }));
    // All three settings are sent, although only the archive one changed.
    EXPECT_EQ(service.writes()[0].body, QByteArray("im_read_status=ON&im_text_message=ON&aol_enabled=OFF"));
    EXPECT_EQ(service.writes()[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(service.writes()[0].header("Authorization"), QByteArray("IMToken tok"));
    EXPECT_EQ(service.setting(QStringLiteral("aol_enabled")), QStringLiteral("OFF"));

    defaults().setBoolForKey(false, kQXSoundEnabledKey);
    settle();
    EXPECT_EQ(service.writes().size(), 1) << "a local-only setting is not sent";

    // After a logout nothing is sent until the settings are read again.
    preferences->resetSettingsForUser();
    // The server still holds OFF from the write above, so the read below turns this local true
    // back to false.
    defaults().setBoolForKey(true, kQXArchiveMessagesKey);
    settle();
    EXPECT_EQ(service.writes().size(), 1);
    ASSERT_TRUE(readSettings());
    EXPECT_FALSE(preferences->archiveMessages()) << "the server's value again";
    defaults().setBoolForKey(true, kQXArchiveMessagesKey);
    ASSERT_TRUE(qxtest::runUntil([&] { return service.writes().size() == 2; }));
    EXPECT_EQ(service.setting(QStringLiteral("aol_enabled")), QStringLiteral("ON"));
}

// A change made just before "Wyloguj" is not lost with the session: its write still reaches the
// server, so the change is there at the next sign-in, while the write's answer, which comes after
// the sign-out, takes nothing in.
TEST_F(PreferencesAccountSettingsTest, AChangeMadeJustBeforeTheSignOutIsThereAtTheNextSignIn)
{
    ASSERT_TRUE(readSettings());
    ASSERT_TRUE(preferences->archiveMessages());
    // The service receives the write but holds back its answer, so that answer can be released
    // after the sign-out.
    service.setAnswerMode(peer::AccountSettingsService::Answer::Stalled);
    // The event loop does not run between the change and the logout, so the write has to survive
    // the end of the session.
    defaults().setBoolForKey(false, kQXArchiveMessagesKey);
    profile->logout();
    ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 1; }));
    ASSERT_EQ(service.writes().size(), 1);
    EXPECT_EQ(service.setting(QStringLiteral("aol_enabled")), QStringLiteral("OFF"));
    // Taken before the held answer is released, so a late answer that was taken in would show in
    // the count.
    const int readsBefore = readsTakenIn;
    service.fixture().releaseStalled();

    // The next sign-in reads the settings as the server keeps them.
    service.setAnswerMode(peer::AccountSettingsService::Answer::Settings);
    // A token again, as after a new sign-in; reads need one.
    profile->setAccessToken(QStringLiteral("tok"));
    ASSERT_TRUE(readSettings());
    EXPECT_FALSE(preferences->archiveMessages()) << "the change made before the sign-out";
    // The one more is the read just made; the released answer would have made it two.
    EXPECT_EQ(readsTakenIn, readsBefore + 1) << "the ended session's answer is not taken in";
    EXPECT_EQ(service.writes().size(), 1);
}

TEST_F(PreferencesAccountSettingsTest, AFailedReadChangesNothing)
{
    // A token the service does not accept. The test waits for the request to arrive and not
    // through readSettings, which would wait for a read that never takes effect.
    profile->setAccessToken(QStringLiteral("wrong"));
    preferences->readSettingsForUserFromServerInContext(profile->qxId(), context);
    ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().requests().size() == 1; }));
    settle();
    EXPECT_EQ(readsTakenIn, 0);
    // Still unknown, so no read counts as agreed and the gate for writes stays closed.
    EXPECT_EQ(preferences->agreedRemoteSettingsHash(), QXPreferences::kRemoteSettingsHashUnknown);
    EXPECT_FALSE(preferences->preferencesBeingRead());
}

TEST_F(PreferencesAccountSettingsTest, TheTokenGoesOnlyToAnHttpsAddress)
{
    // The profile still has its token here; only the plain http address keeps the read from taking
    // effect.
    auto configurator = std::make_shared<QXConfigurator>();
    configurator->loadFromData(
        R"({"result": {"status": 0, "configs": [{"apis": {"account-settings": {"url": "http://127.0.0.1:9"}}}]}})");
    configuration->setCurrentConfigurator(configurator);
    preferences->readSettingsForUserFromServerInContext(profile->qxId(), context);
    settle();
    EXPECT_EQ(readsTakenIn, 0);
    // The slash inside the user's number is escaped as %2F, so "1/2" stays one path segment, and
    // the slash that ends the base is not doubled.
    EXPECT_EQ(QXPreferences::accountSettingsURL(QStringLiteral("https://s.example/"), QStringLiteral("1/2")),
              QUrl(QStringLiteral("https://s.example/settings/user,1%2F2/slot,mobile-settings")));
}

} // namespace
} // namespace accounts_test
