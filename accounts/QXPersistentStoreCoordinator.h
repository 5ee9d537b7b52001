#pragma once

#include "platform/store/Coordinator.h"

// The store coordinator of every store of the system. Object contexts come new for every
// request (strategy 0) or from a pool of idle contexts given back by earlier users (strategy 1,
// the default); the pool is guarded by a lock, so contexts may be taken and given back on any
// thread.
class QXPersistentStoreCoordinator : public store::Coordinator {
public:
    enum : int { QXNewContextPerRequest = NewContextPerRequest, QXContextPool = ContextPool };

    static std::shared_ptr<QXPersistentStoreCoordinator> initWithManagedObjectModel(
        std::shared_ptr<const store::Model> model);
    static std::shared_ptr<QXPersistentStoreCoordinator> initWithManagedObjectModelManagedObjectContextStrategy(
        std::shared_ptr<const store::Model> model, int strategy);

    // newManagedObjectContext and releaseManagedObjectContext come from the platform
    // coordinator: a context owned by the caller (none for an unknown strategy), and its return
    // (to the pool for strategy 1; none is ignored).

private:
    QXPersistentStoreCoordinator(std::shared_ptr<const store::Model> model, int strategy);
};
