/*
 * Checks how the criteria form of the public search turns typed text and picker choices into a
 * directory query. Most tests open the search screen, switch it to the form and work its fields
 * and picker panels as a user would, then compare the query the form builds with the text it
 * shows. The last test needs no screen and checks the picker panel and field classes directly.
 */
#include "tests/modules/contacts/PublicSearchTestSupport.h"

#include "platform/ui/TextFieldDelegate.h"

namespace contacts_test {
namespace {

// Each test starts on a newly opened form. The screen has to be open before the mode can be
// switched.
class PublicSearchCriteriaTest : public PublicSearchTest {
protected:
    void SetUp() override
    {
        PublicSearchTest::SetUp();
        open();
        switchToCriteria();
    }
};

TEST_F(PublicSearchCriteriaTest, TheFormStartsEmptyWithItsFieldsInOrder)
{
    EXPECT_EQ(criteria()->query(), QXPubDirQuery());
    EXPECT_EQ(criteria()->genderField()->text(), QStringLiteral("dowolna"));
    EXPECT_EQ(criteria()->ageField()->text(), QStringLiteral("dowolny"));
    QStringList order;
    qreal top = -1;
    for (QXAdvancedSearchFieldLabelView* field : {criteria()->qxNumberField(), criteria()->nameField(), criteria()->ageField(),
                                                  criteria()->genderField(), criteria()->cityField()}) {
        order << field->descriptionText();
        // Each field must lie strictly below the one before it. Starting from -1 lets the first
        // field sit at 0.
        EXPECT_GT(field->frame().top(), top);
        top = field->frame().top();
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("Numer QX"), QStringLiteral("Nazwa"), QStringLiteral("Wiek"),
                                  QStringLiteral("Płeć"), QStringLiteral("Miasto")}));
    // Row 0 stands for no limit and the other rows match their age, so 0 to 100 makes 101 rows and
    // row 18 reads "od 18".
    EXPECT_EQ(QXAdvancedSearchCriteriaView::ageFromKeys().size(), 101);
    EXPECT_EQ(QXAdvancedSearchCriteriaView::ageFromKeys().at(18), QStringLiteral("od 18"));
    EXPECT_EQ(QXAdvancedSearchCriteriaView::ageToKeys().at(100), QStringLiteral("do 100"));
}

TEST_F(PublicSearchCriteriaTest, PickerChoicesBecomeCriteria)
{
    // The three numbers are rows to choose in the pickers, not the values sent.
    struct Case {
        const char* name;
        qsizetype gender;
        qsizetype ageFrom;
        qsizetype ageTo;
        QXPubDirQuery query;
        const char* ageText;
    };
    // Row 0 adds no criterion. Two age rows at 0 show a single "dowolny", but 18 with 0 shows both
    // halves, "od 18 dowolny". A reversed range such as 30 to 20 goes out as chosen, neither
    // swapped nor refused.
    const QList<Case> cases{
        {"woman", 1, 0, 0, {{QStringLiteral("gender"), QStringLiteral("1")}}, "dowolny"},
        {"any gender", 0, 0, 0, {}, "dowolny"},
        {"from 18 only", 0, 18, 0, {{QStringLiteral("ageFrom"), QStringLiteral("18")}}, "od 18 dowolny"},
        {"30 to 20 unchanged", 2, 30, 20,
         {{QStringLiteral("gender"), QStringLiteral("2")}, {QStringLiteral("ageFrom"), QStringLiteral("30")},
          {QStringLiteral("ageTo"), QStringLiteral("20")}},
         "od 30 do 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same form serves all the cases and its pickers remember their rows, so each case has
        // to start from a cleared form.
        criteria()->clearAllTextFields();
        choose(criteria()->genderField(), {c.gender});
        choose(criteria()->ageField(), {c.ageFrom, c.ageTo});
        EXPECT_EQ(criteria()->query(), c.query);
        EXPECT_EQ(criteria()->ageField()->text(), QString::fromUtf8(c.ageText));
    }

    // What the button sends.
    criteria()->clearAllTextFields();
    choose(criteria()->genderField(), {1});
    choose(criteria()->ageField(), {18, 0});
    ui::TestDriver::tap(criteria()->searchButton());
    ASSERT_TRUE(settleSearch());
    EXPECT_EQ(directory.searchQueries(), QStringList{QStringLiteral("ageFrom=18&gender=1&offset=0")});
}

TEST_F(PublicSearchCriteriaTest, TheNumberFieldKeepsDigitsOnly)
{
    ui::TextField* number = criteria()->qxNumberField()->textField();
    ASSERT_TRUE(ui::TestDriver::typeText(number, QStringLiteral("4a2")));
    EXPECT_EQ(number->text(), QStringLiteral("42"));
    const auto delegate = number->delegate().lock();
    ASSERT_TRUE(delegate);
    // The delegate is asked directly, as for a paste at position 1 of "42". It keeps the digits 1,
    // 2 and 3 of the pasted text and sets "4" + "123" + "2" itself, so it answers false to stop
    // the field from inserting the raw text as well.
    EXPECT_FALSE(delegate->textFieldShouldChangeCharactersInRangeReplacementString(number, ui::makeRange(1, 0),
                                                                                   QStringLiteral("x1 y2\t3")));
    EXPECT_EQ(number->text(), QStringLiteral("41232"));
    EXPECT_EQ(criteria()->query(), (QXPubDirQuery{{QStringLiteral("uin"), QStringLiteral("41232")}}));
}

TEST_F(PublicSearchCriteriaTest, PickersRememberTheirChoiceUntilClearedAndCancelChangesNothing)
{
    choose(criteria()->genderField(), {2});
    ui::TestDriver::tap(criteria()->genderField()->textField());
    auto* panel = shownPanel<QXOptionPickerView>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->selectedOptionKey(), QStringLiteral("mężczyzna"));
    // Cancelling (a touch on the darkened background) leaves the field alone.
    panel->optionPicker()->selectRowInComponentAnimated(1, 0, false);
    panel->cancel();
    qxtest::drainEvents();
    EXPECT_EQ(criteria()->genderField()->text(), QStringLiteral("mężczyzna"));
    EXPECT_EQ(criteria()->query(), (QXPubDirQuery{{QStringLiteral("gender"), QStringLiteral("2")}}));

    choose(criteria()->ageField(), {18, 30});
    ui::TestDriver::tap(criteria()->ageField()->textField());
    auto* ages = shownPanel<QXDoubleOptionPickerView>();
    ASSERT_TRUE(ages);
    EXPECT_EQ(ages->selectedLeftOptionKey(), QStringLiteral("od 18"));
    EXPECT_EQ(ages->selectedRightOptionKey(), QStringLiteral("do 30"));
    ages->cancel();
    qxtest::drainEvents();

    criteria()->clearAllTextFields();
    EXPECT_EQ(criteria()->query(), QXPubDirQuery());
    // Opening the panel again shows whether clearing reset the remembered choice too, and not just
    // the field's text.
    ui::TestDriver::tap(criteria()->genderField()->textField());
    panel = shownPanel<QXOptionPickerView>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->selectedOptionKey(), QStringLiteral("dowolna"));
    panel->cancel();
    qxtest::drainEvents();
}

// A double panel needs filled columns with as many values as keys. The first call has an empty
// right column and the second has two left keys for one value, so neither makes a panel.
TEST(PublicSearchPickerTest, UnevenOrEmptyColumnsMakeNoPanelAndFieldsKeepTheirOptions)
{
    const QStringList keys{QStringLiteral("a"), QStringLiteral("b")};
    const QVariantList values{1, 2};
    EXPECT_FALSE(QXDoubleOptionPickerView::initWithDelegateLeftKeysLeftValuesRightKeysRightValues({}, keys, values, {}, {}));
    EXPECT_FALSE(QXDoubleOptionPickerView::initWithDelegateLeftKeysLeftValuesRightKeysRightValues({}, keys, {1}, keys, values));

    QXAdvancedSearchFieldLabelView field;
    field.setPickerKeysAndValues(keys, {QStringLiteral("1"), QStringLiteral("2")});
    // These uneven columns are refused as a whole, so the two single-picker options set before
    // stay in force.
    field.setDoublePickerLeftKeysLeftValuesRightKeysRightValues(keys, {QStringLiteral("1")}, {}, {});
    EXPECT_EQ(field.leftValuesArray().size(), 2);
    EXPECT_TRUE(field.pickerModeEnabled());
    field.setKey(QStringLiteral("gender"));
    EXPECT_EQ(field.queryDictionary(), QXPubDirQuery()) << "no choice yet";
    // The value "0" means no restriction and leaves the query empty, just as having made no choice
    // does.
    field.takeOptionWithValueAndKey(QStringLiteral("0"), QStringLiteral("a"));
    EXPECT_EQ(field.queryDictionary(), QXPubDirQuery());
    field.takeOptionWithValueAndKey(QStringLiteral("2"), QStringLiteral("b"));
    EXPECT_EQ(field.queryDictionary(), (QXPubDirQuery{{QStringLiteral("gender"), QStringLiteral("2")}}));
}

} // namespace
} // namespace contacts_test
