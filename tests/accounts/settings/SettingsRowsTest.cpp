// The rows that open something: a mail row on the desktop's mail program, link rows through
// the application's allow-list, button rows, child panes (the settings' own or a registered
// screen), and the colours of the theme.
#include "tests/accounts/settings/SettingsScreenTestSupport.h"

#include "tests/accounts/AccountsTestSupport.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/settings/SettingsClassRegistry.h"
#include "platform/ui/settings/SettingsStore.h"

#include <QUrlQuery>

namespace {

using settings_test::SettingsScreenHarness;

// Opens a settings screen on the small descriptions written here, taps its rows by key and records
// what comes out. Addresses arrive at a URL opener that stands in for the desktop, button taps at
// a delegate and then at a registered action, and child panes on the navigation stack. SetUp()
// writes the files and installs the opener before the screen opens. The opener and the class
// registrations are shared by the whole process, so TearDown() removes them again.
const QByteArray kRows = R"(
  <dict><key>Type</key><string>PSGroupSpecifier</string><key>Title</key><string>Kontakt</string></dict>
  <dict><key>Type</key><string>ToskMailComposeSpecifier</string><key>Title</key><string>Napisz do nas</string>
        <key>Key</key><string>mail</string><key>DefaultValue</key><string>pomoc@qx.example</string>
        <key>ToskMailComposeToRecipents</key><array><string>pomoc@qx.example</string><string>a&amp;cc=obcy@x.example</string></array>
        <key>ToskMailComposeCcRecipents</key><array><string>kopia@qx.example</string></array>
        <key>ToskMailComposeSubject</key><string>Uwagi &amp; pytania?</string>
        <key>ToskMailComposeBody</key><string>&lt;p&gt;Dzień &lt;b&gt;dobry&lt;/b&gt;&lt;/p&gt;</string>
        <key>ToskMailComposeBodyIsHTML</key><true/></dict>
  <dict><key>Type</key><string>ToskOpenURLSpecifier</string><key>Title</key><string>Strona</string>
        <key>Key</key><string>page</string><key>File</key><string>https://qx.example/pomoc?a=1</string>
        <key>DefaultValue</key><string>qx.example</string></dict>
  <dict><key>Type</key><string>ToskOpenURLSpecifier</string><key>Title</key><string>Plik</string>
        <key>Key</key><string>file</string><key>File</key><string>file:///etc/passwd</string></dict>
  <dict><key>Type</key><string>ToskButtonSpecifier</string><key>Title</key><string>Wyczyść</string>
        <key>Key</key><string>clear</string><key>ButtonClass</key><string>QXTestButtons</string>
        <key>ButtonAction</key><string>clear</string></dict>
  <dict><key>Type</key><string>PSChildPaneSpecifier</string><key>Title</key><string>Więcej</string>
        <key>Key</key><string>more</string><key>File</key><string>More</string></dict>
  <dict><key>Type</key><string>PSChildPaneSpecifier</string><key>Title</key><string>Bez pliku</string>
        <key>Key</key><string>nofile</string></dict>
  <dict><key>Type</key><string>PSChildPaneSpecifier</string><key>Title</key><string>Własny</string>
        <key>Key</key><string>own</string><key>File</key><string>own.txt</string>
        <key>ViewControllerClass</key><string>QXTestPane</string></dict>)";

// The key "deeper" does not occur in the root description, so finding its row proves that the
// child screen read this file.
const QByteArray kMore = R"(
  <dict><key>Type</key><string>PSToggleSwitchSpecifier</string><key>Title</key><string>Głębiej</string>
        <key>Key</key><string>deeper</string><key>DefaultValue</key><false/></dict>)";

// Stands in for the application's delegate. The value of handles, returned from the tap callback,
// decides whether a button tap stops here or goes on to the registered class. It starts as false,
// so the tap goes on unless a test changes it.
class ButtonDelegate : public settings_test::RecordingSettingsDelegate {
public:
    bool settingsViewControllerButtonTappedForKey(ToskAppSettingsViewController*, const QString& key) override
    {
        tapped << key;
        return handles;
    }
    // An empty optional leaves the mail text to the description; a value replaces it.
    std::optional<QString> mailComposeBody() override { return body; }
    QStringList tapped;
    bool handles = false;
    std::optional<QString> body;
};

// A screen that is not a settings table but takes part through ToskSettingsPane, which hands it
// the delegate and the store. It keeps what it was given so that a test can compare it. The
// delegate is held weakly, so the pane does not keep it alive.
class TestPane : public ui::ViewController, public ToskSettingsPane {
public:
    void setDelegate(std::weak_ptr<ToskSettingsDelegate> delegate) override { delegate_ = std::move(delegate); }
    void setSettingsStore(std::shared_ptr<ui::SettingsStore> store) override { store_ = std::move(store); }
    QString initializer, file, key;
    std::weak_ptr<ToskSettingsDelegate> delegate_;
    std::shared_ptr<ui::SettingsStore> store_;
};

class SettingsRowsTest : public accounts_test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // The defaults, both files and the delegate must be in place before open(), which builds
        // the screen from them.
        SettingsScreenHarness::freshDefaults();
        folder.write(QStringLiteral("Root"), kRows);
        folder.write(QStringLiteral("More"), kMore);
        ui->delegate = delegate;
        // Records each address that reaches it and returns opens, so a test can play a desktop
        // with no suitable program by setting it to false. The lambda captures the fixture and
        // must not stay installed after the test.
        ui::Application::sharedApplication().setURLOpener([this](const QUrl& url) {
            opened << url;
            return opens;
        });
        ui->open(folder.path());
    }
    void TearDown() override
    {
        ui::Application::sharedApplication().setURLOpener({});
        // Both names are unregistered after each test, including those that never registered them
        // or have already removed them. The registered lambdas refer to local variables of a test,
        // so they must not be left for a later one to call.
        ui::SettingsClassRegistry::unregisterClass(QStringLiteral("QXTestButtons"));
        ui::SettingsClassRegistry::unregisterClass(QStringLiteral("QXTestPane"));
        // The screen goes first, so that nothing is still using the standard defaults when they
        // are reset.
        ui.reset();
        fnd::UserDefaults::resetStandardUserDefaults();
        AccountsTest::TearDown();
    }

    settings_test::DescriptionFolder folder;
    std::shared_ptr<ButtonDelegate> delegate = std::make_shared<ButtonDelegate>();
    std::unique_ptr<SettingsScreenHarness> ui = std::make_unique<SettingsScreenHarness>();
    QList<QUrl> opened;
    bool opens = true;
};

TEST_F(SettingsRowsTest, AMailRowOpensAMailtoAddressWithEveryPartEncoded)
{
    ui->tapRow(QStringLiteral("mail"));
    ASSERT_EQ(opened.size(), 1);
    const QUrl url = opened.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    // The second recipient contains "&cc=" on purpose. The comma separates recipients, and the
    // ampersand has to be encoded inside the address, or the text after it would be read as
    // another cc field.
    EXPECT_EQ(url.path(QUrl::FullyDecoded), QStringLiteral("pomoc@qx.example,a&cc=obcy@x.example"));
    const QUrlQuery query(url);
    // Asking for all the cc values, not just the first, would reveal a second one slipped in
    // through the recipient.
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("cc"), QUrl::FullyDecoded), QStringList{QStringLiteral("kopia@qx.example")})
        << "a recipient cannot add fields of its own";
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Uwagi & pytania?"));
    // The description marks the body as HTML, so the tags around "Dzień" and "dobry" are dropped
    // and their text remains.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("Dzień dobry"))
        << "an HTML body goes as its text";
    // After a successful hand-over the row is deselected and no alert appears.
    EXPECT_FALSE(ui->table()->indexPathForSelectedRow().isValid());
    EXPECT_FALSE(ui::TestDriver::visibleAlertView());

    delegate->body = QStringLiteral("Od delegata");
    // The opener still records the address but now reports failure, so the second tap gives both a
    // second URL and the alert. The delegate's body takes the place of the one in the description.
    opens = false; // no mail program
    ui->tapRow(QStringLiteral("mail"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QUrlQuery(opened.last()).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("Od delegata"));
    ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), fnd::localizedString(QStringLiteral("Mail not configured")));
    EXPECT_EQ(alert->message(), fnd::localizedString(QStringLiteral("This device is not configured for sending Email. "
                                                                    "Please configure the Mail settings in the Settings app.")));
    EXPECT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(fnd::localizedString(QStringLiteral("OK"))));
}

TEST_F(SettingsRowsTest, LinkRowsOpenOnlyAllowedSchemes)
{
    // A link row shows its DefaultValue as the detail text, while the address it opens comes from
    // File.
    EXPECT_EQ(ui->cellForKey(QStringLiteral("page"))->detailTextLabel()->text(), QStringLiteral("qx.example"));
    ui->tapRow(QStringLiteral("page"));
    ui->tapRow(QStringLiteral("file"));
    // Both rows were tapped, but one address arrived: the file address is stopped before the
    // opener. Comparing the whole list also catches an extra entry.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://qx.example/pomoc?a=1"))});
}

TEST_F(SettingsRowsTest, AButtonRowAsksTheDelegateThenItsClass)
{
    QStringList actions;
    // The action receives the screen that holds the row and the row's key, so one class can serve
    // several buttons.
    ui::SettingsClassRegistry::registerButtonAction(QStringLiteral("QXTestButtons"), QStringLiteral("clear"),
                                                    [&](ui::ViewController* sender, const QString& key) {
                                                        EXPECT_EQ(sender, ui->settings.get());
                                                        actions << key;
                                                    });
    // The delegate is asked first. When it returns true the class is not called, and the list of
    // actions stays empty.
    delegate->handles = true;
    ui->tapRow(QStringLiteral("clear"));
    EXPECT_EQ(delegate->tapped, QStringList{QStringLiteral("clear")});
    EXPECT_TRUE(actions.isEmpty()) << "the delegate handled it";

    // With false the same tap goes on to the registered action, which runs once.
    delegate->handles = false;
    ui->tapRow(QStringLiteral("clear"));
    EXPECT_EQ(actions, QStringList{QStringLiteral("clear")});

    // The class is looked up at the time of the tap, so removing it takes effect on a screen that
    // is already open.
    ui::SettingsClassRegistry::unregisterClass(QStringLiteral("QXTestButtons"));
    ui->tapRow(QStringLiteral("clear"));
    EXPECT_EQ(actions.size(), 1) << "an unknown class does nothing";
}

TEST_F(SettingsRowsTest, ChildPanesOpenTheSettingsOwnScreenOrARegisteredOne)
{
    // The stack holds just the root settings screen, so a size of 1 means that nothing was pushed.
    ui->tapRow(QStringLiteral("nofile"));
    EXPECT_EQ(ui->navigation->viewControllers().size(), 1u) << "a child pane without a file only deselects";

    ui->tapRow(QStringLiteral("more"));
    auto child = std::dynamic_pointer_cast<ToskAppSettingsViewController>(ui->navigation->topViewController());
    ASSERT_TRUE(child);
    // The child is a second controller of the same type with its own file and title. It shares the
    // parent's store, so a change made in the child lands in the same place.
    EXPECT_NE(child, ui->settings);
    EXPECT_EQ(child->file(), QStringLiteral("More"));
    EXPECT_EQ(child->title(), QStringLiteral("Więcej"));
    EXPECT_FALSE(child->navigationItem()->rightBarButtonItem()) << "no done button on a child";
    EXPECT_EQ(child->settingsStore(), ui->settings->settingsStore());
    EXPECT_TRUE(dynamic_cast<ui::SettingsToggleSwitchCell*>(ui->cellForKey(QStringLiteral("deeper"), child.get())))
        << "the child shows its own description";
    // Going back and tapping again must show the same object, not a new screen built from the same
    // file.
    ui->navigation->popViewControllerAnimated(false);
    ui->tapRow(QStringLiteral("more"));
    EXPECT_EQ(ui->navigation->topViewController(), child) << "reused";
    ui->navigation->popViewControllerAnimated(false);
    EXPECT_EQ(delegate->ended, 0);

    std::shared_ptr<TestPane> made;
    // The factory keeps a second reference in made, so the test can inspect the very object that
    // the screen pushes.
    ui::SettingsClassRegistry::registerViewControllerClass(
        QStringLiteral("QXTestPane"), [&](const QString& initializer, const QString& file, const QString& key) {
            made = std::make_shared<TestPane>();
            made->initializer = initializer;
            made->file = file;
            made->key = key;
            return made;
        });
    ui->settings->setFile(QStringLiteral("Root")); // the same file: the reader stays
    ui->tapRow(QStringLiteral("own"));
    // Made is set only if the factory ran. The file and key come straight from the row; no
    // "own.txt" was written to the folder, so the name is passed on without the file having to
    // exist.
    ASSERT_TRUE(made);
    EXPECT_EQ(ui->navigation->topViewController(), made);
    EXPECT_EQ(made->file, QStringLiteral("own.txt"));
    EXPECT_EQ(made->key, QStringLiteral("own"));
    // The pane gets the same delegate and store as the settings screen, so what it stores is seen
    // there too.
    EXPECT_EQ(made->delegate_.lock(), delegate);
    EXPECT_EQ(made->store_, ui->settings->settingsStore());
    EXPECT_EQ(delegate->ended, 0) << "a registered pane does not end the settings";
}

TEST_F(SettingsRowsTest, TheTableFollowsTheTheme)
{
    // The day colour is saved as a value before the switch. The last check needs it: if both
    // themes had the same colour, the comparison with the theme's colour would pass without any
    // change on screen.
    const QColor day = ui->table()->backgroundColor().qColor();
    ui->appDelegate->themeManager()->setActiveTheme(QXThemeManager::kNightTheme);
    EXPECT_EQ(ui->table()->backgroundColor().qColor(),
              ui->appDelegate->themeManager()->colorNamed(kQXThemeSettingsBackgroundColor).qColor());
    EXPECT_NE(ui->table()->backgroundColor().qColor(), day);
}

} // namespace
