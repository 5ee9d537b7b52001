/*
 * Checks a contact record against its two sources: the attribute records stored with it, and the
 * live data the manager keeps per number, such as status and description. Tests write to one
 * source and read the result through the contact, either directly or through observers on its own
 * keys. Reading or observing a live value binds the contact to the data of its current number, and
 * a change of number has to move that binding. The sort order and the type value are derived from
 * both flags and live data.
 */
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "modules/contacts/QXContactAttributeType.h"

#include <algorithm>

namespace contacts_test {
namespace {

class ContactRecordTest : public ContactsTest {};

// The number is read from the leading digits, so "12x" gives 12. An empty text clears it, and then
// uin() is empty while qxNumber() falls back to 0.
TEST_F(ContactRecordTest, TheNumberAttributeSetsAndClearsTheNumber)
{
    const auto contact = addLocalContact(1, QStringLiteral("Ala"));
    contact->setAttributeForType(QStringLiteral("12345"), kQXContactAttributeTypeQXNumber);
    EXPECT_EQ(contact->uin(), 12345);
    EXPECT_EQ(contact->uinString(), QStringLiteral("12345"));
    contact->setAttributeForType(QStringLiteral("12x"), kQXContactAttributeTypeQXNumber);
    EXPECT_EQ(contact->uin(), 12);
    contact->setAttributeForType(QStringLiteral(""), kQXContactAttributeTypeQXNumber);
    EXPECT_FALSE(contact->uin().has_value());
    EXPECT_EQ(contact->qxNumber(), 0);
}

// The aid given with the first write sticks: the second call replaces the value but its 9 is
// ignored in favour of 7. A null string, unlike a text, removes the record itself.
TEST_F(ContactRecordTest, AnExistingAttributeKeepsItsAidAndANullValueDeletesIt)
{
    const auto contact = addLocalContact(1, QStringLiteral("Ala"));
    contact->setAttributeForTypeAid(QStringLiteral("a@b.pl"), kQXContactAttributeTypeEmail, 7);
    contact->setAttributeForTypeAid(QStringLiteral("c@d.pl"), kQXContactAttributeTypeEmail, 9);
    EXPECT_EQ(contact->email(), QStringLiteral("c@d.pl"));
    EXPECT_EQ(contact->emailAid(), 7);

    contact->setAttributeForType(QString(), kQXContactAttributeTypeEmail);
    EXPECT_TRUE(contact->email().isNull());
    EXPECT_FALSE(contact->attributeModelForType(kQXContactAttributeTypeEmail));
    // No value and no record: nothing is inserted.
    contact->setAttributeForType(QString(), kQXContactAttributeTypeWwwAddress);
    EXPECT_FALSE(contact->attributeModelForType(kQXContactAttributeTypeWwwAddress));
}

// False and "not set" read alike but are stored differently: false leaves a record with "0", while
// an empty optional removes the record.
TEST_F(ContactRecordTest, FlagsAreStoredAsTextAndReadByTheBooleanRule)
{
    const auto contact = addLocalContact(1, QStringLiteral("Ala"));
    contact->setFlagFriend(false);
    EXPECT_EQ(contact->attributeForType(kQXContactAttributeTypeFlagFriend), QStringLiteral("0"));
    EXPECT_FALSE(contact->flagFriend());
    contact->setFlagFriend(std::nullopt);
    EXPECT_FALSE(contact->attributeModelForType(kQXContactAttributeTypeFlagFriend));
    EXPECT_FALSE(contact->flagFriend());

    // A value written by another route refreshes the cache.
    for (const auto& [text, expected] : std::vector<std::pair<QString, bool>>{
             {QStringLiteral("1"), true}, {QStringLiteral("yes"), true}, {QStringLiteral(" +007"), true},
             {QStringLiteral("0"), false}, {QStringLiteral("no"), false}, {QStringLiteral(""), false}}) {
        contact->setAttributeForType(text, kQXContactAttributeTypeFlagBlocked);
        EXPECT_EQ(contact->flagBlocked(), expected) << text.toStdString();
    }
}

// Blocking replaces a nonzero status with 99, but a status of 0 stays 0 even for a blocked
// contact. The last case shows that the 0x100 bit is dropped: 0x114 (276) is shown as 0x14 (20).
TEST_F(ContactRecordTest, StatusFollowsTheLiveDataExceptForBlockedContacts)
{
    const auto contact = addLocalContact(500, QStringLiteral("Ala"));
    const auto live = manager()->contactExternalsWithUin(500);
    struct Case {
        qint32 live;
        bool blocked;
        qint32 shown;
    };
    for (const Case& c : {Case{0, false, 0}, Case{0, true, 0}, Case{2, false, 2}, Case{2, true, 99}, Case{0x114, false, 0x14}}) {
        live->setStatusCode(c.live);
        contact->setFlagBlocked(c.blocked);
        EXPECT_EQ(contact->statusCode(), c.shown) << c.live << " " << c.blocked;
    }
    // Without a number nothing binds.
    const auto anonymous = addLocalContact(0, QStringLiteral("Bez numeru"));
    // Removes the number attribute as well, so the contact has no number at all instead of the
    // number 0.
    anonymous->setAttributeForType(QString(), kQXContactAttributeTypeQXNumber);
    EXPECT_EQ(anonymous->statusCode(), 0);
    EXPECT_TRUE(anonymous->statusDescription().isNull());
    EXPECT_FALSE(anonymous->isBoundToExternals());
}

// The value is a sum: 1 as the base, 2 for friend, 4 for blocked and 64 for no archive. All three
// together give 1 + 2 + 4 + 64 = 71.
TEST_F(ContactRecordTest, TheTypeByteCarriesFriendBlockedAndNoArchive)
{
    const auto contact = addLocalContact(1, QStringLiteral("Ala"));
    struct Case {
        bool isFriend, blocked, noArchive;
        qint32 type;
    };
    for (const Case& c : {Case{false, false, false, 1}, Case{true, false, false, 3}, Case{false, true, false, 5},
                          Case{true, true, false, 7}, Case{false, false, true, 65}, Case{true, true, true, 71}}) {
        contact->setFlagFriend(c.isFriend);
        contact->setFlagBlocked(c.blocked);
        contact->setFlagNoArchive(c.noArchive);
        EXPECT_EQ(contact->contactType(), c.type);
    }
}

// Favourites come first, even a bot or an unavailable one, then people, then the other bots. Among
// people the available ones lead (7, 2), then the unavailable (1), then blocked ones and status 6
// (6, 8). Names decide within a group: the nameless 7 sorts as "(null)", and the bracket comes
// before the A of "Adam".
TEST_F(ContactRecordTest, SortOrderPutsFavouritesPeopleAndAvailableContactsFirst)
{
    struct Entry {
        qint64 uin;
        QString name;
        bool favourite, bot, blocked;
        qint32 status;
    };
    const std::vector<Entry> entries = {
        {1, QStringLiteral("Zenon"), false, false, false, 1},    // unavailable person
        {2, QStringLiteral("Adam"), false, false, false, 2},     // available person
        {3, QStringLiteral("Bot"), false, true, false, 2},       // bot after people
        {4, QStringLiteral("Ulubiony bot"), true, true, false, 2}, // favourite bot among favourites
        {5, QStringLiteral("Basia"), true, false, false, 1},     // unavailable favourite
        {6, QStringLiteral("Blokowany"), false, false, true, 1}, // blocked last among unavailable
        {7, QString(), false, false, false, 2},                  // "(null)" among available
        {8, QStringLiteral("Szóstka"), false, false, false, 6},  // status 6 with the blocked
    };
    std::vector<std::shared_ptr<QXContactDataModel>> contacts;
    for (const Entry& e : entries) {
        auto contact = addLocalContact(e.uin, e.name);
        contact->setFlagFavourite(e.favourite);
        contact->setFlagBlocked(e.blocked);
        auto live = manager()->contactExternalsWithUin(e.uin);
        // Whether a contact counts as a bot is set on the live data here, like its status, and not
        // through a flag of the record.
        live->setHasBotExtendedStatus(e.bot);
        live->setStatusCode(e.status);
        contacts.push_back(contact);
    }
    // std::sort may reorder equal elements, so the expected list holds only if compare() tells all
    // eight contacts apart.
    std::sort(contacts.begin(), contacts.end(), [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    QList<qint64> order;
    for (const auto& contact : contacts)
        order << *contact->uin();
    EXPECT_EQ(order, (QList<qint64>{4, 5, 7, 2, 1, 6, 8, 3}));
}

// Observers attach to the contact alone, while the changes are made on an attribute record, on the
// live data and on the contact. Each must arrive under the contact's key with the value the
// contact shows.
TEST_F(ContactRecordTest, ChangesAreAnnouncedUnderTheContactsOwnKeys)
{
    const auto contact = addLocalContact(500, QStringLiteral("Ala"));
    QStringList heard;
    std::vector<fnd::Observation> observations;
    for (const QString& key : {QStringLiteral("showName"), QStringLiteral("flagBlocked"), QStringLiteral("statusCode"),
                               QStringLiteral("statusDescription")}) {
        observations.push_back(contact->observe(key, fnd::ObservingOption::New, [&heard, key](const fnd::KeyValueChange& c) {
            heard << QStringLiteral("%1=%2").arg(key, c.newValue.toString());
        }));
    }
    // Observing a live key binds the live data.
    EXPECT_TRUE(contact->isBoundToExternals());

    contact->attributeModelForType(kQXContactAttributeTypeShowName)->setValue(QStringLiteral("Alicja"));
    EXPECT_EQ(contact->showName(), QStringLiteral("Alicja"));
    const auto live = manager()->contactExternalsWithUin(500);
    live->setStatusCode(2);
    live->setStatusDescription(QStringLiteral("w pracy"));
    // One call causes two announcements: the shown status goes from 2 to 99 although the live
    // status is unchanged, and it is announced before the flag itself.
    contact->setFlagBlocked(true);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("showName=Alicja"), QStringLiteral("statusCode=2"),
                                  QStringLiteral("statusDescription=w pracy"), QStringLiteral("statusCode=99"),
                                  QStringLiteral("flagBlocked=true")}));
}

TEST_F(ContactRecordTest, ANewNumberMovesABoundContactToThatNumbersLiveData)
{
    const auto contact = addLocalContact(500, QStringLiteral("Ala"));
    manager()->contactExternalsWithUin(500)->setStatusCode(2);
    manager()->contactExternalsWithUin(600)->setStatusCode(4);
    // This read also binds the contact to the data of 500, so the change of number below has a
    // binding to move.
    ASSERT_EQ(contact->statusCode(), 2);
    contact->setAttributeForType(QStringLiteral("600"), kQXContactAttributeTypeQXNumber);
    EXPECT_EQ(contact->statusCode(), 4);
    // The link back must be cleared on the old number as well as set on the new one, or changes
    // for 500 would still find this contact.
    EXPECT_FALSE(manager()->contactExternalsWithUin(500)->contactDataModel());
    EXPECT_EQ(manager()->contactExternalsWithUin(600)->contactDataModel(), contact);
}

TEST_F(ContactRecordTest, LiveChangesReachEveryBoundContactOfTheNumberAndNoneThatMovedOn)
{
    // Two records of one number (a list may hold such): both follow the one live data object.
    const auto first = addLocalContact(500, QStringLiteral("Ala"));
    const auto second = addLocalContact(500, QStringLiteral("Ala w pracy"));
    QStringList heard;
    std::vector<fnd::Observation> observations;
    for (const auto& [contact, name] : {std::pair{first, QStringLiteral("first")}, std::pair{second, QStringLiteral("second")}})
        observations.push_back(contact->observe(QStringLiteral("statusDescription"), fnd::ObservingOption::New,
                                                [&heard, name = name](const fnd::KeyValueChange& c) {
                                                    heard << QStringLiteral("%1=%2").arg(name, c.newValue.toString());
                                                }));
    const auto live = manager()->contactExternalsWithUin(500);
    live->setStatusDescription(QStringLiteral("w domu"));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("first=w domu"), QStringLiteral("second=w domu")}));

    // The first one's observer moves the second to another number while the change is being
    // passed on: the second must hear its old number no more, not even this change.
    heard.clear();
    // Added after the recording observer, so "first=w drodze" is already noted when the move
    // happens.
    observations.push_back(first->observe(QStringLiteral("statusDescription"), {}, [&second](const fnd::KeyValueChange&) {
        // The test for 500 lets the move happen once; this observer stays attached and is called
        // again by the later changes.
        if (second->uin() == 500)
            second->setAttributeForType(QStringLiteral("600"), kQXContactAttributeTypeQXNumber);
    }));
    live->setStatusDescription(QStringLiteral("w drodze"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("first=w drodze")});
    // The second contact now reads the data of 600, which have no description yet.
    EXPECT_EQ(second->statusDescription(), QString());

    heard.clear();
    manager()->contactExternalsWithUin(600)->setStatusDescription(QStringLiteral("sześćset"));
    live->setStatusDescription(QStringLiteral("pięćset"));
    // The order follows the two calls above: 600 is changed first, so the second contact is heard
    // before the first.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("second=sześćset"), QStringLiteral("first=pięćset")}));

    // A deleted record hears nothing more, and the live data outlive it without harm.
    heard.clear();
    // The test still holds a pointer to the record, so the object lives on; being deleted from the
    // context is what must silence it.
    manager()->managedObjectContext()->deleteObject(first);
    live->setStatusDescription(QStringLiteral("po usunięciu"));
    EXPECT_TRUE(heard.isEmpty());
}

} // namespace
} // namespace contacts_test
