// The settings screen on its own: the wait's timer across a visit to the value list, the push
// guard, what switches, sliders and text fields store, and how the screen ends.
#include "tests/accounts/settings/SettingsScreenTestSupport.h"

#include "tests/accounts/AccountsTestSupport.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/settings/SettingsSliderCell.h"
#include "platform/ui/settings/SettingsTextFieldCell.h"

namespace {

using settings_test::SettingChanges;
using settings_test::SettingsScreenHarness;

// Exercises the settings screen with no server behind it. Time passes when a test calls advance(),
// and a test that needs the server's answer posts the notification itself. SetUp() installs fresh
// defaults before a test opens the screen, and the tests then compare what the controls show with
// what those defaults hold. TearDown() destroys the screen before the defaults are reset, so the
// screen never outlives the store it writes to.
class SettingsScreenTest : public accounts_test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        defaults = SettingsScreenHarness::freshDefaults();
    }
    void TearDown() override
    {
        ui.reset();
        fnd::UserDefaults::resetStandardUserDefaults();
        AccountsTest::TearDown();
    }
    SettingsScreenHarness& screen() { return *ui; }
    // The value list reached from the row of `key`, brought back with "Powrót".
    void visitValueList(const QString& key)
    {
        screen().tapRow(key);
        // A failed ASSERT leaves this helper but not the test that called it, so the caller
        // carries on with its own checks.
        ASSERT_EQ(screen().navigation->topViewController(), screen().settings->valuesViewController());
        ui::TestDriver::tap(screen().navigation->navigationBar()->leftItemView()); // "Powrót"
        ASSERT_EQ(screen().navigation->topViewController(), screen().settings);
    }

    std::shared_ptr<fnd::UserDefaults> defaults;
    std::unique_ptr<SettingsScreenHarness> ui = std::make_unique<SettingsScreenHarness>();
};

TEST_F(SettingsScreenTest, AVisitToTheValueListDuringTheWaitKeepsTheFirstTimer)
{
    screen().open();
    screen().advance(10);
    visitValueList(kQXEmoticonsTypeKey);
    // The clock now stands at 39.9 s since the first appearance. A timer restarted on the return
    // from the list would run until 50 s, so the check after the next 0.1 s tells the two apart.
    screen().advance(29.9);
    EXPECT_FALSE(screen().settings->havePreferences());
    EXPECT_FALSE(screen().switchState(kQXArchiveMessagesKey).enabled);
    screen().advance(0.1);
    EXPECT_TRUE(screen().settings->havePreferences()) << "the wait ends 40 s after the first appearance";
    // The end of the wait and the redraw are separate steps: havePreferences() turns true at 40 s,
    // the switches become usable at 40.5 s.
    EXPECT_FALSE(screen().switchState(kQXArchiveMessagesKey).enabled) << "redrawn only after the delayed reload";
    screen().advance(0.5);
    EXPECT_TRUE(screen().switchState(kQXArchiveMessagesKey).enabled);
}

TEST_F(SettingsScreenTest, AnAnswerWhileTheValueListCoversTheScreenIsNotSeen)
{
    screen().open();
    screen().tapRow(kQXDescriptionsKey);
    // While the list covers the screen, the notification has no effect and is not kept for later.
    // The screen takes in an answer only from one posted after it has come back.
    fnd::NotificationCenter::defaultCenter().post(kQXNotificationPreferencesReadFromServer);
    EXPECT_FALSE(screen().settings->havePreferences());
    ui::TestDriver::tap(screen().navigation->navigationBar()->leftItemView());
    fnd::NotificationCenter::defaultCenter().post(kQXNotificationPreferencesReadFromServer);
    EXPECT_TRUE(screen().settings->havePreferences()) << "listening again once back";
}

TEST_F(SettingsScreenTest, ReturningAfterTheWaitNeitherRestartsItNorAddsBarItems)
{
    screen().open();
    // The item is held so that it can be compared by identity later: a rebuilt button would be a
    // different object even if it looked the same.
    const std::shared_ptr<ui::BarButtonItem> done = screen().settings->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done);
    // This covers the 40 s wait and the half second before the reload, so the switches are already
    // enabled when the list is visited.
    screen().advance(40.5);
    ASSERT_TRUE(screen().settings->havePreferences());

    visitValueList(kQXStatusAfterLaunchKey);
    EXPECT_EQ(screen().settings->navigationItem()->rightBarButtonItem(), done) << "the bar items of the first appearance";
    EXPECT_TRUE(screen().switchState(kQXFriendsOnlyKey).enabled);
    // The count is taken before the clock moves, because advancing would run a waiting timer and
    // hide it. The 80 s that follow are long enough for two more waits.
    const std::size_t pending = screen().clock->pendingCount();
    screen().advance(80);
    EXPECT_TRUE(screen().switchState(kQXFriendsOnlyKey).enabled);
    EXPECT_EQ(pending, 0u) << "no timer of a new wait";
}

TEST_F(SettingsScreenTest, ADoubleTapOnAMultiValueRowPushesOnce)
{
    screen().open();
    ui::TableViewCell* row = screen().cellForKey(kQXAwayStatusDelayKey);
    // With animations on, the push takes time, so the second tap arrives while the first push is
    // still under way. With them off, the push would be over before the second tap.
    ui::View::setAnimationsEnabled(true);
    ui::TestDriver::tap(row);
    ui::TestDriver::tap(row);
    EXPECT_TRUE(screen().settings->isPushing());
    // One second lets the push finish. The stack then holds the settings screen and one value
    // list; a second push would have made three.
    screen().advance(1);
    ui::View::setAnimationsEnabled(false);
    ASSERT_EQ(screen().navigation->viewControllers().size(), 2u);
    EXPECT_EQ(screen().navigation->topViewController(), screen().settings->valuesViewController());

    ui::TestDriver::tap(screen().navigation->navigationBar()->leftItemView());
    // If the guard stayed set after the return, the next tap on a row would be ignored.
    EXPECT_FALSE(screen().settings->isPushing()) << "the guard lifts once the screen shows again";
    screen().tapRow(kQXAwayStatusDelayKey);
    EXPECT_EQ(screen().navigation->viewControllers().size(), 2u);
    EXPECT_EQ(screen().navigation->topViewController(), screen().settings->valuesViewController())
        << "the one value list is reused";
}

TEST_F(SettingsScreenTest, SwitchesSlidersAndTextFieldsStoreAsTheyChange)
{
    settings_test::DescriptionFolder folder;
    // The two switches differ on purpose: "antenna" names its own values for on and off, while
    // "lamp" has none and stores booleans. The slider runs from 0 to 10 and starts at 2.
    folder.write(QStringLiteral("Root"), R"(
      <dict><key>Type</key><string>PSGroupSpecifier</string><key>Title</key><string>Próba</string></dict>
      <dict><key>Type</key><string>PSToggleSwitchSpecifier</string><key>Title</key><string>Antena</string>
            <key>Key</key><string>antenna</string><key>DefaultValue</key><string>off-air</string>
            <key>TrueValue</key><string>on-air</string><key>FalseValue</key><string>off-air</string></dict>
      <dict><key>Type</key><string>PSToggleSwitchSpecifier</string><key>Title</key><string>Lampka</string>
            <key>Key</key><string>lamp</string><key>DefaultValue</key><false/></dict>
      <dict><key>Type</key><string>PSSliderSpecifier</string><key>Key</key><string>volume</string>
            <key>DefaultValue</key><real>2</real><key>MinimumValue</key><integer>0</integer>
            <key>MaximumValue</key><integer>10</integer></dict>
      <dict><key>Type</key><string>PSTextFieldSpecifier</string><key>Title</key><string>Podpis</string>
            <key>Key</key><string>signature</string><key>DefaultValue</key><string>x</string></dict>)");
    screen().open(folder.path());
    // Created after the screen opens, so it records the changes made by the taps and edits below.
    SettingChanges changes;

    const struct {
        const char* key;
        QVariant on;
        QVariant off;
    } switches[] = {
        {"antenna", QStringLiteral("on-air"), QStringLiteral("off-air")},
        {"lamp", true, false},
    };
    for (const auto& s : switches) {
        const QString key = QString::fromLatin1(s.key);
        ui::SettingsToggleSwitchCell* cell = screen().switchCell(key);
        ASSERT_TRUE(cell);
        EXPECT_FALSE(cell->toggle()->isOn()) << s.key << ": the default is off";
        ui::TestDriver::tap(cell->toggle());
        EXPECT_EQ(defaults->objectForKey(key), s.on) << s.key;
        // Comparing values is not enough, because QVariant treats different numeric types as
        // equal: an integer 1 would pass for true.
        EXPECT_EQ(defaults->objectForKey(key).typeId(), s.on.typeId()) << s.key << ": stored as given, not as a boolean";
        // The cell is looked up again, so the second tap does not depend on the row keeping the
        // same cell after the change.
        ui::TestDriver::tap(screen().switchCell(key)->toggle());
        EXPECT_EQ(defaults->objectForKey(key), s.off) << s.key;
        ASSERT_FALSE(changes.userInfos.isEmpty());
        EXPECT_EQ(changes.keys.last(), key);
        // The notification carries the changed key with its new value and nothing else.
        EXPECT_EQ(changes.userInfos.last(), (QVariantMap{{key, s.off}}));
    }

    auto* sliderCell = dynamic_cast<ui::SettingsSliderCell*>(screen().cellForKey(QStringLiteral("volume")));
    ASSERT_TRUE(sliderCell);
    ui::Slider* slider = sliderCell->slider();
    EXPECT_FLOAT_EQ(slider->value(), 2);
    const QRectF track = slider->bounds();
    // The touch point is worked out from the slider's own geometry for the value 2, so the drag
    // starts on the thumb whatever its size.
    const QPointF thumb = slider->thumbRectForBoundsTrackRectValue(track, slider->trackRectForBounds(track), 2).center();
    ui::TestDriver::touchDown(slider, thumb);
    ui::TestDriver::touchMove(slider, QPointF(track.center().x(), thumb.y()));
    // The value reached at the middle of the track is compared with the stored one, not with a
    // fixed number such as 5. What matters is that the store follows before the finger lifts.
    const float middle = slider->value();
    EXPECT_GT(middle, 2);
    EXPECT_FLOAT_EQ(defaults->objectForKey(QStringLiteral("volume")).toFloat(), middle) << "stored while dragging";
    // Dragging 40 beyond the right end must stop at the maximum, so 10 is stored and nothing
    // larger.
    ui::TestDriver::touchMove(slider, QPointF(track.right() + 40, thumb.y()));
    ui::TestDriver::touchUp(slider, QPointF(track.right() + 40, thumb.y()));
    EXPECT_FLOAT_EQ(defaults->objectForKey(QStringLiteral("volume")).toFloat(), 10);

    auto* textCell = dynamic_cast<ui::SettingsTextFieldCell*>(screen().cellForKey(QStringLiteral("signature")));
    ASSERT_TRUE(textCell);
    EXPECT_EQ(textCell->textField()->text(), QStringLiteral("x"));
    // Counting from here separates the text edits from the switch and slider changes. Two typed
    // characters turn "x" into "xyz" and give two notifications, one for each.
    const qsizetype before = changes.keys.size();
    ASSERT_TRUE(ui::TestDriver::typeText(textCell->textField(), QStringLiteral("yz")));
    EXPECT_EQ(defaults->objectForKey(QStringLiteral("signature")).toString(), QStringLiteral("xyz"));
    EXPECT_EQ(changes.keys.size() - before, 2) << "each edit";
    // A newline stands for the return key.
    ASSERT_TRUE(ui::TestDriver::typeText(textCell->textField(), QStringLiteral("\n")));
    EXPECT_FALSE(textCell->textField()->isFirstResponder()) << "the return key ends editing";
}

TEST_F(SettingsScreenTest, DoneWritesTheStoreBeforeTheDelegateHearsTheEnd)
{
    screen().open();
    // Another writer of the same file: only a synchronisation lets the screen's store see it.
    fnd::UserDefaults(defaults->filePath()).setObjectForKey(QStringLiteral("elsewhere"), QStringLiteral("other"));
    QVariant seenAtEnd;
    // The value is read inside the callback because the order is the point: reading it after
    // tapDone() would not show whether the store was synchronised before the delegate was told.
    screen().delegate->onEnd = [&](ToskAppSettingsViewController* sender) {
        seenAtEnd = defaults->objectForKey(QStringLiteral("other"));
        EXPECT_TRUE(screen().navigation->delegate().expired()) << "the navigation delegate is cleared first";
        // Dismissing the screen is left to the delegate, so the check below that nothing modal
        // remains depends on this call.
        screen().root->dismissModalViewControllerAnimated(false);
        EXPECT_EQ(sender, screen().settings.get());
    };
    screen().tapDone();
    EXPECT_EQ(screen().delegate->ended, 1);
    EXPECT_EQ(seenAtEnd.toString(), QStringLiteral("elsewhere"));
    EXPECT_FALSE(screen().root->modalViewController());
}

TEST_F(SettingsScreenTest, PushingAnotherKindOfScreenEndsIt)
{
    screen().open();
    // A plain view controller is not one of the settings' own screens, so pushing it tells the
    // delegate that the settings have ended, without the done button.
    screen().navigation->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    EXPECT_EQ(screen().delegate->ended, 1);

    // A screen of the settings' own kinds does not.
    screen().navigation->popViewControllerAnimated(false);
    // The count starts again from zero, so the second half measures just the push of the value
    // list.
    screen().delegate->ended = 0;
    screen().tapRow(kQXEdiscCacheSizeKey);
    EXPECT_EQ(screen().delegate->ended, 0);
}

} // namespace
