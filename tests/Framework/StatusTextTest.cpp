// Status descriptions in a speech bubble: filtering of prohibited characters, the inner
// field's place, the cloud's fill and the delegate calls passed on.
#include "ViewsTestSupport.h"

#include "Framework/QXFramework/QXStatusText/QXStatusTextField.h"
#include "Framework/QXFramework/QXStatusText/QXStatusTextView.h"
#include "Framework/QXFramework/QXStatusText/QXTextField_.h"

#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"

#include <string>
#include <vector>

namespace {

using ui::TestDriver;
using uitest::colorNear;

// Characters are removed one by one with nothing put in their place, so words on both sides of a
// line break run together. The line separator U+2028 counts as a newline, a tab as whitespace, and
// with no sets the text stays as it is.
TEST(ProhibitedCharacters, SetTextDropsEveryProhibitedCharacter)
{
    const std::vector<QXCharacterSet> lines = {QXCharacterSet::newlineCharacterSet()};
    struct Case {
        QString text;
        std::vector<QXCharacterSet> sets;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("pierwsza\ndruga\r\ntrzecia\u2028"), lines, QStringLiteral("pierwszadrugatrzecia")},
        {QStringLiteral("\n\n\r"), lines, QString()},
        {QStringLiteral("a b\tc"), {QXCharacterSet::whitespaceCharacterSet()}, QStringLiteral("abc")},
        {QStringLiteral("x#y@z\n"),
         {QXCharacterSet::characterSetWithCharactersInString(QStringLiteral("#@")), QXCharacterSet::newlineCharacterSet()},
         QStringLiteral("xyz")},
        {QStringLiteral("bez\nzmian"), {}, QStringLiteral("bez\nzmian")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QXTextField_::textByRemovingCharacterSets(c.text, c.sets), c.stored) << c.text.toStdString();
}

// Logs the delegate calls in order and refuses one particular change, a replacement of exactly
// "!", so that a test can see both outcomes.
class Recorder : public ui::TextFieldDelegate {
public:
    bool textFieldShouldBeginEditing(ui::TextField* field) override
    {
        // Kept to show which field is handed to the delegate, the inner one or the one around it.
        fields.push_back(field);
        log.push_back("should begin");
        return true;
    }
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField*, const ui::Range&,
                                                                 const QString& replacement) override
    {
        log.push_back("change " + replacement.toStdString());
        return replacement != QStringLiteral("!");
    }
    bool textFieldShouldReturn(ui::TextField*) override
    {
        log.push_back("return");
        return true;
    }
    std::vector<std::string> log;
    std::vector<ui::TextField*> fields;
};

class StatusTextTest : public viewstest::ViewsTest {};

// The inner frame is inset by the corner radius on each side, and the bottom gives up 10 more for
// the strip with the tail. For radius 5 in 200 by 60 that makes 190 wide and 60 - 10 - 10 = 40
// high.
TEST_F(StatusTextTest, InnerFieldSitsInsideTheCloudBody)
{
    auto* field = new QXStatusTextField(QRectF(10, 10, 200, 60));
    window()->addSubview(field);
    EXPECT_EQ(field->cornerRadius(), 5);
    EXPECT_EQ(field->textField()->frame(), QRectF(5, 5, 190, 40));
    // A new radius moves the inner field without a layout call from the test: 200 - 16 = 184 wide
    // and 60 - 16 - 10 = 34 high. The new frame set next works the same way.
    field->setCornerRadius(8);
    EXPECT_EQ(field->textField()->frame(), QRectF(8, 8, 184, 34));
    field->setFrame(QRectF(0, 0, 100, 50));
    EXPECT_EQ(field->textField()->frame(), QRectF(8, 8, 84, 24));
    EXPECT_EQ(field->subviews().size(), 1u);

    // Set before the text, since the filter is expected to work on text as it is stored.
    field->setProhibitedCharacterSets({QXCharacterSet::newlineCharacterSet()});
    field->setText(QStringLiteral("jeden\ndwa"));
    EXPECT_EQ(field->text(), QStringLiteral("jedendwa"));
    field->setPlaceholder(QStringLiteral("Opis"));
    EXPECT_EQ(field->textField()->placeholder(), QStringLiteral("Opis"));
    field->setSecureTextEntry(true);
    EXPECT_TRUE(field->textField()->isSecureTextEntry());
}

// Renders the field and samples single pixels. In a height of 80 the body ends at 70, and the
// strip below it holds only the tail.
TEST_F(StatusTextTest, BackgroundColourFillsTheCloudAndTheRestStaysClear)
{
    auto* host = new ui::View(QRectF(0, 0, 120, 80));
    // White behind the field makes every part that is left clear show up as white.
    host->setBackgroundColor(ui::Color::whiteColor());
    window()->addSubview(host);
    auto* field = new QXStatusTextField(QRectF(0, 0, 120, 80));
    host->addSubview(field);
    field->setBackgroundColor(ui::Color::rgb255(200, 30, 30));
    // The background colour goes to the cloud's fill and is read back from either property.
    // Filling the view's whole rectangle would colour the corner and the strip checked below.
    EXPECT_EQ(field->backgroundColor(), ui::Color::rgb255(200, 30, 30));
    EXPECT_EQ(field->cloudColor(), ui::Color::rgb255(200, 30, 30));
    const QImage image = TestDriver::renderView(host);
    EXPECT_TRUE(colorNear(image.pixelColor(60, 60), QColor(200, 30, 30))) << "body";
    EXPECT_TRUE(colorNear(image.pixelColor(0, 0), Qt::white)) << "outside the rounded corner";
    EXPECT_TRUE(colorNear(image.pixelColor(110, 76), Qt::white)) << "the bottom strip right of the tail";
    // The tail: between its two arcs, below the body's lower edge at the left.
    EXPECT_TRUE(colorNear(image.pixelColor(17, 74), QColor(200, 30, 30), 40)) << "the tail";
    // This point lies close to the tail's curved edge, where smoothing can mix the two colours,
    // hence the wider tolerance of 40.
    EXPECT_TRUE(colorNear(image.pixelColor(8, 73), Qt::white, 40)) << "inside the tail's curve";

    auto* view = new QXStatusTextView(QRectF(0, 0, 120, 80));
    window()->addSubview(view);
    EXPECT_EQ(view->cloudColor(), ui::Color::colorWithWhiteAlpha(0.9, 0.7));
    EXPECT_FALSE(view->textView()->isEditable());
    // The same rule as for the field: 120 - 10 = 110 wide and 80 - 10 - 10 = 60 high.
    EXPECT_EQ(view->textView()->frame(), QRectF(5, 5, 110, 60));
    view->setText(QStringLiteral("Zobacz http://example.com"));
    EXPECT_EQ(view->text(), QStringLiteral("Zobacz http://example.com"));
}

// The delegate set on the outer field must get the calls of the inner one, and its answers must
// count.
TEST_F(StatusTextTest, DelegateCallsPassOnWithTheInnerField)
{
    auto recorder = std::make_shared<Recorder>();
    auto* field = new QXStatusTextField(QRectF(0, 0, 200, 60));
    window()->addSubview(field);
    field->setDelegate(recorder);
    ASSERT_TRUE(TestDriver::typeText(field->textField(), QStringLiteral("a!\n")));
    // Each typed character asks for a change of its own. The line break asks for return instead
    // and never appears as a change.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"should begin", "change a", "change !", "return"}));
    // Handlers are given the inner text field, so they have to compare with textField() and not
    // with the status field itself.
    EXPECT_EQ(recorder->fields.front(), field->textField());
    // The "!" was refused by the recorder and so never reached the text.
    EXPECT_EQ(field->text(), QStringLiteral("a"));

    // Without a delegate every change is accepted.
    field->setDelegate({});
    // The same "!" is now accepted and goes after the "a" that was kept, which gives "a!".
    ASSERT_TRUE(TestDriver::typeText(field->textField(), QStringLiteral("!\n")));
    EXPECT_EQ(field->text(), QStringLiteral("a!"));
    // Giving up focus through the outer field has to work although the inner one was being edited.
    EXPECT_TRUE(field->resignFirstResponder());
}

} // namespace
