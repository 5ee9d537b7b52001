// The matching of the contact-list search, on snapshots.
#include "modules/contacts/list/QXContactsSearchPass.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace contactlist_test {
namespace {

// The snapshot of a list of (number, name) pairs, the sort key being the name.
std::vector<QXContactsSearchEntry> snapshotOf(const std::vector<std::pair<const char*, const char*>>& contacts)
{
    std::vector<QXContactsSearchEntry> snapshot;
    for (const auto& [uin, name] : contacts)
        snapshot.push_back({snapshot.size(), QString::fromUtf8(uin), QString::fromUtf8(name), QString::fromUtf8(name)});
    return snapshot;
}

QStringList namesFound(const std::vector<QXContactsSearchEntry>& snapshot, const QString& query)
{
    QStringList names;
    const auto found = QXContactsSearchPass::match(snapshot, query);
    for (std::size_t index : found.value())
        names << snapshot[index].showName;
    return names;
}

// A query and the names it finds, in any order.
struct Case {
    const char* query;
    QStringList names;
};

void expectFound(const std::vector<QXContactsSearchEntry>& snapshot, const Case& c)
{
    SCOPED_TRACE(c.query);
    QStringList expected = c.names;
    expected.sort(Qt::CaseInsensitive);
    QStringList found = namesFound(snapshot, QString::fromUtf8(c.query));
    found.sort(Qt::CaseInsensitive);
    EXPECT_EQ(found, expected);
}

TEST(ContactSearchPassTest, DigitsMatchNumbersWithTheExactOneFirstThenEverythingInListOrder)
{
    const auto snapshot = snapshotOf({{"1200", "Adam"}, {"123", "Basia"}, {"999", "12 krzeseł"}, {"12", "Zenon"}, {"5", "Ewa"}});
    EXPECT_EQ(namesFound(snapshot, QStringLiteral("12")), (QStringList{"Zenon", "12 krzeseł", "Adam", "Basia"}));
    EXPECT_EQ(namesFound(snapshot, QStringLiteral("5")), QStringList{"Ewa"});
}

TEST(ContactSearchPassTest, NamesMatchAtTheStartOfAWordWithoutDiacriticsThenWithLReadForŁ)
{
    const auto snapshot = snapshotOf({{"1", "Łódź"}, {"2", "Lodz"}, {"3", "Maria Anna"}, {"4", "Joanna"}, {"5", "1a Klub"},
                                      {"6", "Zoë Kowalska"}, {"7", "ANNA"}});
    const Case cases[] = {
        {"lodz", {"Lodz", "Łódź"}},
        {"łódź", {"Łódź"}},
        {"łodz", {"Łódź"}}, // "ł" is a letter of its own in the query
        {"ann", {"ANNA", "Maria Anna"}},
        {"1a", {"1a Klub"}}, // a digit and a letter never match numbers
        {"1", {"Łódź", "1a Klub"}},
        {"zoe", {"Zoë Kowalska"}},
        {"kowalska zoe", {}},
        {"annabella", {}},
    };
    for (const Case& c : cases)
        expectFound(snapshot, c);
}

TEST(ContactSearchPassTest, AQueryOfSeveralWordsWantsEachAtAWordStartInOrder)
{
    const auto snapshot = snapshotOf({{"1", "Kontakt 500"}, {"2", "Kontakt 5"}, {"3", "Kontakt 12"}, {"4", "Kontakt 120"},
                                      {"500", "Maria Anna Nowak"}, {"6", "Kontaktowa"}});
    const Case cases[] = {
        {"Kontakt 500", {"Kontakt 500"}},
        {"Kontakt ", {"Kontakt 12", "Kontakt 120", "Kontakt 5", "Kontakt 500", "Kontaktowa"}},
        {"kontakt 12", {"Kontakt 12", "Kontakt 120"}},
        {"  kontakt   5 ", {"Kontakt 5", "Kontakt 500"}},
        {"maria nowak", {"Maria Anna Nowak"}},
        {"nowak maria", {}},
        {"anna anna", {}}, // one word of the name answers one word of the query
        {"500 ", {"Kontakt 500", "Maria Anna Nowak"}}, // the number, then the name
        {" ", {}},
    };
    for (const Case& c : cases)
        expectFound(snapshot, c);
}

TEST(ContactSearchPassTest, AStalePassAnswersNothing)
{
    const auto snapshot = snapshotOf({{"1", "Ala"}, {"2", "Alicja"}, {"3", "Albert"}});
    int asked = 0;
    const auto found = QXContactsSearchPass::match(snapshot, QStringLiteral("al"), [&] { return ++asked == 2; });
    EXPECT_FALSE(found.has_value());
    EXPECT_EQ(asked, 2); // the pass stops at once
}

} // namespace
} // namespace contactlist_test
