/*
 * Creates store coordinators, choosing the context pool unless the caller names a strategy, and
 * finalises the model before the coordinator receives it.
 */
#include "accounts/QXPersistentStoreCoordinator.h"

#include "platform/foundation/Log.h"
#include "platform/store/Model.h"

std::shared_ptr<QXPersistentStoreCoordinator> QXPersistentStoreCoordinator::initWithManagedObjectModel(
    std::shared_ptr<const store::Model> model)
{
    return initWithManagedObjectModelManagedObjectContextStrategy(std::move(model), QXContextPool);
}

std::shared_ptr<QXPersistentStoreCoordinator>
QXPersistentStoreCoordinator::initWithManagedObjectModelManagedObjectContextStrategy(std::shared_ptr<const store::Model> model,
                                                                                    int strategy)
{
    // The cast finalises the caller's own model, not a copy. A null model skips this step, and a
    // failure is logged before construction goes on.
    if (model && !model->isFinalized()) {
        if (auto error = std::const_pointer_cast<store::Model>(model)->finalize())
            qCWarning(lcQXStore) << "The store model does not finalise:" << error->description;
    }
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<QXPersistentStoreCoordinator>(new QXPersistentStoreCoordinator(std::move(model), strategy));
}

QXPersistentStoreCoordinator::QXPersistentStoreCoordinator(std::shared_ptr<const store::Model> model, int strategy)
    : store::Coordinator(std::move(model), strategy)
{
}
