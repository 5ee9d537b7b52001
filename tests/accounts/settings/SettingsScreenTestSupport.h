/*
 * Opens the settings screen over a window and root controller of its own and lets tests find, read
 * and tap its rows by setting key. While a harness lives it takes over shared state: the clock,
 * the application's delegate and the animation switch. A test takes fresh defaults, calls `open`,
 * then works through `cellForKey`, which looks up the row, scrolls to it and lays out before
 * returning the cell. Beside it stand recorders for what the screen reports and a temporary folder
 * for descriptions written by a test.
 */
#pragma once

// What the settings-screen tests share: the screen opened as the root screen opens it (in a
// navigation controller presented modally, credits footer off, done button on), on a manual
// clock with instant animations and a themed application delegate, over fresh user defaults
// with the preferences' registered defaults.
#include "tests/Framework/ViewsTestSupport.h"

#include "accounts/QXPreferences.h"
#include "accounts/settings/ToskAppSettingsViewController.h"
#include "accounts/settings/ToskSettingsDelegate.h"
#include "accounts/settings/ToskSpecifierValuesViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/settings/SettingsReader.h"
#include "platform/ui/settings/SettingsToggleSwitchCell.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace settings_test {

class RecordingSettingsDelegate : public ToskSettingsDelegate {
public:
    void settingsViewControllerDidEnd(ToskAppSettingsViewController* sender) override
    {
        ++ended;
        // An empty std::function throws when called, so `onEnd` is optional only through this
        // check. The count is already raised when it runs.
        if (onEnd)
            onEnd(sender);
    }
    int ended = 0;
    std::function<void(ToskAppSettingsViewController*)> onEnd;
};

// Every kAppSettingChanged posted while it lives: the key and the user info.
class SettingChanges {
public:
    // The block keeps `this`, so a recorder must stay where it was built for as long as it
    // observes.
    SettingChanges()
        : registration_(fnd::NotificationCenter::defaultCenter(),
                        fnd::NotificationCenter::defaultCenter().addObserver(
                            kAppSettingChanged, nullptr, [this](const fnd::Notification& n) {
                                // This form of any_cast throws std::bad_any_cast if the payload is
                                // not a QString. Key and user info are appended together, so entry
                                // n of both lists belongs to the same notification.
                                keys << std::any_cast<QString>(n.payload);
                                userInfos << n.userInfo;
                            }))
    {
    }
    QStringList keys;
    QList<QVariantMap> userInfos;

private:
    // Declared after the lists, so they exist before the observer can be called and are destroyed
    // after the registration.
    fnd::ObserverRegistration registration_;
};

class SettingsScreenHarness {
public:
    SettingsScreenHarness()
    {
        ui::View::setAnimationsEnabled(false);
        appDelegate = std::make_shared<viewstest::ThemedAppDelegate>();
        // Read before the themed delegate goes in; afterwards there would be no other delegate
        // left to put back.
        previousDelegate = ui::Application::sharedApplication().delegate();
        ui::Application::sharedApplication().setDelegate(appDelegate);
        window = std::make_unique<ui::Window>();
        window->setBackgroundColor(ui::Color::whiteColor());
        window->makeKeyAndVisible();
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
    }

    ~SettingsScreenHarness()
    {
        // Off again, so the dismissals below take effect at once even if a test has switched
        // animations on.
        ui::View::setAnimationsEnabled(false);
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        if (ui::Responder* responder = ui::Responder::currentFirstResponder())
            responder->resignFirstResponder();
        // The modal screen is taken down before the references to it are dropped, so the root
        // presents nothing when it and the window go.
        if (root->modalViewController())
            root->dismissModalViewControllerAnimated(false);
        navigation.reset();
        settings.reset();
        window.reset();
        root.reset();
        ui::Application::sharedApplication().setDelegate(previousDelegate);
        // Animations end up on, whatever the setting was before the harness.
        ui::View::setAnimationsEnabled(true);
    }

    // Defaults of their own under the data root, with the preferences' registered defaults.
    static std::shared_ptr<fnd::UserDefaults> freshDefaults()
    {
        // The reset comes first: registering into the old shared object would leave the registered
        // defaults behind with it. Call this before `open`, so that the screen is built over the
        // new object.
        fnd::UserDefaults::resetStandardUserDefaults();
        auto defaults = fnd::UserDefaults::standardUserDefaults();
        QXPreferences::registerDefaultsInUserDefaults(*defaults);
        return defaults;
    }

    // Opens "Root" (from `folder` when given) as the root screen does.
    std::shared_ptr<ToskAppSettingsViewController> open(const QString& folder = QString())
    {
        settings = std::make_shared<ToskAppSettingsViewController>(QStringLiteral("ToskAppSettingsView"));
        settings->setDelegate(delegate);
        if (!folder.isEmpty())
            settings->setSettingsFolder(folder);
        navigation = std::make_shared<ui::NavigationController>(settings);
        settings->setShowCreditsFooter(false);
        settings->setShowDoneButton(true);
        // Presented once the footer and the done button are set, so the first layout already has
        // them; the layout pass then lets the caller look up rows without waiting for a frame.
        root->presentModalViewControllerAnimated(navigation, false);
        ui::TestDriver::layout();
        return settings;
    }

    void advance(double seconds) { clock->advance(fnd::seconds(seconds)); }

    ui::TableView* table() const { return settings->tableView(); }

    // The visible cell of the setting with `key` (scrolled to the middle first).
    ui::TableViewCell* cellForKey(const QString& key, ToskAppSettingsViewController* screen = nullptr)
    {
        // Without `screen` the settings screen itself is searched, so `open` must have run.
        ToskAppSettingsViewController* shown = screen ? screen : settings.get();
        const ui::IndexPath path = shown->settingsReader()->indexPathForKey(key);
        // An unknown key fails the test but does not end it, so callers have to cope with null.
        EXPECT_TRUE(path.isValid()) << key.toStdString();
        if (!path.isValid())
            return nullptr;
        shown->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(path, ui::TableViewScrollPosition::Middle, false);
        ui::TestDriver::layout();
        return shown->tableView()->cellForRowAtIndexPath(path);
    }
    ui::SettingsToggleSwitchCell* switchCell(const QString& key)
    {
        // Null both for an unknown key and for a row whose cell is of another type.
        return dynamic_cast<ui::SettingsToggleSwitchCell*>(cellForKey(key));
    }
    // Whether the switch takes touches, its title is black and it is on.
    struct SwitchState {
        bool enabled;
        bool blackTitle;
        bool on;
        bool operator==(const SwitchState&) const = default;
    };
    SwitchState switchState(const QString& key)
    {
        ui::SettingsToggleSwitchCell* cell = switchCell(key);
        if (!cell)
            return {false, false, false};
        // Any third colour fails the test, so `blackTitle == false` stands for a grey title. An
        // enabled switch with a black title that is off reads {true, true, false}.
        const bool black = cell->label()->textColor().qColor() == ui::Color::blackColor().qColor();
        const bool grey = cell->label()->textColor().qColor() == ui::Color::grayColor().qColor();
        EXPECT_TRUE(black || grey) << key.toStdString();
        return {cell->toggle()->isEnabled(), black, cell->toggle()->isOn()};
    }
    void tapRow(const QString& key)
    {
        if (ui::TableViewCell* cell = cellForKey(key))
            ui::TestDriver::tap(cell);
        // Lays out a screen pushed by the tap, so the next line of a test can inspect it.
        ui::TestDriver::layout();
    }
    void tapDone()
    {
        // Relies on the done button that `open` switches on.
        ui::TestDriver::tap(navigation->navigationBar()->rightItemView());
    }

    static inline const QStringList kServerBackedKeys = {kQXFriendsOnlyKey, kQXMessagesFromUnknownKey,
                                                         kQXArchiveMessagesKey};
    static inline const QStringList kLocalSwitchKeys = {kQXSoundEnabledKey, kQXVibrationEnabledKey,
                                                        kQXNotificationEveryMessageKey, kQXTypingNotificationKey,
                                                        kQXAvatarsVisibleKey};

    // The first member, so it is created before the others and destroyed after them: the whole
    // harness lives on the manual clock.
    fnd::ScopedManualClock clock;
    std::shared_ptr<viewstest::ThemedAppDelegate> appDelegate;
    std::weak_ptr<ui::ApplicationDelegate> previousDelegate;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    // Made with the harness rather than in `open`, so a test can set `onEnd` before the screen
    // exists.
    std::shared_ptr<RecordingSettingsDelegate> delegate = std::make_shared<RecordingSettingsDelegate>();
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ToskAppSettingsViewController> settings;
};

// Makes a failed comparison print the flags by name; googletest finds it because it shares the
// namespace of `SwitchState`.
inline std::ostream& operator<<(std::ostream& out, const SettingsScreenHarness::SwitchState& s)
{
    return out << "{enabled=" << s.enabled << " black=" << s.blackTitle << " on=" << s.on << "}";
}

// A description of its own in a temporary folder (files written as given).
class DescriptionFolder {
public:
    void write(const QString& name, const QByteArray& plistBody)
    {
        // The body goes in verbatim, so it must be complete specifier dicts in UTF-8. Opening for
        // writing truncates: a second write under the same name replaces the file. The QFile
        // closes on return, before a screen reads it.
        QFile file(dir.filePath(name + QStringLiteral(".plist")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>PreferenceSpecifiers</key><array>"
                   + plistBody + "</array></dict></plist>\n");
    }
    QString path() const { return dir.path(); }

private:
    // Removes the folder and its files when destroyed, so it must outlive the screen that reads
    // from it.
    QTemporaryDir dir;
};

} // namespace settings_test
