// Choice panels: what the option and date panels report for done, cancel and turning the
// wheel, the prompt row, and where a panel covers its host.
#include "ViewsTestSupport.h"

#include "Framework/QXFramework/QXPickers/QXDatePickerView.h"
#include "Framework/QXFramework/QXPickers/QXDatePickerViewDelegate.h"
#include "Framework/QXFramework/QXPickers/QXOptionPickerView.h"
#include "Framework/QXFramework/QXPickers/QXOptionPickerViewDelegate.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/EventLoop.h"

#include <QPointer>

#include <string>
#include <vector>

namespace {

using ui::TestDriver;

// Serves as delegate for both kinds of panel and writes each report as a line of text, such as
// "will Bartek=20". Comparing the whole log checks the values, the order and the absence of
// further reports in one step.
class PanelOwner : public QXOptionPickerViewDelegate, public QXDatePickerViewDelegate {
public:
    void pickerViewCancel(QXPickerView*) override { log.push_back("cancel"); }
    void optionPickerViewDidSelectValueKey(QXOptionPickerView*, const QVariant& value, const QString& key) override
    {
        log.push_back("select " + key.toStdString() + "=" + value.toString().toStdString());
    }
    void optionPickerViewWillDismissWithValueAndKey(QXOptionPickerView*, const QVariant& value, const QString& key) override
    {
        log.push_back("will " + key.toStdString() + "=" + value.toString().toStdString());
    }
    void optionPickerViewDidDismissWithValueAndKey(QXOptionPickerView* panel, const QVariant& value,
                                                   const QString& key) override
    {
        log.push_back("did " + key.toStdString() + "=" + value.toString().toStdString());
        // Calls back into the panel during its last report, so the flag becomes true only if the
        // panel can still answer. It stays false when that report never comes.
        stillAlive = panel->optionKeys().contains(key);
    }
    void datePickerViewWillDismissWithDate(QXDatePickerView*, const QDateTime& date) override
    {
        log.push_back("will " + date.date().toString(Qt::ISODate).toStdString());
    }
    void datePickerViewDidDismissWithDate(QXDatePickerView*, const QDateTime& date) override
    {
        log.push_back("did " + date.date().toString(Qt::ISODate).toStdString());
    }
    std::vector<std::string> log;
    bool stillAlive = false;
};

// Gives each test a new owner with an empty log, after the base fixture has set up the window and
// the clock. Unless a test turns animations on, a panel finishes its slide within the call that
// starts it, so reports can be checked straight after a press.
class PickerTest : public viewstest::ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        owner = std::make_shared<PanelOwner>();
    }
    // Keys and values are paired by position: Anna is 10, Bartek 20 and Celina 30. Without a
    // prompt the wheel starts on Anna. The plain pointer needs no delete when the panel is closed
    // through its buttons, since it is then destroyed from the event loop.
    QXOptionPickerView* makePanel(const QString& prompt = QString())
    {
        return QXOptionPickerView::initWithDelegateKeysValuesAndPrompt(
            owner, {QStringLiteral("Anna"), QStringLiteral("Bartek"), QStringLiteral("Celina")}, {10, 20, 30}, prompt);
    }
    // A tap needs a view, so the item is looked up by identity and its index leads to the view on
    // the toolbar. An item that isn't on the bar is passed over silently, and only the test's
    // later expectations would show it.
    static void pressItem(QXPickerView* panel, const std::shared_ptr<ui::BarButtonItem>& item)
    {
        ui::Toolbar* bar = panel->toolbar();
        const auto items = bar->items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == item)
                TestDriver::tap(bar->viewForItemAtIndex(qsizetype(i)));
    }
    // Turns the wheel by whole rows with a finger (up brings later rows).
    static void turn(ui::PickerView* picker, int rows)
    {
        // The finger's path is the row count times the row height. With rows = 2 it moves up two
        // rows, from Anna to Celina; with rows = -1 it moves down one, from Celina to Bartek.
        const QPointF centre = picker->bounds().center();
        TestDriver::swipe(picker, centre, centre - QPointF(0, rows * ui::PickerView::kRowHeight), 4);
    }
    std::shared_ptr<PanelOwner> owner;
};

TEST_F(PickerTest, TurningAndDoneReportTheChoiceBeforeAndAfterTheSlideOut)
{
    // The panel destroys itself later, and a QPointer turns null when that happens, so the end of
    // the test can check for it without touching a dead object.
    QPointer<QXOptionPickerView> panel = makePanel();
    ASSERT_TRUE(panel);
    panel->showInView(window());
    EXPECT_EQ(panel->frame(), ui::Screen::mainScreen().applicationFrame());
    EXPECT_EQ(panel->containerView()->frame().bottom(), panel->bounds().bottom());
    // Two rows in one swipe give a single report for the row where the wheel rests. Bartek is
    // passed on the way to Celina but isn't logged.
    turn(panel->optionPicker(), 2);
    EXPECT_EQ(panel->selectedOptionKey(), QStringLiteral("Celina"));
    turn(panel->optionPicker(), -1);
    pressItem(panel, panel->doneItem());
    EXPECT_EQ(owner->log, (std::vector<std::string>{"select Celina=30", "select Bartek=20", "will Bartek=20",
                                                    "did Bartek=20"}));
    EXPECT_TRUE(owner->stillAlive) << "the panel lives until its last report returns";
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_FALSE(ui::Application::sharedApplication().isIgnoringInteractionEvents());
    // Destruction is left to the event loop. Until events are drained the panel is only detached,
    // which is why its superview could still be asked for above.
    qxtest::drainEvents();
    EXPECT_TRUE(panel.isNull());
}

TEST_F(PickerTest, CancelByButtonOrDarkenedAreaNeverReportsADismissal)
{
    for (bool byArea : {false, true}) {
        owner->log.clear();
        QXOptionPickerView* panel = makePanel();
        panel->showInView(window());
        // The point lies near the top of the panel, above the container at its bottom edge, so the
        // tap lands on the darkened area.
        if (byArea)
            TestDriver::tap(panel, QPointF(160, 40));
        else
            pressItem(panel, panel->cancelItem());
        EXPECT_EQ(owner->log, std::vector<std::string>{"cancel"}) << byArea;
        // The flag outlasts the second showing: done then reports "will Anna=10" but no "did"
        // line. Events aren't drained between the two showings, because a closed panel may be
        // destroyed once they are.
        EXPECT_TRUE(panel->cancelled());
        // Shown again and closed with done: still no dismissal.
        panel->showInView(window());
        pressItem(panel, panel->doneItem());
        EXPECT_EQ(owner->log, (std::vector<std::string>{"cancel", "will Anna=10"})) << byArea;
        qxtest::drainEvents();
    }
}

TEST_F(PickerTest, PromptRowKeepsDoneDisabled)
{
    QXOptionPickerView* panel = makePanel(QStringLiteral("Wybierz profil"));
    panel->showInView(window());
    // The prompt becomes row 0 with the value -1, which pushes Anna to row 1. Done is enabled only
    // while the wheel has been turned to a real option.
    EXPECT_EQ(panel->optionKeys().front(), QStringLiteral("Wybierz profil"));
    EXPECT_EQ(panel->optionValueForKey(QStringLiteral("Wybierz profil")), QVariant(-1));
    EXPECT_FALSE(panel->doneItem()->isEnabled());
    turn(panel->optionPicker(), 1);
    EXPECT_TRUE(panel->doneItem()->isEnabled());
    turn(panel->optionPicker(), -1);
    EXPECT_FALSE(panel->doneItem()->isEnabled());
    // Row 2 is Bartek here, as the prompt takes row 0. The button follows the wheel's reports and
    // not the row itself, so a selection made in code leaves it disabled.
    panel->optionPicker()->selectRowInComponentAnimated(2, 0, false); // in code: no change
    EXPECT_FALSE(panel->doneItem()->isEnabled());
    pressItem(panel, panel->cancelItem());
    qxtest::drainEvents();
}

TEST_F(PickerTest, OptionsMustBeGivenInPairs)
{
    // Each factory gives null instead of a half-built panel: for no options at all, for one key
    // against two values, and for a missing date picker. Callers have to check the result.
    EXPECT_EQ(QXOptionPickerView::initWithDelegateKeysValues(owner, {}, {}), nullptr);
    EXPECT_EQ(QXOptionPickerView::initWithDelegateKeysValues(owner, {QStringLiteral("a")}, {1, 2}), nullptr);
    EXPECT_EQ(QXDatePickerView::initWithDelegateAndDatePicker(owner, nullptr), nullptr);
}

TEST_F(PickerTest, OptionsCanBeSelectedLookedUpAndRemoved)
{
    // No button closes this panel, so it doesn't destroy itself and the test has to own it. It is
    // taken out of the window at the end, before the pointer deletes it.
    std::unique_ptr<QXOptionPickerView> panel(makePanel());
    panel->showInViewWithSelectedOptionKey(window(), QStringLiteral("Celina"));
    EXPECT_EQ(panel->selectedOptionKey(), QStringLiteral("Celina"));
    // An unknown key leaves the selection where it was, on Celina, and doesn't fall back to the
    // first row.
    panel->showInViewWithSelectedOptionKey(window(), QStringLiteral("Nobody"));
    EXPECT_EQ(panel->selectedOptionKey(), QStringLiteral("Celina"));
    EXPECT_EQ(panel->optionValueForKey(QStringLiteral("Anna")), QVariant(10));
    EXPECT_FALSE(panel->optionValueForKey(QStringLiteral("Nobody")).isValid());
    // Once the last option is gone there is no row to read, and the selected key must come back as
    // a null string.
    panel->removeOptionForKey(QStringLiteral("Anna"));
    panel->removeOptionForKey(QStringLiteral("Bartek"));
    panel->removeOptionForKey(QStringLiteral("Celina"));
    EXPECT_TRUE(panel->selectedOptionKey().isNull());
    panel->removeFromSuperview();
}

TEST_F(PickerTest, PanelInAViewCoversItsBounds)
{
    // The host starts at y = 100 to tell the two coordinate systems apart. The panel's frame is
    // relative to the host, so it begins at 0 and its container ends at 300, not 400.
    auto* host = new ui::View(QRectF(0, 100, 320, 300));
    window()->addSubview(host);
    QXOptionPickerView* panel = makePanel();
    panel->showInView(host);
    EXPECT_EQ(panel->frame(), QRectF(0, 0, 320, 300));
    EXPECT_EQ(panel->containerView()->frame().bottom(), 300);
    EXPECT_EQ(panel->backgroundView()->frame(), QRectF(0, 0, 320, 300));
    pressItem(panel, panel->cancelItem());
    qxtest::drainEvents();
}

TEST_F(PickerTest, SlideOutIgnoresTouchesUntilItEnds)
{
    QXOptionPickerView* panel = makePanel();
    // With animations on, the slides take time on the fixture's clock. Advancing it by 0.3 s
    // completes the slide in; after done, only the "will" report is out and touches are ignored
    // until another 0.3 s brings "did".
    ui::View::setAnimationsEnabled(true);
    panel->showInView(window());
    clock_->advance(fnd::seconds(0.3));
    pressItem(panel, panel->doneItem());
    EXPECT_TRUE(ui::Application::sharedApplication().isIgnoringInteractionEvents());
    EXPECT_EQ(owner->log, std::vector<std::string>{"will Anna=10"});
    clock_->advance(fnd::seconds(0.3));
    EXPECT_FALSE(ui::Application::sharedApplication().isIgnoringInteractionEvents());
    EXPECT_EQ(owner->log, (std::vector<std::string>{"will Anna=10", "did Anna=10"}));
    // The switch is static and would carry over to later tests, which count on slides that end at
    // once.
    ui::View::setAnimationsEnabled(false);
    qxtest::drainEvents();
}

TEST_F(PickerTest, DatePanelReportsThePickersDate)
{
    auto* datePicker = new ui::DatePicker();
    datePicker->setDatePickerMode(ui::DatePickerMode::Date);
    datePicker->setDate(QDateTime(QDate(2026, 3, 31), QTime(12, 0)));
    QXDatePickerView* panel = QXDatePickerView::initWithDelegateAndDatePicker(owner, datePicker);
    ASSERT_NE(panel, nullptr);
    panel->showInView(window());
    // One month back on the month wheel: 31 February does not exist, the last day is taken.
    const QRectF months = datePicker->pickerView()->rectForComponent(1);
    // The swipe starts in the month column, at the height of the selected row. Moving the finger
    // down by one row brings the earlier month, so 31 March 2026 becomes 28 February.
    const QPointF centre(months.center().x(), datePicker->pickerView()->bounds().center().y());
    TestDriver::swipe(datePicker->pickerView(), centre, centre + QPointF(0, ui::PickerView::kRowHeight), 4);
    EXPECT_EQ(datePicker->date().date(), QDate(2026, 2, 28));
    pressItem(panel, panel->doneItem());
    EXPECT_EQ(owner->log, (std::vector<std::string>{"will 2026-02-28", "did 2026-02-28"}));
    qxtest::drainEvents();
}

} // namespace
