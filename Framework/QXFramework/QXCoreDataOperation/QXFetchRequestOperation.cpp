/*
 * Runs the configured fetch inside the base class's start() and keeps either the IDs or the error.
 * The setters fill the request beforehand, as main() reads it without a lock.
 */
#include "Framework/QXFramework/QXCoreDataOperation/QXFetchRequestOperation.h"

#include "platform/foundation/Log.h"
#include "platform/store/Context.h"

#include <exception>

QXFetchRequestOperation::QXFetchRequestOperation(std::shared_ptr<store::Coordinator> persistentStoreCoordinator)
    : QXCoreDataOperation(std::move(persistentStoreCoordinator))
{
    request_.setResultType(store::FetchRequest::ResultType::ManagedObjectID);
}

void QXFetchRequestOperation::main()
{
    // start() has checked this already; a cancel arriving since then still saves the fetch.
    if (isCancelled())
        return;
    try {
        const auto context = managedObjectContext();
        // Without a coordinator there is no context, and both result and error stay unset.
        if (!context)
            return;
        store::FetchResult found = context->executeFetchRequest(request_);
        if (found.error)
            error_ = found.error;
        else
            result_ = std::move(found.objectIDs);
    } catch (const std::exception& failure) {
        // A failure inside the fetch ends this operation without a result, never the worker.
        qCWarning(lcQXStore) << "fetch operation failed:" << failure.what();
        result_.reset();
    }
}
