/*
 * Changes saved in one context are carried into another context of the same coordinator, and what
 * the receiving context then holds, tells its observers and writes is checked. The fixture saves a
 * list with two contacts through the main context, so that other contexts can reach them by object
 * ID. One test merges inside the notification that the second context's save posts; the other
 * brings the IDs of a save out of a worker thread and merges them after the join. A save answers
 * with an error, so a false answer means that it worked.
 */
#include "StoreTestSupport.h"

#include "platform/store/Predicate.h"

#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace store::tests {

namespace {

// The link is set from the contact's side alone, and the tests read it back from the list's
// contacts. The list must belong to the context passed in, so a second context first looks up its
// own object for it by ID.
ObjectPtr contactIn(const std::shared_ptr<Context>& context, const ObjectPtr& list, qlonglong uin)
{
    auto contact = context->insertNewObjectForEntityForName(QStringLiteral("Contact"));
    contact->setValueForKey(uin, QStringLiteral("uin"));
    contact->setObjectForKey(list, QStringLiteral("contactsManager"));
    return contact;
}

} // namespace

class StoreMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        coordinator = openCoordinator(makeContactModel(), temp.path());
        main = Context::create(coordinator);
        list = main->insertNewObjectForEntityForName(QStringLiteral("QXContactsManagerDataModel"));
        list->setValueForKey(QStringLiteral("1234"), QStringLiteral("uin"));
        kept = contactIn(main, list, 1);
        gone = contactIn(main, list, 2);
        ASSERT_FALSE(main->save());
    }

    // Declared first and therefore destroyed last, after the contexts and the coordinator that
    // work on its path.
    TempStore temp;
    std::shared_ptr<Coordinator> coordinator;
    std::shared_ptr<Context> main;
    ObjectPtr list;
    ObjectPtr kept;
    ObjectPtr gone;
};

TEST_F(StoreMergeTest, ASecondContextsSaveIsMergedIntoTheMainContext)
{
    std::vector<fnd::KeyValueChange> contactChanges;
    auto contacts = list->observe(QStringLiteral("contacts"), fnd::ObservingOption::New | fnd::ObservingOption::Old,
                                  [&](const fnd::KeyValueChange& c) { contactChanges.push_back(c); });
    QList<QVariant> uins;
    auto uin = kept->observe(QStringLiteral("uin"), fnd::ObservingOption::New,
                             [&](const fnd::KeyValueChange& c) { uins.append(c.newValue); });
    kept->setValueForKey(qlonglong(77), QStringLiteral("cid")); // unsaved here, kept through the merge

    // The import's context: the same coordinator, its own objects.
    auto second = coordinator->newManagedObjectContext();
    auto theirList = second->objectWithID(list->objectID());
    auto added = contactIn(second, theirList, 3);
    second->objectWithID(kept->objectID())->setValueForKey(qlonglong(10), QStringLiteral("uin"));
    second->deleteObject(second->objectWithID(gone->objectID()));
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Only the second context's saves are listened to, so main's own save further down is not
    // merged into main. No event loop runs before the checks, so the merge has to be finished when
    // second->save() returns.
    fnd::ObserverRegistration merging(center, center.addObserver(kContextDidSaveNotification, second.get(), [&](const fnd::Notification& n) {
        main->mergeChangesFromContextDidSaveNotification(n);
    }));
    ASSERT_FALSE(second->save());
    coordinator->releaseManagedObjectContext(second);

    std::vector<ObjectID> members = list->objectIDsForKey(QStringLiteral("contacts"));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0], kept->objectID());
    EXPECT_EQ(members[1], added->objectID());
    EXPECT_EQ(main->objectWithID(added->objectID())->int64ForKey(QStringLiteral("uin")), 3);
    EXPECT_EQ(gone->managedObjectContext(), nullptr); // deleted there: gone here
    // The merge goes attribute by attribute: uin takes the saved 10, while cid keeps the unsaved
    // 77, which is why the object still counts as updated.
    EXPECT_EQ(kept->int64ForKey(QStringLiteral("uin")), 10);
    EXPECT_EQ(kept->int64ForKey(QStringLiteral("cid")), 77);
    EXPECT_TRUE(kept->isUpdated());
    EXPECT_EQ(uins, QList<QVariant>{QVariant(qlonglong(10))});

    // The list went from kept, gone to kept, added: one removal, then one insertion, each carrying
    // its member in a list.
    ASSERT_EQ(contactChanges.size(), 2u);
    EXPECT_EQ(contactChanges[0].kind, fnd::KeyValueChange::Removal);
    EXPECT_EQ(fnd::objectFromVariant<Object>(contactChanges[0].oldValue.toList().value(0)), gone);
    EXPECT_EQ(contactChanges[1].kind, fnd::KeyValueChange::Insertion);
    EXPECT_EQ(fnd::objectFromVariant<Object>(contactChanges[1].newValue.toList().value(0))->objectID(), added->objectID());

    ASSERT_FALSE(main->save()); // the local change on top of the merged values
    // A new context has none of main's objects, so these values are not simply main's own read
    // back.
    auto fresh = Context::create(coordinator);
    auto check = fresh->objectWithID(kept->objectID());
    EXPECT_EQ(check->int64ForKey(QStringLiteral("uin")), 10);
    EXPECT_EQ(check->int64ForKey(QStringLiteral("cid")), 77);
}

TEST_F(StoreMergeTest, ASaveOnAWorkerThreadIsMergedByItsIDs)
{
    // Filled on the worker and read here only after the join, so the two threads never touch it at
    // once.
    std::optional<ContextSaveInfo> info;
    std::thread worker([&] {
        auto context = coordinator->newManagedObjectContext();
        auto& center = fnd::NotificationCenter::defaultCenter();
        fnd::ObserverRegistration saved(center, center.addObserver(kContextDidSaveNotification, context.get(), [&](const fnd::Notification& n) {
            auto copy = std::any_cast<ContextSaveInfo>(n.payload);
            copy.inserted.clear(); // objects stay on their thread; the IDs travel
            copy.updated.clear();
            copy.deleted.clear();
            info = copy;
        }));
        auto theirList = context->objectWithID(list->objectID());
        for (int i = 0; i < 5; ++i)
            contactIn(context, theirList, 100 + i);
        EXPECT_FALSE(context->save());
        coordinator->releaseManagedObjectContext(context);
    });
    worker.join();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->insertedIDs.size(), 5u);
    main->mergeChangesFromSaveInfo(*info);
    // The two contacts of the fixture and the worker's five; merged contacts are not changes main
    // would have to save.
    EXPECT_EQ(list->countForKey(QStringLiteral("contacts")), 7);
    EXPECT_FALSE(main->hasChanges());
}

} // namespace store::tests
