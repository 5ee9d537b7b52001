// Random sequences of insert, update, delete, save, rollback and reopen, run against the store
// and against a plain in-memory reference; every fetch must answer the same.
#include "StoreTestSupport.h"

#include "platform/store/Predicate.h"
#include "platform/store/TextFolding.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

namespace store::tests {

namespace {

// Drives a store and a pair of plain maps through the same random operations, and after each
// operation checks that the store's counts and fetches agree with what the maps predict. One state
// mirrors the context with its unsaved changes, the other what the last successful save wrote;
// rollback and reopen copy the second over the first. The handles to live objects belong to one
// context and are looked up again whenever it is replaced or rolled back. The seed fixes the
// sequence of draws, so a failure can be replayed from the seed, step and query in its trace.
struct RefItem {
    QString label; // null: no value
    int rank = 0;
    bool flag = false;
    qint64 group = 0; // key of the group, 0 for none
};

// Items and groups have separate maps because an item and a group may carry the same key.
struct RefState {
    std::map<qint64, RefItem> items;
    std::map<qint64, QString> groups; // key → title
};

std::shared_ptr<Model> differentialModel()
{
    auto model = Model::create();
    model->addEntity(QStringLiteral("Item"))
        .addAttribute(QStringLiteral("label"), AttributeType::String)
        .addAttribute(Attribute::make(QStringLiteral("rank"), AttributeType::Integer32).setIndexed())
        .addAttribute(QStringLiteral("flag"), AttributeType::Boolean)
        .addToOne(QStringLiteral("group"), QStringLiteral("Group"), QStringLiteral("items"));
    model->addEntity(QStringLiteral("Group"))
        .addAttribute(QStringLiteral("title"), AttributeType::String)
        .addToMany(QStringLiteral("items"), QStringLiteral("Item"), QStringLiteral("group"));
    // A returned error fails the test. The two relationships name each other as inverses, which is
    // what lets moveItem set either end and expect both to change.
    EXPECT_FALSE(model->finalize());
    return model;
}

// The last entry is a null string, not an empty one, so about one draw in seven gives an item
// without a label.
const QStringList kLabels{QStringLiteral("Łał"), QStringLiteral("lala"), QStringLiteral("ŁÓDŹ"),
                          QStringLiteral("óla"), QStringLiteral("x"), QStringLiteral("Ala"), QString()};
// insertGroup draws with pick(2), so a title added here is not used until that number changes too.
// Several groups may share a title.
const QStringList kTitles{QStringLiteral("g1"), QStringLiteral("g2")};

// The predicate and the function must state the same condition. The function also gets the whole
// state, because a group's title is not held in the item.
struct ItemQuery {
    const char* label;
    Predicate predicate;
    std::function<bool(const RefItem&, const RefState&)> matches;
};

// Null labels need care in a new query: here they match neither LIKE nor CONTAINS, but do match
// "label != Ala". The helper lambdas are captured by value because the queries outlive this call.
std::vector<ItemQuery> itemQueries()
{
    const auto cd = ComparisonOption::CaseInsensitive | ComparisonOption::DiacriticInsensitive;
    auto fold = [](const QString& s, ComparisonOptions o) { return TextFolding::fold(s, o); };
    // An item without a group yields a null title, which differs from "g1", so the query on
    // group.title leaves it out.
    auto title = [](const RefItem& i, const RefState& s) {
        auto g = s.groups.find(i.group);
        return g == s.groups.end() ? QString() : g->second;
    };
    return {
        {"all", Predicate(), [](const RefItem&, const RefState&) { return true; }},
        {"rank < 5", key(QStringLiteral("rank")) < 5, [](const RefItem& i, const RefState&) { return i.rank < 5; }},
        {"rank >= 3 AND flag", key(QStringLiteral("rank")) >= 3 && key(QStringLiteral("flag")) == true,
         [](const RefItem& i, const RefState&) { return i.rank >= 3 && i.flag; }},
        {"rank IN {1,3,5} OR NOT flag", in(key(QStringLiteral("rank")), QVariantList{1, 3, 5}) || !(key(QStringLiteral("flag")) == true),
         [](const RefItem& i, const RefState&) { return i.rank == 1 || i.rank == 3 || i.rank == 5 || !i.flag; }},
        {"group == nil", key(QStringLiteral("group")) == nullptr, [](const RefItem& i, const RefState&) { return i.group == 0; }},
        {"group.title == g1", key(QStringLiteral("group.title")) == QStringLiteral("g1"),
         [title](const RefItem& i, const RefState& s) { return title(i, s) == QStringLiteral("g1"); }},
        {"label LIKE[cd] *l*", like(key(QStringLiteral("label")), QStringLiteral("*l*"), cd),
         [fold, cd](const RefItem& i, const RefState&) { return !i.label.isNull() && fold(i.label, cd).contains(QLatin1Char('l')); }},
        {"label CONTAINS[c] ł", contains(key(QStringLiteral("label")), QStringLiteral("Ł"), ComparisonOption::CaseInsensitive),
         [fold](const RefItem& i, const RefState&) {
             // Only case is folded, so "ŁÓDŹ" matches through its lowered ł, while "lala" does
             // not: a plain l stays distinct from ł.
             return !i.label.isNull() && fold(i.label, ComparisonOption::CaseInsensitive).contains(QStringLiteral("ł"));
         }},
        {"label == nil", key(QStringLiteral("label")) == nullptr, [](const RefItem& i, const RefState&) { return i.label.isNull(); }},
        {"label != Ala", key(QStringLiteral("label")) != QStringLiteral("Ala"),
         [](const RefItem& i, const RefState&) { return i.label != QStringLiteral("Ala"); }},
    };
}

class Differential {
public:
    // Members with initializers, model_ among them, are ready before this body runs, so open() can
    // use them.
    explicit Differential(unsigned seed) : random_(seed) { open(); }

    void run(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            // The limits below are cumulative: 30 in 100 insert an item, 6 a group, 20 update, 12
            // move, 8 and 3 delete, 11 save, 5 reopen, 5 roll back. A draw of 60 passes 56 and
            // lands under 68, so it moves an item. Adding or reordering a pick() anywhere changes
            // what each seed plays.
            const int op = pick(100);
            if (op < 30)
                insertItem();
            else if (op < 36)
                insertGroup();
            else if (op < 56)
                updateItem();
            else if (op < 68)
                moveItem();
            else if (op < 76)
                deleteItem();
            else if (op < 79)
                deleteGroup();
            else if (op < 90)
                save();
            else if (op < 95)
                reopen();
            else
                rollback();
            // Runs after unsaved steps too, so fetches must take pending changes into account.
            compare(step);
            // A failed ASSERT leaves only the function it stands in; this check is what ends the
            // run.
            if (::testing::Test::HasFailure())
                return;
        }
    }

private:
    // Both ends are included, so the result is 0 to n - 1 and n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    template <class Map>
    qint64 anyKey(const Map& map)
    {
        // Returns before pick(0), whose range would be invalid. The 0 doubles as "no key" for the
        // callers, which relies on real keys not being 0.
        if (map.empty())
            return 0;
        auto it = map.begin();
        std::advance(it, pick(int(map.size())));
        return it->first;
    }

    void open()
    {
        coordinator_ = openCoordinator(model_, temp_.path());
        context_ = Context::create(coordinator_);
        relink();
    }

    // Objects of the current context for the saved rows (keys are per entity hierarchy).
    void relink()
    {
        // Handles to objects inserted but not saved must go as well, so the maps are emptied
        // rather than updated.
        itemObjects_.clear();
        groupObjects_.clear();
        // at() finds each ID because insertItem records it before the key can reach saved_.
        for (const auto& [pk, item] : saved_.items)
            itemObjects_[pk] = context_->objectWithID(itemIds_.at(pk));
        for (const auto& [pk, title] : saved_.groups)
            groupObjects_[pk] = context_->objectWithID(groupIds_.at(pk));
    }

    void insertItem()
    {
        auto o = context_->insertNewObjectForEntityForName(QStringLiteral("Item"));
        // The key is read before any save and identifies the item from then on, so a save must not
        // change it.
        const qint64 pk = o->objectID().primaryKey();
        itemIds_[pk] = o->objectID();
        itemObjects_[pk] = o;
        RefItem item;
        item.label = kLabels[pick(int(kLabels.size()))];
        item.rank = pick(10);
        item.flag = pick(2) == 1;
        o->setValueForKey(item.label, QStringLiteral("label"));
        o->setValueForKey(item.rank, QStringLiteral("rank"));
        o->setValueForKey(item.flag, QStringLiteral("flag"));
        // Half the items start without a group, and more while no group exists, since anyKey then
        // gives 0 as well.
        if (const qint64 g = pick(2) ? anyKey(current_.groups) : 0) {
            o->setObjectForKey(groupObjects_.at(g), QStringLiteral("group"));
            item.group = g;
        }
        current_.items[pk] = item;
    }

    void insertGroup()
    {
        auto o = context_->insertNewObjectForEntityForName(QStringLiteral("Group"));
        const qint64 pk = o->objectID().primaryKey();
        groupIds_[pk] = o->objectID();
        groupObjects_[pk] = o;
        const QString title = kTitles[pick(2)];
        o->setValueForKey(title, QStringLiteral("title"));
        current_.groups[pk] = title;
    }

    void updateItem()
    {
        const qint64 pk = anyKey(current_.items);
        if (!pk)
            return;
        RefItem& item = current_.items[pk];
        switch (pick(3)) {
        case 0:
            item.label = kLabels[pick(int(kLabels.size()))];
            itemObjects_.at(pk)->setValueForKey(item.label, QStringLiteral("label"));
            break;
        case 1:
            item.rank = pick(10);
            itemObjects_.at(pk)->setValueForKey(item.rank, QStringLiteral("rank"));
            break;
        // The flag is flipped rather than drawn, so this case changes the value each time; the
        // other two may draw the old one again.
        default:
            item.flag = !item.flag;
            itemObjects_.at(pk)->setValueForKey(item.flag, QStringLiteral("flag"));
            break;
        }
    }

    void moveItem()
    {
        const qint64 pk = anyKey(current_.items);
        if (!pk)
            return;
        const qint64 g = pick(3) ? anyKey(current_.groups) : 0;
        current_.items[pk].group = g;
        // With g at 0 there is no group whose end could be used, so the item's own end is cleared.
        // Going through items must also take the item out of its former group, which compare()
        // sees in the group counts.
        if (pick(2) || !g)
            itemObjects_.at(pk)->setObjectForKey(g ? groupObjects_.at(g) : nullptr, QStringLiteral("group"));
        else // through the other end
            groupObjects_.at(g)->addObjectForKey(itemObjects_.at(pk), QStringLiteral("items"));
    }

    void deleteItem()
    {
        const qint64 pk = anyKey(current_.items);
        if (!pk)
            return;
        // The handle stays in itemObjects_ but is not looked up again, since keys are drawn from
        // current_.
        context_->deleteObject(itemObjects_.at(pk));
        current_.items.erase(pk);
    }

    void deleteGroup()
    {
        const qint64 pk = anyKey(current_.groups);
        if (!pk)
            return;
        context_->deleteObject(groupObjects_.at(pk));
        current_.groups.erase(pk);
        // The items outlive their group. The reference has no list of members per group, so it
        // walks the items to clear the key.
        for (auto& [key, item] : current_.items) {
            if (item.group == pk)
                item.group = 0; // nullify
        }
    }

    void save()
    {
        auto error = context_->save();
        // On failure this returns before the copy, so saved_ only ever holds a state whose save
        // succeeded.
        ASSERT_FALSE(error) << error->description.toStdString();
        saved_ = current_;
    }

    void reopen()
    {
        // Context and coordinator are released without a save, so pending changes are expected to
        // be lost and the file is read through new ones.
        context_.reset();
        coordinator_.reset();
        current_ = saved_;
        open();
    }

    void rollback()
    {
        context_->rollback();
        current_ = saved_;
        // Needed after a rollback because saved objects may have been deleted and new ones
        // inserted since the handles were taken.
        relink();
    }

    void compare(int step)
    {
        SCOPED_TRACE(step);
        for (const ItemQuery& q : itemQueries()) {
            SCOPED_TRACE(q.label);
            // Sorted by rank (descending), ties in key order, with a window.
            std::vector<std::pair<int, qint64>> expected;
            for (const auto& [pk, item] : current_.items) {
                if (q.matches(item, current_))
                    expected.push_back({item.rank, pk});
            }
            // Items of (rank, key) (3,1), (7,4), (7,2) come out as keys 2, 4, 1. Keys are unique,
            // so the order is total. The request names only rank; key order among ties is demanded
            // of the store.
            std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
                return a.first != b.first ? a.first > b.first : a.second < b.second;
            });
            FetchRequest request(QStringLiteral("Item"));
            request.setPredicate(q.predicate);
            request.setSortDescriptors({SortDescriptor(QStringLiteral("rank"), false)});
            ASSERT_EQ(context_->countForFetchRequest(request).value, qint64(expected.size()));
            auto result = context_->executeFetchRequest(request);
            ASSERT_TRUE(result.ok());
            // Must stop on a mismatch, since the loop indexes result.objects by the expected size.
            ASSERT_EQ(result.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const auto& o = result.objects[i];
                const RefItem& item = current_.items.at(expected[i].second);
                ASSERT_EQ(o->objectID().primaryKey(), expected[i].second);
                // Qt treats a null and an empty QString as equal, so it is the "label == nil"
                // query that tells them apart.
                EXPECT_EQ(o->stringForKey(QStringLiteral("label")), item.label);
                EXPECT_EQ(o->int32ForKey(QStringLiteral("rank")), item.rank);
                EXPECT_EQ(o->boolForKey(QStringLiteral("flag")), item.flag);
                auto group = o->objectForKey(QStringLiteral("group"));
                EXPECT_EQ(group ? group->objectID().primaryKey() : 0, item.group);
            }
            request.setFetchOffset(1);
            request.setFetchLimit(2);
            auto window = context_->executeFetchRequest(request);
            // Skipping one and taking two leaves 0 rows of 1, 1 of 2, and 2 of 3 or more. The test
            // for more than one keeps the unsigned subtraction from wrapping when nothing matched.
            const std::size_t windowSize = expected.size() > 1 ? std::min<std::size_t>(2, expected.size() - 1) : 0;
            ASSERT_EQ(window.size(), windowSize);
            for (std::size_t i = 0; i < windowSize; ++i)
                EXPECT_EQ(window.objects[i]->objectID().primaryKey(), expected[i + 1].second);
        }
        // Groups: by their number of items.
        std::map<qint64, int> counts;
        for (const auto& [pk, item] : current_.items) {
            if (item.group)
                ++counts[item.group];
        }
        FetchRequest crowded(QStringLiteral("Group"));
        crowded.setPredicate(key(QStringLiteral("items.@count")) > 1);
        std::vector<qint64> expectedGroups;
        for (const auto& [pk, title] : current_.groups) {
            // For a group without items, counts[pk] adds an entry of 0, so it is left out here.
            if (counts[pk] > 1)
                expectedGroups.push_back(pk);
        }
        std::vector<qint64> groups;
        for (const auto& o : context_->executeFetchRequest(crowded).objects) {
            groups.push_back(o->objectID().primaryKey());
            EXPECT_EQ(o->countForKey(QStringLiteral("items")), counts[o->objectID().primaryKey()]);
        }
        // The request sets no sort, yet the lists are compared in order: the groups must come back
        // by ascending key, as the map yields them.
        EXPECT_EQ(groups, expectedGroups);
    }

    // Members are destroyed in reverse order, so the object handles, the context and the
    // coordinator are released before the temporary store.
    std::mt19937 random_;
    TempStore temp_;
    std::shared_ptr<Model> model_ = differentialModel();
    std::shared_ptr<Coordinator> coordinator_;
    std::shared_ptr<Context> context_;
    RefState current_;
    RefState saved_;
    // IDs are kept for the whole run, also for deleted rows, because relink() needs them after the
    // object handles are cleared.
    std::map<qint64, ObjectID> itemIds_;
    std::map<qint64, ObjectID> groupIds_;
    std::map<qint64, ObjectPtr> itemObjects_;
    std::map<qint64, ObjectPtr> groupObjects_;
};

} // namespace

TEST(StoreDifferential, RandomSequencesMatchTheReference)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        // The temporary is destroyed at the end of this statement, so each seed starts with a
        // store of its own.
        Differential(seed).run(150);
        if (HasFailure())
            return;
    }
}

} // namespace store::tests
