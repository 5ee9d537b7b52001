// Text fields, text views and search bars: every user change is put to the delegate first,
// focus moves post the keyboard notifications, and the return and clear keys behave.
#include "UiTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QLineEdit>

namespace {

using ui::Range;
using ui::TestDriver;

// Answers the text field's questions and keeps a record the tests read back. Begin and end answers
// come from flags a test can flip midway, and only the "did" calls, clear and return are logged,
// so a refused begin or end leaves no entry in the log.
class FieldDelegate : public ui::TextFieldDelegate {
public:
    bool textFieldShouldBeginEditing(ui::TextField*) override { return allowBegin; }
    void textFieldDidBeginEditing(ui::TextField*) override { log.push_back("begin"); }
    bool textFieldShouldEndEditing(ui::TextField*) override { return allowEnd; }
    void textFieldDidEndEditing(ui::TextField*) override { log.push_back("end"); }
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField*, const Range& range, const QString& text) override
    {
        // Recorded before the answer is given, so refused edits are kept too and the list can be
        // longer than the number of changes that reached the text.
        changes.emplace_back(range, text);
        return !text.contains(QLatin1Char('!')); // this owner refuses exclamation marks
    }
    bool textFieldShouldClear(ui::TextField*) override
    {
        log.push_back("clear");
        return true;
    }
    bool textFieldShouldReturn(ui::TextField*) override
    {
        log.push_back("return");
        return true;
    }
    bool allowBegin = true;
    bool allowEnd = true;
    std::vector<std::string> log;
    std::vector<std::pair<Range, QString>> changes;
};

// Puts one text field with a recording delegate into the fresh window and collects the keyboard
// notifications in the order they arrive. Tests that need more views add them to the same window.
class TextInputTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        // The base must run first: window() returns null until it has created the window that the
        // field is added to below.
        UiTest::SetUp();
        for (const QString& name : {ui::KeyboardWillShowNotification, ui::KeyboardDidShowNotification,
                                    ui::KeyboardWillHideNotification, ui::KeyboardDidHideNotification}) {
            tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const fnd::Notification& n) {
                keyboard.push_back(n.name.mid(10).toStdString()); // "WillShowNotification" and so on
                // Each notification overwrites the frame, so a test sees the one carried by the
                // latest notification.
                endFrame = n.userInfo.value(ui::KeyboardFrameEndUserInfoKey).toRectF();
            }));
        }
        field = new ui::TextField(QRectF(20, 100, 280, 31));
        delegate = std::make_shared<FieldDelegate>();
        field->setDelegate(delegate);
        window()->addSubview(field);
    }
    void TearDown() override
    {
        // The base resigns the first responder here, which can still post hide notifications. The
        // observers may receive them because the fixture's members are alive; they are removed
        // afterwards, since their callbacks capture this and must not outlive the fixture.
        UiTest::TearDown();
        for (auto token : tokens)
            fnd::NotificationCenter::defaultCenter().removeObserver(token);
    }
    std::vector<fnd::NotificationCenter::Token> tokens;
    std::vector<std::string> keyboard;
    QRectF endFrame;
    ui::TextField* field = nullptr;
    std::shared_ptr<FieldDelegate> delegate;
};

TEST_F(TextInputTest, TypingAsksTheDelegateWithRangeAndReplacement)
{
    std::vector<QString> edits;
    field->addTargetActionForControlEvents(ui::Target(), [&](ui::Control*, ui::Event*) { edits.push_back(field->text()); },
                                           ui::ControlEvent::EditingChanged);
    // Five keystrokes give five questions: a at 0, b at 1, the refused mark at 2, c also at 2
    // because the mark never went in, then a backspace that removes one character from 2.
    ASSERT_TRUE(TestDriver::typeText(field, QStringLiteral("ab!c\b")));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    ASSERT_EQ(delegate->changes.size(), 5u);
    EXPECT_EQ(delegate->changes[0], std::make_pair(Range{0, 0}, QStringLiteral("a")));
    EXPECT_EQ(delegate->changes[2], std::make_pair(Range{2, 0}, QStringLiteral("!"))); // refused
    EXPECT_EQ(delegate->changes[3], std::make_pair(Range{2, 0}, QStringLiteral("c")));
    EXPECT_EQ(delegate->changes[4], std::make_pair(Range{2, 1}, QString())); // backspace
    // One entry fewer than the questions asked, because the refused mark does not fire
    // EditingChanged.
    EXPECT_EQ(edits, (std::vector<QString>{"a", "ab", "abc", "ab"}));
    field->setText(QStringLiteral("set in code")); // not the user's change: nobody is asked
    EXPECT_EQ(delegate->changes.size(), 5u);
    EXPECT_EQ(edits.size(), 4u);
}

TEST_F(TextInputTest, FocusMovesPostTheKeyboardNotifications)
{
    auto* second = new ui::TextField(QRectF(20, 150, 280, 31));
    window()->addSubview(second);
    TestDriver::tap(field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(keyboard, (std::vector<std::string>{"WillShowNotification", "DidShowNotification"}));
    // The top edge is 480 - 216 = 264, so the keyboard covers the bottom 216 points of a screen
    // 480 high.
    EXPECT_EQ(endFrame, QRectF(0, 480 - 216, 320, 216));
    TestDriver::tap(second); // focus moves: the keyboard stays
    EXPECT_TRUE(second->isFirstResponder());
    // The second field has no delegate, so its own begin does not show up; both entries come from
    // the first field.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(keyboard.size(), 2u);
    second->resignFirstResponder();
    EXPECT_EQ(keyboard, (std::vector<std::string>{"WillShowNotification", "DidShowNotification", "WillHideNotification",
                                                  "DidHideNotification"}));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(TextInputTest, DelegateCanRefuseToStartOrStopEditing)
{
    delegate->allowBegin = false;
    TestDriver::tap(field);
    EXPECT_FALSE(field->isFirstResponder());
    // Typing needs the field to start editing, so the refusal makes the driver report failure.
    EXPECT_FALSE(TestDriver::typeText(field, QStringLiteral("x")));
    EXPECT_TRUE(keyboard.empty());
    delegate->allowBegin = true;
    delegate->allowEnd = false;
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(field->resignFirstResponder());
    auto* other = new ui::TextField(QRectF(20, 150, 280, 31));
    window()->addSubview(other);
    EXPECT_FALSE(other->becomeFirstResponder()); // the current one will not let go
    EXPECT_TRUE(field->isFirstResponder());
    // Lets the base TearDown take the first responder away; with the refusal still in place its
    // resignFirstResponder call would be turned down.
    delegate->allowEnd = true;
}

TEST_F(TextInputTest, ReturnAndClearButton)
{
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    int exits = 0;
    field->addTargetActionForControlEvents(ui::Target(), [&](ui::Control*, ui::Event*) { ++exits; },
                                           ui::ControlEvent::EditingDidEndOnExit);
    TestDriver::typeText(field, QStringLiteral("abc"));
    // Lays the views out before the subviews are searched, so that the clear button's visibility
    // reflects the editing state and text.
    TestDriver::layout();
    // The button is found by type among the visible subviews; the check for exactly one ensures
    // that the tap below hits the clear button.
    std::vector<ui::Button*> clear;
    for (ui::View* v : field->subviews())
        if (auto* b = dynamic_cast<ui::Button*>(v); b && !b->isHidden())
            clear.push_back(b);
    ASSERT_EQ(clear.size(), 1u);
    TestDriver::tap(clear.front());
    EXPECT_EQ(field->text(), QString());
    TestDriver::typeText(field, QStringLiteral("\n"));
    // A single "begin" shows that tapping clear kept the field in editing; "end" comes only after
    // the return key.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"begin", "clear", "return", "end"}));
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isFirstResponder()); // an action for "did end on exit" gives up the keyboard
}

TEST_F(TextInputTest, LeftViewAndBorderShapeTheTextArea)
{
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setPlaceholder(QStringLiteral("Numer QX lub e-mail"));
    field->setLeftView(new ui::View(QRectF(0, 0, 10, 35)));
    EXPECT_EQ(field->textRectForBounds(field->bounds()).left(), 7); // the view shows only when asked
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    // The left view's width of 10 replaces the border's inset of 7 rather than adding to it, which
    // would give 17.
    EXPECT_EQ(field->textRectForBounds(field->bounds()).left(), 10);
    EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("Numer QX lub e-mail"));
}

TEST_F(TextInputTest, SecureEntryHidesTheText)
{
    field->setSecureTextEntry(true);
    TestDriver::typeText(field, QStringLiteral("hasło"));
    // Only the echo mode of the inner line edit changes; text() still returns the real characters.
    EXPECT_EQ(field->text(), QStringLiteral("hasło"));
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(TextInputTest, SearchBarReportsEveryTextChange)
{
    struct Delegate : ui::SearchBarDelegate {
        void searchBarTextDidChange(ui::SearchBar*, const QString& text) override { texts.push_back(text); }
        void searchBarSearchButtonClicked(ui::SearchBar*) override { ++searches; }
        void searchBarCancelButtonClicked(ui::SearchBar*) override { ++cancels; }
        std::vector<QString> texts;
        int searches = 0, cancels = 0;
    };
    auto* bar = new ui::SearchBar(QRectF(0, 0, 320, 44));
    auto d = std::make_shared<Delegate>();
    bar->setDelegate(d);
    bar->setShowsCancelButton(true);
    window()->addSubview(bar);
    std::vector<QString> observed;
    auto observation = bar->observe(QStringLiteral("text"), fnd::ObservingOption::New,
                                    [&](const fnd::KeyValueChange& c) { observed.push_back(c.newValue.toString()); });
    TestDriver::typeText(bar, QStringLiteral("ko\n"));
    bar->setText(QString()); // in code: the delegate hears it too
    TestDriver::tap(bar->cancelButton());
    // The newline triggers a search and adds no text entry. The last entry comes from setText with
    // a null string, which QString treats as equal to the empty one.
    EXPECT_EQ(d->texts, (std::vector<QString>{"k", "ko", ""}));
    // Observers of "text" must see the same values in the same order as the delegate, whether
    // typed or set in code.
    EXPECT_EQ(observed, d->texts);
    EXPECT_EQ(d->searches, 1);
    EXPECT_EQ(d->cancels, 1);
}

TEST_F(TextInputTest, TextViewEditsAndShowsLinks)
{
    struct Delegate : ui::TextViewDelegate {
        bool textViewShouldChangeTextInRangeReplacementText(ui::TextView*, const Range& range, const QString& text) override
        {
            changes.emplace_back(range, text);
            return true;
        }
        // Reads the text back from the view, so the record shows that the change was already
        // applied when the call came.
        void textViewDidChange(ui::TextView* view) override { texts.push_back(view->text()); }
        std::vector<std::pair<Range, QString>> changes;
        std::vector<QString> texts;
    };
    auto* view = new ui::TextView(QRectF(0, 200, 320, 100));
    auto d = std::make_shared<Delegate>();
    view->setDelegate(d);
    window()->addSubview(view);
    TestDriver::typeText(view, QStringLiteral("a\nb"));
    EXPECT_EQ(view->text(), QStringLiteral("a\nb"));
    // In a text view the newline is ordinary input, put to the delegate as an insertion at 1,
    // right after the "a".
    EXPECT_EQ(d->changes[1], std::make_pair(Range{1, 0}, QStringLiteral("\n")));
    EXPECT_EQ(d->texts.back(), QStringLiteral("a\nb"));
    EXPECT_EQ(keyboard.front(), "WillShowNotification");

    EXPECT_EQ(ui::TextView::htmlWithLinks(QStringLiteral("see www.qx.pl, or http://a.b/c?d=1&e=<2>.")),
              QStringLiteral("see <a href=\"http://www.qx.pl\">www.qx.pl</a>, or "
                             "<a href=\"http://a.b/c?d=1&amp;e=\">http://a.b/c?d=1&amp;e=</a>&lt;2&gt;."));
}

} // namespace
