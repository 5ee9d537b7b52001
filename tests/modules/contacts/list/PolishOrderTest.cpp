// Names are ordered by the Polish alphabet, ignoring case, whatever the process's locale: the
// contact list, its search results, the picker's sections and the plain contact values.
#include "tests/modules/contacts/list/ContactListTestSupport.h"

#include "modules/contacts/QXContact.h"
#include "modules/contacts/list/QXModuleContactListController.h"

#include "platform/ui/SearchBar.h"

#include <QLocale>

#include <algorithm>

namespace contactlist_test {
namespace {

// Chosen so that a comparison by character code would fail: it would put "ala" and "zofia" after
// "Zenon", and Ć, Ł, Ś and Ż after all plain letters. Here each of these letters follows its plain
// one, and case plays no part.
const QStringList kPolishOrder = {"Adam",   "ala",    "Celina", QString::fromUtf8("Ćwikła"), "Lucyna",
                                  QString::fromUtf8("Łabędź"), "Sara", QString::fromUtf8("Śmiały"), "Zenon",
                                  "zofia",  QString::fromUtf8("Żaneta")};

// The default locale for one case, the former one back afterwards.
class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(saved_); }

private:
    // Initialised before the constructor's body runs, so it still holds the former default when
    // setDefault replaces it.
    QLocale saved_ = QLocale();
};

struct LocaleCase {
    const char* name;
    QLocale locale;
};

const LocaleCase kLocales[] = {{"C", QLocale::c()},
                               {"English", QLocale(QLocale::English, QLocale::UnitedStates)},
                               {"Polish", QLocale(QLocale::Polish, QLocale::Poland)}};

// Adds the names as local contacts numbered 601 to 611 in a mixed order, so neither the order of
// adding nor the numbers match the alphabet.
class PolishOrderTest : public ContactListTest {
protected:
    void SetUp() override
    {
        ContactListTest::SetUp();
        // Given in an order none of the cases keeps by chance.
        QStringList given = kPolishOrder;
        std::reverse(given.begin(), given.end());
        // The reversed list starts Żaneta, zofia, Zenon, Śmiały, Sara; turning it by four makes
        // Sara the first, with 601, and Śmiały the last, with 611.
        std::rotate(given.begin(), given.begin() + 4, given.end());
        qint64 uin = 601;
        for (const QString& name : given)
            addLocalContact(uin++, name);
    }
};

TEST_F(PolishOrderTest, TheListAndItsSearchResultsFollowThePolishAlphabetUnderEveryLocale)
{
    showList();
    screen->setSearchActive(true);
    for (const LocaleCase& c : kLocales) {
        SCOPED_TRACE(c.name);
        ScopedDefaultLocale locale(c.locale);
        // Builds the list again under the locale just set, so the names compared next do not come
        // from the round before.
        screen->refreshTable();
        EXPECT_EQ(shownNames(), kPolishOrder);

        // Every number begins with 6: all of them match, in the list's order.
        screen->searchBar()->setText(QString());
        // The field was emptied first because it still holds "6" from the previous locale; this
        // way each round enters a new query.
        screen->searchBar()->setText(QStringLiteral("6"));
        // The search waits for a pause in typing, and on the manual clock that pause passes only
        // when the test moves the time.
        advance(QXContactsViewControllerIndex::kSearchPause);
        // The results arrive later through the event queue, so the test waits until all eleven are
        // there before it compares their order.
        ASSERT_TRUE(qxtest::runUntil([&] {
            qxtest::drainEvents();
            return qsizetype(screen->filteredContacts().size()) == kPolishOrder.size();
        }));
        EXPECT_EQ(resultNames(), kPolishOrder);
    }
}

TEST_F(PolishOrderTest, ThePickersSectionsKeepUpperAndLowerCaseTogether)
{
    for (const LocaleCase& c : kLocales) {
        SCOPED_TRACE(c.name);
        ScopedDefaultLocale locale(c.locale);
        // A new picker for each locale, so that its sections are built while that locale is the
        // default.
        const auto picker = std::make_shared<QXModuleContactListController>(context);
        window->setRootViewController(picker);
        ui::TestDriver::layout();
        QStringList titles;
        QStringList names;
        for (qsizetype s = 0; s < qsizetype(picker->sectionsArray().size()); ++s) {
            const auto& rows = picker->sectionsArray()[std::size_t(s)];
            if (rows.empty())
                continue;
            titles << picker->tableViewTitleForHeaderInSection(picker->tableView(), s);
            for (const auto& contact : rows)
                names << contact->showName();
        }
        // Nine sections for eleven names: "Adam" and "ala" share A, "Zenon" and "zofia" share Z,
        // while "Żaneta" stands apart under Ż.
        EXPECT_EQ(titles, QString::fromUtf8("A C Ć L Ł S Ś Z Ż").split(QLatin1Char(' ')));
        EXPECT_EQ(names, kPolishOrder);
        // Takes the picker off the window, so the next round starts without it.
        window->setRootViewController(nullptr);
    }
}

TEST_F(PolishOrderTest, PlainContactValuesCompareByThePolishAlphabetIgnoringCase)
{
    for (const LocaleCase& c : kLocales) {
        SCOPED_TRACE(c.name);
        ScopedDefaultLocale locale(c.locale);
        std::vector<QXContact> values;
        // The values go in backwards, so the sort has to move them; an order left untouched would
        // fail.
        for (const QString& name : QStringList(kPolishOrder.crbegin(), kPolishOrder.crend())) {
            QXContact value;
            value.setShowName(name);
            values.push_back(value);
        }
        std::stable_sort(values.begin(), values.end(), [](const QXContact& a, const QXContact& b) { return a.compare(b) < 0; });
        QStringList names;
        for (const QXContact& value : values)
            names << value.showName();
        EXPECT_EQ(names, kPolishOrder);
        QXContact upper;
        upper.setShowName(QStringLiteral("ADAM"));
        QXContact lower;
        lower.setShowName(QStringLiteral("adam"));
        // Names that differ only in case compare as equal, not merely as neighbours.
        EXPECT_EQ(upper.compare(lower), 0);
    }
}

} // namespace
} // namespace contactlist_test
