/*
 * Runs web requests strictly in queue order. getData pairs a request with the handler class for
 * its type and appends an operation, and a start posted to the main loop then runs the front one.
 * That operation stays at the front while it runs; its call to operationDidFinish removes it and
 * posts the next start. One recursive mutex guards the queue, the id counter, the handler map and
 * both flags.
 */
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandler.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <vector>

QXAPIDataEngine::QXAPIDataEngine(std::weak_ptr<QXContext> context) : context_(std::move(context)) {}

QXAPIDataEngine::~QXAPIDataEngine() = default;

std::uint32_t QXAPIDataEngine::getData(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (!request)
        return 0;
    // The lock must be recursive: registerAPIHandlers takes it again on this thread.
    std::lock_guard lock(lock_);
    registerAPIHandlers();
    const auto found = apiHandlers_.constFind(request->requestType());
    if (found == apiHandlers_.constEnd()) {
        qCWarning(lcQXNet) << "no handler for request type" << request->requestType();
        return 0;
    }
    // Numbered only once a handler is found, so a refused request uses up no id.
    request->setRequestId(++generatedId_);
    // The operation holds the context strongly but the engine weakly, so a queued operation never
    // keeps its own engine alive.
    operationQueue_.push_back(std::make_shared<QXAPIDataOperation>(context_.lock(), request, *found,
                                                                   weak_from_this()));
    scheduleNextOperation();
    return request->requestId();
}

void QXAPIDataEngine::registerAPIHandlerForRequestTypes(const QXAPIHandlerClass& handlerClass,
                                                        const QStringList& types)
{
    if (!handlerClass.isValid())
        return;
    std::lock_guard lock(lock_);
    for (const QString& type : types)
        apiHandlers_.insert(type, handlerClass);
}

void QXAPIDataEngine::registerAPIHandlers()
{
    std::lock_guard lock(lock_);
    // The registry runs on the first getData at the latest, so a type mapped by hand before that
    // is replaced if a registry class claims it too.
    if (isInitialized_)
        return;
    for (const QXAPIHandlerClass& handlerClass : QXAPIHandler::handlerClasses()) {
        if (handlerClass.registerRequestsInAPIDataEngine)
            handlerClass.registerRequestsInAPIDataEngine(*this);
    }
    isInitialized_ = true;
}

bool QXAPIDataEngine::isInitialized() const
{
    std::lock_guard lock(lock_);
    return isInitialized_;
}

void QXAPIDataEngine::cancelRequestWithId(std::uint32_t requestId)
{
    // The operations are picked under the lock but cancelled outside it: cancelling a running
    // operation waits for the main thread, which may itself be waiting for this lock.
    std::vector<std::shared_ptr<QXAPIDataOperation>> matching;
    {
        std::lock_guard lock(lock_);
        // The search goes on after a match: a request object queued twice, as 4 and then 5,
        // reports 5 from both operations, so 5 cancels both and 4 neither.
        for (const auto& operation : operationQueue_) {
            if (operation->request()->requestId() == requestId)
                matching.push_back(operation);
        }
    }
    for (const auto& operation : matching)
        operation->cancel();
}

void QXAPIDataEngine::cancelRequestsWithIds(const QList<std::uint32_t>& requestIds)
{
    for (const std::uint32_t requestId : requestIds)
        cancelRequestWithId(requestId);
}

void QXAPIDataEngine::cancelRequestsForType(const QString& requestType)
{
    QList<std::uint32_t> ids;
    {
        std::lock_guard lock(lock_);
        for (const auto& operation : operationQueue_) {
            if (operation->request()->requestType() == requestType)
                ids.append(operation->request()->requestId());
        }
    }
    cancelRequestsWithIds(ids);
}

void QXAPIDataEngine::cancelAllRequests()
{
    QList<std::uint32_t> ids;
    {
        std::lock_guard lock(lock_);
        for (const auto& operation : operationQueue_)
            ids.append(operation->request()->requestId());
    }
    cancelRequestsWithIds(ids);
}

void QXAPIDataEngine::cancelRequestsForDelegate(const QXAPIDataRequestDelegate* delegate)
{
    std::lock_guard lock(lock_);
    for (const auto& operation : operationQueue_) {
        // Shares the lock with dataReady, so a detach from another thread waits until a
        // handleResult call in progress has returned.
        if (operation->request()->hasDelegate(delegate))
            operation->request()->setDelegate({});
    }
}

void QXAPIDataEngine::dataReady(const std::shared_ptr<QXAPIDataRequest>& request)
{
    // handleResult runs with the lock held; the requester may call the engine again from it on
    // this thread, while other threads wait.
    std::lock_guard lock(lock_);
    request->requestDidFinished();
}

void QXAPIDataEngine::operationDidFinish(const QXAPIDataOperation* operation)
{
    std::lock_guard lock(lock_);
    const auto it = std::find_if(operationQueue_.begin(), operationQueue_.end(),
                                 [operation](const auto& queued) { return queued.get() == operation; });
    if (it != operationQueue_.end())
        operationQueue_.erase(it);
    scheduleNextOperation();
}

// The caller must hold lock_. Three requests queued before the main loop turns still post one
// start, because startScheduled_ stays set until that start runs.
void QXAPIDataEngine::scheduleNextOperation()
{
    // Operations start from the main loop, never inside the call that queued them or that
    // finished the one before.
    if (startScheduled_ || operationQueue_.empty())
        return;
    startScheduled_ = true;
    std::weak_ptr<QXAPIDataEngine> weak = weak_from_this();
    fnd::dispatchMain([weak] {
        if (const auto engine = weak.lock())
            engine->startNextOperation();
    });
}

void QXAPIDataEngine::startNextOperation()
{
    std::shared_ptr<QXAPIDataOperation> next;
    {
        std::lock_guard lock(lock_);
        startScheduled_ = false;
        // A front operation that is already executing means a request was queued during its run;
        // its own finish schedules the next start.
        if (operationQueue_.empty() || operationQueue_.front()->state() != QXAPIDataOperation::State::Initial)
            return;
        next = operationQueue_.front();
    }
    // Started outside the lock, so handler code building a request doesn't hold up other threads
    // that call the engine.
    next->start();
}
