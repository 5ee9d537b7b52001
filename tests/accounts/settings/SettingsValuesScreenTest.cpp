// The value list of a multiple-choice setting: where the check stands, what picking stores and
// how it follows a change made elsewhere.
#include "tests/accounts/settings/SettingsScreenTestSupport.h"

#include "tests/accounts/AccountsTestSupport.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/ui/ImageView.h"
#include "tests/support/TextContrast.h"

namespace {

using settings_test::SettingChanges;
using settings_test::SettingsScreenHarness;

// Thirty values "v0" … "v29" titled "Wartość 0" …, the default "v20": a list taller than the
// screen.
QByteArray longList()
{
    // Both arrays grow in step, so value and title pair up by position: index 22 holds v22 and
    // "Wartość 22". Row numbers in the tests therefore equal the numbers in the values.
    QByteArray values, titles;
    for (int i = 0; i < 30; ++i) {
        values += "<string>v" + QByteArray::number(i) + "</string>";
        titles += "<string>Wartość " + QByteArray::number(i) + "</string>";
    }
    return R"(<dict><key>Type</key><string>PSMultiValueSpecifier</string><key>Title</key><string>Długa lista</string>
              <key>Key</key><string>long</string><key>DefaultValue</key><string>v20</string>
              <key>FooterText</key><string>Wybierz jedną</string>
              <key>Values</key><array>)"
           + values + "</array><key>Titles</key><array>" + titles + "</array></dict>";
}

// Each test starts with the value list already on screen, reached by tapping the row of the one
// setting in a description written for it.
class SettingsValuesScreenTest : public accounts_test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        defaults = SettingsScreenHarness::freshDefaults();
        // `open` shows the description called Root, so the file takes that name and has to be on
        // disk first.
        folder.write(QStringLiteral("Root"), longList());
        ui->open(folder.path());
        ui->tapRow(QStringLiteral("long"));
        values = std::dynamic_pointer_cast<ToskSpecifierValuesViewController>(ui->navigation->topViewController());
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // use `values` unchecked.
        ASSERT_TRUE(values);
    }
    void TearDown() override
    {
        // Left to the member destructors, the screens would go only after the base class had torn
        // down; here they go while its set-up still stands.
        values.reset();
        ui.reset();
        fnd::UserDefaults::resetStandardUserDefaults();
        AccountsTest::TearDown();
    }

    // The rows that show the check image.
    QList<qsizetype> checkedRows()
    {
        // Sees visible cells only: a check on a row scrolled away is not reported, so bring the
        // row in with `row` first.
        QList<qsizetype> rows;
        ui::TestDriver::layout();
        for (ui::TableViewCell* cell : values->tableView()->visibleCells()) {
            auto* check = dynamic_cast<ui::ImageView*>(cell->accessoryView());
            // An accessory image view without an image counts as no check.
            if (check && check->image())
                rows << values->tableView()->indexPathForCell(cell).row();
        }
        return rows;
    }
    ui::TableViewCell* row(qsizetype index)
    {
        const ui::IndexPath path(index, 0);
        values->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(path, ui::TableViewScrollPosition::Middle, false);
        ui::TestDriver::layout();
        return values->tableView()->cellForRowAtIndexPath(path);
    }

    std::shared_ptr<fnd::UserDefaults> defaults;
    // Declared before `ui`, so the description files are removed only after the harness is gone.
    settings_test::DescriptionFolder folder;
    std::unique_ptr<SettingsScreenHarness> ui = std::make_unique<SettingsScreenHarness>();
    std::shared_ptr<ToskSpecifierValuesViewController> values;
};

TEST_F(SettingsValuesScreenTest, WithNothingStoredTheDefaultIsCheckedAndCentred)
{
    ui::TableView* table = values->tableView();
    EXPECT_EQ(values->title(), QStringLiteral("Długa lista"));
    EXPECT_EQ(values->checkedItem(), ui::IndexPath(20, 0));
    EXPECT_EQ(checkedRows(), QList<qsizetype>{20});
    const QRectF rowRect = table->rectForRowAtIndexPath(ui::IndexPath(20, 0));
    // The middle of the visible part in content coordinates: an offset of 600 in a table 400 high
    // gives 800. It has to be measured before `row(3)` below, which scrolls the list.
    const qreal visibleMiddle = table->contentOffset().y() + table->bounds().height() / 2;
    EXPECT_NEAR(rowRect.center().y(), visibleMiddle, 1) << "scrolled so that the checked row is in the middle";
    EXPECT_EQ(row(3)->textLabel()->text(), QStringLiteral("Wartość 3"));
    EXPECT_EQ(table->rectForFooterInSection(0).isEmpty(), false) << "the setting's footer";
}

TEST_F(SettingsValuesScreenTest, PickingTheCheckedRowStoresNothing)
{
    SettingChanges changes;
    int defaultsChanges = 0;
    // A second witness beside `changes`: it counts the change notifications of this defaults
    // object, so a write announced only there is caught too.
    fnd::ObserverRegistration observation(
        fnd::NotificationCenter::defaultCenter(),
        fnd::NotificationCenter::defaultCenter().addObserver(fnd::UserDefaultsDidChangeNotification, defaults.get(),
                                                             [&](const fnd::Notification&) { ++defaultsChanges; }));
    ui::TestDriver::tap(row(20));
    // The check stands on v20 through the description's DefaultValue, with no stored value behind
    // it.
    EXPECT_FALSE(defaults->persistentValues().contains(QStringLiteral("long")));
    EXPECT_TRUE(changes.keys.isEmpty());
    EXPECT_EQ(defaultsChanges, 0);
    EXPECT_EQ(checkedRows(), QList<qsizetype>{20});
}

TEST_F(SettingsValuesScreenTest, PickingAnotherRowMovesTheCheckAndStoresAtOnce)
{
    SettingChanges changes;
    ui::TestDriver::tap(row(22));
    EXPECT_EQ(values->checkedItem(), ui::IndexPath(22, 0));
    EXPECT_EQ(checkedRows(), QList<qsizetype>{22});
    // A second UserDefaults on the same file knows just what has been written out, not what the
    // first one holds in memory.
    EXPECT_EQ(fnd::UserDefaults(defaults->filePath()).objectForKey(QStringLiteral("long")).toString(), QStringLiteral("v22"))
        << "on disk while the list still shows";
    // Comparing the whole list also proves that there was a single post, and stopping here on
    // failure protects `first()`, which needs a non-empty list.
    ASSERT_EQ(changes.keys, QStringList{QStringLiteral("long")});
    EXPECT_EQ(changes.userInfos.first(), (QVariantMap{{QStringLiteral("long"), QStringLiteral("v22")}}));
    EXPECT_EQ(ui->navigation->topViewController(), values) << "the list stays open";

    ui::TestDriver::tap(ui->navigation->navigationBar()->leftItemView()); // "Powrót"
    EXPECT_EQ(ui->navigation->topViewController(), ui->settings);
    // The settings row shows the title paired with the stored value, not v22 itself.
    EXPECT_EQ(ui->cellForKey(QStringLiteral("long"))->detailTextLabel()->text(), QStringLiteral("Wartość 22"));
}

TEST_F(SettingsValuesScreenTest, AChangeMadeElsewhereMovesTheCheck)
{
    // Written straight into the defaults without touching the list, so the check can move only if
    // the list follows them.
    defaults->setObjectForKey(QStringLiteral("v5"), QStringLiteral("long"));
    // The list opened centred on row 20 and `checkedRows` looks at visible cells, so row 5 is
    // scrolled in first.
    row(5);
    EXPECT_EQ(checkedRows(), QList<qsizetype>{5});
    defaults->setObjectForKey(QStringLiteral("not listed"), QStringLiteral("long"));
    EXPECT_FALSE(values->checkedItem().isValid());
    EXPECT_TRUE(checkedRows().isEmpty()) << "a value not in the list checks no row";

    // Once gone, the list no longer follows.
    ui::TestDriver::tap(ui->navigation->navigationBar()->leftItemView());
    // `values` still holds the popped controller, so it can be asked. v7 is a listed value: a list
    // that went on following would now have row 7 checked instead of staying invalid.
    defaults->setObjectForKey(QStringLiteral("v7"), QStringLiteral("long"));
    EXPECT_FALSE(values->checkedItem().isValid());
}

// The theme's own list is on screen when the night theme comes: it turns dark at once, rows and
// all, with every text readable; so does the settings screen below it.
TEST_F(SettingsValuesScreenTest, TheNightThemeDarkensTheListOnScreenAndKeepsItReadable)
{
    const auto theme = ui->appDelegate->themeManager();
    // The default theme is restored in a destructor because a failing ASSERT_TRUE returns from the
    // test early.
    struct Day {
        std::shared_ptr<QXThemeManager> theme;
        ~Day() { theme->setActiveTheme(QXThemeManager::kDefaultTheme); }
    } day{theme};
    theme->setActiveTheme(QXThemeManager::kNightTheme);
    ui::TestDriver::layout();
    EXPECT_EQ(values->tableView()->backgroundColor(), theme->colorNamed(kQXThemeSettingsBackgroundColor));
    // Lightness runs from 0 to 255, so a grey of 40 passes and white, at 255, does not. An invalid
    // QColor has lightness 0 and would pass as well, hence the first condition.
    const auto dark = [](const QColor& colour) { return colour.isValid() && colour.lightness() < 80; };
    // Row 20 carries the check and row 0 does not, so both looks of a row are covered.
    for (const qsizetype index : {0, 20}) {
        ui::TableViewCell* cell = row(index);
        ASSERT_TRUE(cell) << index;
        EXPECT_TRUE(dark(qxtest::dominantColourOf(cell, values->view()))) << index;
    }
    EXPECT_EQ(qxtest::describe(qxtest::faintTexts(values->view())), QString());

    // The settings screen was covered when the theme changed; popping the list shows whether it
    // was recoloured too.
    values->pop();
    ui::TestDriver::layout();
    // `value(0)` gives null when no cell is visible, which the assertion below catches.
    ui::TableViewCell* settingsRow = ui->table()->visibleCells().value(0);
    ASSERT_TRUE(settingsRow);
    EXPECT_TRUE(dark(qxtest::dominantColourOf(settingsRow, ui->settings->view())));
    EXPECT_EQ(qxtest::describe(qxtest::faintTexts(ui->settings->view())), QString());
}

} // namespace
