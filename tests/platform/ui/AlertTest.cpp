// Alerts and action sheets: button numbering, the delegate's sequence, stacking, and pressing
// the buttons on screen.
#include "UiTestSupport.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

using ui::TestDriver;

// The tests here build alerts and action sheets by hand, show them, press their buttons through
// TestDriver and compare what a shared log has recorded. One recorder serves as delegate for both
// kinds of view and turns each callback into a line of text, so the order of calls, the tag of the
// sender and the button index are checked by comparing a list of strings. The fixture owns the
// recorder through a shared pointer and hands it to the views it creates. Layout tests read button
// frames instead, after the alert has been shown.
class AlertLog : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
public:
    void alertViewClickedButtonAtIndex(ui::AlertView* a, qsizetype i) override { add("clicked", a->tag(), i); }
    void willPresentAlertView(ui::AlertView* a) override { add("willPresent", a->tag(), -1); }
    void didPresentAlertView(ui::AlertView* a) override { add("didPresent", a->tag(), -1); }
    void alertViewWillDismissWithButtonIndex(ui::AlertView* a, qsizetype i) override { add("willDismiss", a->tag(), i); }
    void alertViewDidDismissWithButtonIndex(ui::AlertView* a, qsizetype i) override { add("didDismiss", a->tag(), i); }
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* s, qsizetype i) override { add("sheet clicked", s->tag(), i); }
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet* s, qsizetype i) override { add("sheet didDismiss", s->tag(), i); }
    // Joins the parts with spaces and leaves the index out when it is negative. The callbacks that
    // carry no button pass -1, so a presentation reads "willPresent 15" and a click reads "clicked
    // 15 1".
    void add(const std::string& what, int tag, qsizetype index)
    {
        log.push_back(what + " " + std::to_string(tag) + (index >= 0 ? " " + std::to_string(index) : ""));
    }
    std::vector<std::string> log;
};

class AlertTest : public uitest::UiTest {
protected:
    std::shared_ptr<AlertLog> delegate = std::make_shared<AlertLog>();
};

TEST_F(AlertTest, ButtonsAreNumberedCancelFirstAndPressingDismisses)
{
    // The cancel button takes index 0. The list of other buttons is empty, so
    // firstOtherButtonIndex answers -1 until then, and the button added afterwards gets the next
    // free number, 1.
    auto* alert = new ui::AlertView(QString(), QStringLiteral("Niepoprawne hasło."), delegate, QStringLiteral("OK"), {});
    alert->setTag(15);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), -1);
    EXPECT_EQ(alert->addButtonWithTitle(QStringLiteral("Ponów")), 1);
    EXPECT_EQ(alert->numberOfButtons(), 2);
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(TestDriver::visibleAlertView(), alert);
    // A QPointer turns null by itself when the object is destroyed, so the last check can ask
    // whether the alert still exists without touching freed memory.
    QPointer<ui::AlertView> guard(alert);
    ASSERT_TRUE(TestDriver::pressAlertButtonAtIndex(1));
    // Showing has already logged the two presentation lines before the press. The click comes
    // before both dismissal callbacks, and they all carry the index of the pressed button.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"willPresent 15", "didPresent 15", "clicked 15 1", "willDismiss 15 1",
                                                       "didDismiss 15 1"}));
    EXPECT_EQ(TestDriver::visibleAlertView(), nullptr);
    EXPECT_TRUE(guard); // deleted on the next turn of the event loop, not inside its own call
}

TEST_F(AlertTest, ALaterAlertCoversAnEarlierOneUntilDismissed)
{
    // Both alerts share one delegate, and the tags 1 and 2 keep their lines apart in the log.
    auto* first = new ui::AlertView(QStringLiteral("Pierwszy"), QString(), delegate, QStringLiteral("OK"), {});
    auto* second = new ui::AlertView(QStringLiteral("Drugi"), QString(), delegate, QStringLiteral("Anuluj"),
                                     {QStringLiteral("Tak"), QStringLiteral("Nie")});
    first->setTag(1);
    second->setTag(2);
    first->show();
    second->show();
    EXPECT_EQ(TestDriver::visibleAlertView(), second);
    // Three buttons stack, the cancel button last.
    EXPECT_GT(second->buttonAtIndex(0)->frame().top(), second->buttonAtIndex(2)->frame().top());
    // The title picks index 2 of the top alert. Only that one closes, and the earlier alert
    // becomes the visible one again without a second call to show.
    ASSERT_TRUE(TestDriver::pressAlertButtonWithTitle(QStringLiteral("Nie")));
    EXPECT_EQ(TestDriver::visibleAlertView(), first);
    // The dismissed alert is deleted by a later turn of the event loop, so the pointer is cleared
    // rather than left to dangle.
    second = nullptr;
    first->dismissWithClickedButtonIndexAnimated(0, false); // dismissed in code: nothing clicked
    EXPECT_EQ(delegate->log.back(), "didDismiss 1 0");
    // The index given to a dismissal in code still reaches the dismissal callbacks as "didDismiss
    // 1 0", but no click line may exist for it.
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "clicked 1 0"), 0);
    EXPECT_EQ(TestDriver::visibleAlertView(), nullptr);
}

// The same alert shown again while it is up (a key or a tap repeated behind it) is not stacked
// as a copy to close: only an alert nobody answers, saying the same in the same buttons.
TEST_F(AlertTest, AnAlertNobodyAnswersIsNotStackedOverTheSameOne)
{
    const QString text = QStringLiteral("Trwa ponowne łączenie z serwerem.");
    // The empty delegate makes this an alert nobody answers. It stays up through the whole loop as
    // the one each case is compared with.
    auto* shown = new ui::AlertView(QString(), text, {}, QStringLiteral("OK"), {});
    shown->show();
    struct Case {
        const char* name;
        ui::AlertView* again;
        bool stacked;
    };
    // The alerts are all constructed before the loop, but each is shown only in its own turn.
    // Every row after the first differs from the alert on screen in exactly one respect, so a
    // failure names the property that was left out of the comparison.
    const Case cases[] = {
        {"the same", new ui::AlertView(QString(), text, {}, QStringLiteral("OK"), {}), false},
        {"another text", new ui::AlertView(QString(), QStringLiteral("Inny tekst."), {}, QStringLiteral("OK"), {}), true},
        {"another title", new ui::AlertView(QStringLiteral("Błąd"), text, {}, QStringLiteral("OK"), {}), true},
        {"other buttons", new ui::AlertView(QString(), text, {}, QStringLiteral("OK"), {QStringLiteral("Ponów")}), true},
        {"answered by a delegate", new ui::AlertView(QString(), text, delegate, QStringLiteral("OK"), {}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before show, because a copy that is refused gets deleted and c.again would then
        // dangle. After the events are sent below, only this guard may be asked.
        QPointer<ui::AlertView> again(c.again);
        c.again->show();
        EXPECT_EQ(c.again->isVisible(), c.stacked);
        // The alert shown at the start counts as one, so a stacked case gives two and a refused
        // copy leaves one.
        EXPECT_EQ(ui::AlertView::visibleAlertViews().size(), c.stacked ? 2u : 1u);
        // Deferred deletions wait for the event loop, which does not run inside the test body.
        // Sending just these events carries them out now, so the guard shows the result.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(bool(again), c.stacked) << "a copy not shown goes";
        // Closes the stacked alert so that the next case again meets only the first one. A refused
        // copy is already gone and is skipped.
        if (again)
            again->dismissWithClickedButtonIndexAnimated(0, false);
    }
    EXPECT_EQ(TestDriver::visibleAlertView(), shown);
}

TEST_F(AlertTest, TwoButtonsSitSideBySideWithCancelOnTheLeft)
{
    auto* alert = new ui::AlertView(QString(), QStringLiteral("Czy chcesz dostawać powiadomienia Push o nieodebranych wiadomościach QX?"),
                                    delegate, QStringLiteral("Nie"), {QStringLiteral("Tak")});
    alert->show();
    // Index 0 is the cancel button, so its frame must be the one further left.
    const QRectF no = alert->buttonAtIndex(0)->frame();
    const QRectF yes = alert->buttonAtIndex(1)->frame();
    EXPECT_EQ(no.top(), yes.top());
    EXPECT_LT(no.left(), yes.left());
    // The alert is centred on the screen and tall enough for its wrapped message.
    EXPECT_NEAR(alert->frame().center().x(), 160, 0.5);
    // 160 and 240 are half of the 320 by 480 screen.
    EXPECT_NEAR(alert->frame().center().y(), 240, 0.5);
    EXPECT_GT(alert->frame().height(), 120);
}

// Two buttons stand side by side while both titles fit whole; a longer title stacks them, the
// other button above the cancel button, so no title is cut.
TEST_F(AlertTest, TwoButtonsWhoseTitleWouldBeCutAreStacked)
{
    // The second row has the long title on the other button and the third has it on the cancel
    // button, so either one alone must be enough to cause stacking.
    const struct {
        QString cancel, other;
        bool sideBySide;
    } cases[] = {
        {QStringLiteral("Nie"), QStringLiteral("Tak"), true},
        {QStringLiteral("Anuluj"), QStringLiteral("Spróbuj ponownie"), false},
        {QStringLiteral("Spróbuj ponownie później"), QStringLiteral("OK"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other.toStdString());
        auto* alert = new ui::AlertView(QStringLiteral("Konferencja"), QStringLiteral("Nie udało się utworzyć konferencji."),
                                        delegate, c.cancel, {c.other});
        alert->show();
        // Frames are read below, so pending layout has to be carried out first.
        TestDriver::layout();
        const QRectF cancel = alert->buttonAtIndex(0)->frame();
        const QRectF other = alert->buttonAtIndex(1)->frame();
        // Equal tops mean one row. The comparison is itself compared with the expected flag, so it
        // checks both arrangements.
        EXPECT_EQ(cancel.top() == other.top(), c.sideBySide);
        if (!c.sideBySide) {
            EXPECT_LT(other.bottom(), cancel.top()) << "the cancel button at the bottom";
        }
        EXPECT_FALSE(cancel.intersects(other));
        for (ui::Button* button : {alert->buttonAtIndex(0), alert->buttonAtIndex(1)}) {
            EXPECT_TRUE(alert->bounds().contains(button->frame()));
            // The label's natural width, asked for with no size limit, must not exceed the width
            // it was given; otherwise the title would be shortened on screen.
            EXPECT_GE(button->titleLabel()->frame().width(), button->titleLabel()->sizeThatFits(QSizeF()).width())
                << "cut: " << button->titleLabel()->text().toStdString();
        }
        // Pressing also dismisses the alert, so the next case does not open on top of this one.
        ASSERT_TRUE(TestDriver::pressAlertButtonWithTitle(c.other));
    }
}

TEST_F(AlertTest, ActionSheetNumbersDestructiveFirstAndCancelLast)
{
    // The destructive button gets 0, the two others get 1 and 2 in the order given, and cancel
    // gets 3. The button "Wyślij" is therefore the 2 seen in the log below.
    auto* sheet = new ui::ActionSheet(QStringLiteral("Plik"), delegate, QStringLiteral("Anuluj"), QStringLiteral("Usuń"),
                                      {QStringLiteral("Zmień nazwę"), QStringLiteral("Wyślij")});
    sheet->setTag(4);
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->showInView(window());
    EXPECT_EQ(TestDriver::visibleActionSheet(), sheet);
    EXPECT_EQ(sheet->frame().bottom(), 480); // at the bottom of the screen
    ASSERT_TRUE(TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wyślij")));
    // Only two of the sheet's callbacks are overridden in the recorder, so the expected list holds
    // the click and the finished dismissal and nothing between them.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"sheet clicked 4 2", "sheet didDismiss 4 2"}));
    EXPECT_EQ(TestDriver::visibleActionSheet(), nullptr);
}

} // namespace
