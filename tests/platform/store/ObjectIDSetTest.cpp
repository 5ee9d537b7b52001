// The to-many member set below and above the size at which it starts keeping a hash index: the
// same answers and the same order on both sides of it, and across the switch either way.
#include "tests/platform/store/StoreTestSupport.h"

#include "platform/store/ObjectIDSet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace store::tests {
namespace {

class ObjectIDSetTest : public ::testing::Test {
protected:
    ObjectID id(std::int64_t key) const { return ObjectID(entity, space, key); }
    std::vector<std::int64_t> keys(const ObjectIDSet& set) const
    {
        std::vector<std::int64_t> out;
        set.forEach([&](const ObjectID& member) { out.push_back(member.primaryKey()); });
        return out;
    }

    std::shared_ptr<store::Model> model = makeContactModel();
    const Entity* entity = model->entityNamed(QStringLiteral("Contact"));
    std::shared_ptr<const ObjectIDSpace> space = std::make_shared<ObjectIDSpace>(ObjectIDSpace{model, QStringLiteral("S")});
};

TEST_F(ObjectIDSetTest, AnswersAndOrderAreTheSameBelowAndAboveTheIndexedSize)
{
    ASSERT_TRUE(entity);
    const int limit = int(ObjectIDSet::kIndexFrom);
    // Sizes just around the switch, and one far above it; each set is then thinned out (every
    // third member removed), which takes the large ones back below the switch.
    for (const int size : {1, limit - 1, limit, limit + 1, limit + 2, 5 * limit}) {
        SCOPED_TRACE(size);
        ObjectIDSet set;
        std::vector<std::int64_t> expected;
        for (int i = 0; i < size; ++i) {
            const std::int64_t key = (i * 7919) % 10007 + 1; // not in key order: the order kept is the adding order
            EXPECT_TRUE(set.insert(id(key)));
            EXPECT_FALSE(set.insert(id(key)));
            expected.push_back(key);
        }
        EXPECT_EQ(set.size(), size);
        EXPECT_EQ(keys(set), expected);
        EXPECT_FALSE(set.contains(id(20000)));
        EXPECT_FALSE(set.contains(ObjectID()));
        EXPECT_FALSE(set.insert(ObjectID()));

        std::vector<std::int64_t> kept;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (i % 3 == 0)
                EXPECT_TRUE(set.remove(id(expected[i])));
            else
                kept.push_back(expected[i]);
        }
        EXPECT_FALSE(set.remove(id(expected.front())));
        EXPECT_EQ(set.size(), qsizetype(kept.size()));
        EXPECT_EQ(keys(set), kept);
        for (const std::int64_t key : expected)
            EXPECT_EQ(set.contains(id(key)), std::find(kept.begin(), kept.end(), key) != kept.end()) << key;

        // A removed member comes back at the end; the set grows across the switch again.
        set.insert(id(expected.front()));
        kept.push_back(expected.front());
        for (int i = 0; i < limit + 1; ++i) {
            set.insert(id(30000 + i));
            kept.push_back(30000 + i);
        }
        EXPECT_EQ(keys(set), kept);
        EXPECT_EQ(set.toVector().size(), kept.size());
        for (const std::int64_t key : kept)
            EXPECT_TRUE(set.contains(id(key))) << key;
    }
}

TEST_F(ObjectIDSetTest, EqualityIgnoresOrderAndHowTheSetGotThere)
{
    ObjectIDSet small;
    ObjectIDSet thinned;
    for (int i = 1; i <= 4; ++i)
        small.insert(id(i));
    // The same four members, reached through a large indexed set emptied down to them.
    for (int i = 100; i > 0; --i)
        thinned.insert(id(i));
    for (int i = 5; i <= 100; ++i)
        thinned.remove(id(i));
    EXPECT_TRUE(small == thinned);
    thinned.remove(id(4));
    EXPECT_TRUE(small != thinned);
    thinned.insert(id(5));
    EXPECT_TRUE(small != thinned);
    thinned.clear();
    EXPECT_TRUE(thinned.isEmpty());
    EXPECT_FALSE(thinned.contains(id(1)));
}

} // namespace
} // namespace store::tests
