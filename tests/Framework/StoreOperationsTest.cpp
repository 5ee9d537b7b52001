/*
 * Runs fetch operations against a store file in a temporary folder and checks what they leave
 * behind: object ids, errors and contexts given back to the coordinator's pool. The fixture saves
 * five notes through its own context, the operations fetch through borrowed ones, and the returned
 * ids are turned into objects of the fixture's context again. The notes must be saved before an
 * operation starts, since a fetch in another context sees only what has reached the store.
 */
#include "Framework/QXFramework/QXCategories/NSManagedObjectContext+QXCategory.h"
#include "Framework/QXFramework/QXCoreDataOperation/QXFetchRequestOperation.h"
#include "platform/foundation/Dispatch.h"
#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Model.h"
#include "platform/store/Predicate.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace storeoperations_test {

class StoreOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto model = store::Model::create();
        model->addEntity(QStringLiteral("Note"))
            .addAttribute(QStringLiteral("title"), store::AttributeType::String)
            .addAttribute(QStringLiteral("rank"), store::AttributeType::Integer32);
        // The set-up calls checked here hand back something that is true on failure, so false
        // means success.
        ASSERT_FALSE(model->finalize());
        coordinator = store::Coordinator::create(model, store::Coordinator::ContextPool);
        ASSERT_FALSE(coordinator->addPersistentStore(folder.filePath(QStringLiteral("notes.db"))));
        mainContext = coordinator->newManagedObjectContext();
        // Ranks 1 to 5 make the filter traceable: rank > 2 leaves 3, 4 and 5, and the descending
        // sort with a limit of 2 leaves 5, then 4.
        for (int rank = 1; rank <= 5; ++rank) {
            auto note = mainContext->insertNewObjectForEntityForName(QStringLiteral("Note"));
            note->setValueForKey(QStringLiteral("note %1").arg(rank), QStringLiteral("title"));
            note->setValueForKey(rank, QStringLiteral("rank"));
        }
        ASSERT_FALSE(mainContext->save());
    }

    std::shared_ptr<QXFetchRequestOperation> fetchOperation()
    {
        auto operation = std::make_shared<QXFetchRequestOperation>(coordinator);
        operation->setEntity(QStringLiteral("Note"));
        operation->setPredicate(store::key(QStringLiteral("rank")) > 2);
        operation->setSortDescriptors({store::SortDescriptor(QStringLiteral("rank"), false)});
        return operation;
    }

    // Declared first and so destroyed last: the fixture lets go of its context and coordinator
    // before the folder with the database is removed.
    QTemporaryDir folder;
    std::shared_ptr<store::Coordinator> coordinator;
    std::shared_ptr<store::Context> mainContext;
};

TEST_F(StoreOperationsTest, FetchOnAWorkerHandsBackIdsForTheCallersContext)
{
    auto operation = fetchOperation();
    operation->setFetchLimit(2);
    fnd::SerialQueue queue(QStringLiteral("fetch"));
    // The call returns only after the block has run, so the operation is finished before the
    // checks read it.
    queue.sync([&] { operation->start(); });

    ASSERT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->error());
    ASSERT_TRUE(operation->result());
    ASSERT_EQ(operation->result()->size(), 2u);
    // The borrowed context is back in the pool.
    EXPECT_GE(coordinator->idleContextCount(), 1u);

    const auto objects = managedObjectsWithIds(*mainContext, *operation->result());
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->size(), 2u);
    EXPECT_EQ((*objects)[0]->int32ForKey(QStringLiteral("rank")), 5);
    EXPECT_EQ((*objects)[1]->int32ForKey(QStringLiteral("rank")), 4);
    EXPECT_EQ((*objects)[0]->objectID(), (*operation->result())[0]);
}

TEST_F(StoreOperationsTest, OperationsOnOneQueueShareThePooledContextOnlyWhileTheyRun)
{
    class ContextSpy : public QXFetchRequestOperation {
    public:
        using QXFetchRequestOperation::QXFetchRequestOperation;
        // Kept only to compare addresses; by the time it is read the context has gone back to the
        // pool.
        store::Context* seen = nullptr;

    protected:
        void main() override
        {
            seen = managedObjectContext().get();
            QXFetchRequestOperation::main();
        }
    };
    auto first = std::make_shared<ContextSpy>(coordinator);
    auto second = std::make_shared<ContextSpy>(coordinator);
    first->setEntity(QStringLiteral("Note"));
    second->setEntity(QStringLiteral("Note"));
    fnd::SerialQueue queue(QStringLiteral("fetch"));
    queue.async([&] { first->start(); });
    queue.async([&] { second->start(); });
    // On a serial queue this empty block runs after both operations, so waiting for it makes their
    // results ready to read.
    queue.sync([] {});
    ASSERT_NE(first->seen, nullptr);
    EXPECT_EQ(first->seen, second->seen);
    EXPECT_EQ(first->result()->size(), 5u);
    EXPECT_EQ(second->result()->size(), 5u);
}

TEST_F(StoreOperationsTest, CancelledOperationBorrowsNothingAndHasNoResult)
{
    auto operation = fetchOperation();
    const std::size_t idleBefore = coordinator->idleContextCount();
    operation->cancel();
    operation->start();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->result());
    EXPECT_FALSE(operation->error());
    EXPECT_EQ(coordinator->idleContextCount(), idleBefore);

    // A context borrowed by an operation that never ran goes back when the operation goes.
    {
        auto unused = fetchOperation();
        ASSERT_TRUE(unused->managedObjectContext());
        // Asking again gives the same context, so one operation borrows once however often it is
        // asked.
        EXPECT_EQ(unused->managedObjectContext(), unused->managedObjectContext());
    }
    // One more idle context than before means the pool had none to lend and made a new one;
    // lending an idle one would only have restored the old count.
    EXPECT_EQ(coordinator->idleContextCount(), idleBefore + 1);
}

TEST_F(StoreOperationsTest, FailedFetchKeepsItsErrorAndNoResult)
{
    auto operation = std::make_shared<QXFetchRequestOperation>(coordinator);
    operation->setEntity(QStringLiteral("NoSuchEntity"));
    operation->start();
    EXPECT_FALSE(operation->result());
    EXPECT_TRUE(operation->error());
}

TEST_F(StoreOperationsTest, ManagedObjectsWithIdsNeedsIds)
{
    EXPECT_FALSE(managedObjectsWithIds(*mainContext, {}));
    EXPECT_FALSE(managedObjectsWithIds(*mainContext, {store::ObjectID()}));
}

} // namespace storeoperations_test
