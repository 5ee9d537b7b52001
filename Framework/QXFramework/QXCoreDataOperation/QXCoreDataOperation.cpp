/*
 * Manages one run of an operation and the context it borrows. start() calls main(), which may ask
 * for the context; the context is returned to the coordinator after main() or, at the latest, on
 * destruction.
 */
#include "Framework/QXFramework/QXCoreDataOperation/QXCoreDataOperation.h"

#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"

QXCoreDataOperation::QXCoreDataOperation(std::shared_ptr<store::Coordinator> persistentStoreCoordinator)
    : persistentStoreCoordinator_(std::move(persistentStoreCoordinator))
{
}

QXCoreDataOperation::~QXCoreDataOperation()
{
    giveContextBack();
}

void QXCoreDataOperation::start()
{
    // The atomic exchange lets just one caller through, even when two threads start the operation
    // together.
    if (started_.exchange(true))
        return;
    if (!cancelled_)
        main();
    finished_ = true;
    giveContextBack();
}

std::shared_ptr<store::Context> QXCoreDataOperation::managedObjectContext()
{
    std::lock_guard lock(contextMutex_);
    if (!managedObjectContext_ && persistentStoreCoordinator_)
        managedObjectContext_ = persistentStoreCoordinator_->newManagedObjectContext();
    return managedObjectContext_;
}

void QXCoreDataOperation::giveContextBack()
{
    // Moved out under the lock and released after it, so the coordinator is not called with
    // contextMutex_ held; a second call finds nothing to return.
    std::shared_ptr<store::Context> context;
    {
        std::lock_guard lock(contextMutex_);
        context = std::move(managedObjectContext_);
        managedObjectContext_.reset();
    }
    if (context && persistentStoreCoordinator_)
        persistentStoreCoordinator_->releaseManagedObjectContext(context);
}
