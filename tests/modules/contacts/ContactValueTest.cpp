// The plain contact value.
#include "modules/contacts/QXContact.h"

#include <gtest/gtest.h>

namespace contacts_test {
namespace {

TEST(ContactValue, CopiesAreIndependentAndTheFlagsAreBitsOfTheType)
{
    QXContact original;
    EXPECT_TRUE(original.groups().isEmpty());
    original.setQxNumber(500);
    original.setShowName(QStringLiteral("Ala"));
    original.setCellPhoneNumber(QStringLiteral("600100200"));
    // The type is a bit set: 1 is set directly, setFriend(true) adds 2 to make 3, and
    // setBlocked(true) adds 4 to make 7. Clearing the friend bit on the copy later gives 7 - 2 =
    // 5, while the blocked bit stays.
    original.setContactType(1);
    original.setGroups({3});
    original.setFriend(true);
    EXPECT_EQ(original.contactType(), 3);
    original.setBlocked(true);
    EXPECT_EQ(original.contactType(), 7);

    // The copy is taken after every field is set and then changed, so a value shared between the
    // two objects would show up in the checks on the original.
    QXContact copy = original;
    copy.setShowName(QStringLiteral("Alicja"));
    copy.setGroups({1, 3});
    copy.setFriend(false);
    EXPECT_EQ(original.showName(), QStringLiteral("Ala"));
    EXPECT_EQ(original.groups(), QVariantList{3});
    EXPECT_TRUE(original.isFriend());
    EXPECT_EQ(copy.contactType(), 5);
    EXPECT_TRUE(copy.blocked());
    EXPECT_EQ(copy.qxNumber(), 500);
    EXPECT_EQ(copy.cellPhoneNumber(), QStringLiteral("600100200"));
}

TEST(ContactValue, ComparesShowNamesIgnoringCase)
{
    struct Case {
        const char* left;
        const char* right;
        int order;
    };
    const Case cases[] = {
        {"ala", "Bartek", -1},
        {"Ala", "ala", 0},
        {"zenon", "Adam", 1},
        {"", "Adam", -1},
    };
    for (const Case& c : cases) {
        QXContact left;
        QXContact right;
        left.setShowName(QString::fromUtf8(c.left));
        right.setShowName(QString::fromUtf8(c.right));
        // Each pair is compared both ways, since a sort needs compare to be antisymmetric: "ala"
        // against "Bartek" gives -1 and the reverse gives 1. Equal names give 0 both ways, and an
        // empty name sorts before "Adam".
        EXPECT_EQ(left.compare(right), c.order) << c.left << " vs " << c.right;
        EXPECT_EQ(right.compare(left), -c.order) << c.right << " vs " << c.left;
    }
}

} // namespace
} // namespace contacts_test
