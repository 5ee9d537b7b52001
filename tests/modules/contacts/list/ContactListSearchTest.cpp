// The search over the contact list: the pause that makes a burst of keystrokes one pass, the
// results in list order and the public-directory row.
#include "tests/modules/contacts/list/ContactListTestSupport.h"

#include "Framework/QXFramework/QXSearchPlaceholderCell/QXSearchPlaceholderCell.h"
#include "platform/ui/SearchBar.h"
#include "tests/support/ViewOutline.h"

namespace contactlist_test {
namespace {

class ContactListSearchTest : public ContactListTest {
protected:
    void SetUp() override
    {
        ContactListTest::SetUp();
        const std::pair<const char*, const char*> people[] = {
            {"12", "Zenon"}, {"123", "Basia"}, {"1200", "Adam"}, {"777", "12 krzeseł"}, {"501", "Łódź Kaliska"}, {"502", "Maria Anna"},
            {"503", "Joanna"},
        };
        for (const auto& [uin, name] : people)
            serverContact(QString::fromUtf8(uin), QString::fromUtf8(name));
        ASSERT_TRUE(importAndSettle());
        showList();
        screen->setSearchActive(true);
    }
    // Types the text and waits for the pass it starts.
    QStringList search(const QString& text)
    {
        screen->searchBar()->setText(QString()); // empties the results at once
        screen->searchBar()->setText(text);
        advance(QXContactsViewControllerIndex::kSearchPause);
        qxtest::runUntil([&] {
            qxtest::drainEvents();
            return !screen->filteredContacts().empty();
        });
        return resultNames();
    }
};

TEST_F(ContactListSearchTest, DigitsFindTheExactNumberFirstThenTheRestInListOrder)
{
    EXPECT_EQ(search(QStringLiteral("12")), (QStringList{"Zenon", "12 krzeseł", "Adam", "Basia"}));
    ui::TableView* results = screen->searchResultsTableView();
    EXPECT_FALSE(results->isHidden());
    EXPECT_EQ(results->numberOfRowsInSection(0), 5);
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(results, ui::IndexPath(4, 0)), 47);
    ui::TestDriver::layout();
    auto* last = dynamic_cast<QXSearchPlaceholderCell*>(results->cellForRowAtIndexPath(ui::IndexPath(4, 0)));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text(), QStringLiteral("Szukaj w katalogu publicznym"));
    qxtest::expectViewOutline(screen->view(), QStringLiteral("contact_list_search"));
}

TEST_F(ContactListSearchTest, NamesMatchWordStartsWithoutDiacritics)
{
    EXPECT_EQ(search(QStringLiteral("lodz")), QStringList{"Łódź Kaliska"});
    EXPECT_EQ(search(QStringLiteral("ann")), QStringList{"Maria Anna"});
}

TEST_F(ContactListSearchTest, KeystrokesWithinThePauseCostOnePassForTheLastText)
{
    screen->searchBar()->setText(QStringLiteral("m"));
    advance(0.15);
    screen->searchBar()->setText(QStringLiteral("ma"));
    advance(0.15);
    screen->searchBar()->setText(QStringLiteral("jo"));
    advance(0.19);
    qxtest::drainEvents();
    EXPECT_TRUE(screen->filteredContacts().empty()); // no pass of "m" or "ma" ever answered
    advance(0.02);
    ASSERT_TRUE(qxtest::runUntil([&] {
        qxtest::drainEvents();
        return !screen->filteredContacts().empty();
    }));
    EXPECT_EQ(resultNames(), QStringList{"Joanna"});

    // An empty text empties the results at once; ending the search clears the text.
    screen->searchBar()->setText(QString());
    EXPECT_TRUE(screen->filteredContacts().empty());
    search(QStringLiteral("zen"));
    module->headerWillExpand();
    EXPECT_FALSE(screen->isSearchActive());
    EXPECT_TRUE(screen->searchBar()->text().isEmpty());
    EXPECT_TRUE(screen->searchResultsTableView()->isHidden());
}

} // namespace
} // namespace contactlist_test
