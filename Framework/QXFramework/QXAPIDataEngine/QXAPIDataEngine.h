#pragma once

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandlerClass.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

class QXAPIDataOperation;
class QXAPIDataRequest;
class QXAPIDataRequestDelegate;
class QXContext;

inline const QString kQXAPIDataEngineErrorDomain = QStringLiteral("QXAPIDataEngine");

enum QXAPIDataEngineErrorCode : int {
    QXAPIDataEngineErrorParametersMissing = 1,    // "Request parameters missing."
    QXAPIDataEngineErrorNoURLRequest = 2,         // the handler built no request
    QXAPIDataEngineErrorTokenNotAllowed = 3,      // the token would leave the configured services
    QXAPIDataEngineErrorDownloadFile = 4,         // the download file can't be made or written
    QXAPIDataEngineErrorNeedsAccessToken = -10053, // "Request needs access-token."
};

// The profile's engine for the REST web clients. Requests run one at a time, in the order they
// were handed over; each is looked after by a fresh instance of the handler class registered
// for its type, and its requester hears of the outcome once, on the main thread.
// Owned by the profile's context (which it does not keep alive); always held in a shared_ptr.
class QXAPIDataEngine : public std::enable_shared_from_this<QXAPIDataEngine> {
public:
    explicit QXAPIDataEngine(std::weak_ptr<QXContext> context);
    ~QXAPIDataEngine();
    QXAPIDataEngine(const QXAPIDataEngine&) = delete;
    QXAPIDataEngine& operator=(const QXAPIDataEngine&) = delete;

    // Queues the request and returns its id (the first request of an engine gets 1); 0 when no
    // handler is registered for its type: then nothing is queued and nobody is told.
    std::uint32_t getData(const std::shared_ptr<QXAPIDataRequest>& request);

    // Maps each type to the class; a later registration of a type replaces the earlier one.
    void registerAPIHandlerForRequestTypes(const QXAPIHandlerClass& handlerClass, const QStringList& types);
    // Has every class of the handler registry register its types (once per engine).
    void registerAPIHandlers();
    bool isInitialized() const;

    // Cancels the waiting or running requests with that id; each is still delivered once, with
    // the cancellation error (unless its requester was detached).
    void cancelRequestWithId(std::uint32_t requestId);
    void cancelRequestsWithIds(const QList<std::uint32_t>& requestIds);
    void cancelRequestsForType(const QString& requestType);
    // Cancels every waiting and running request: the session they were asked for has ended, and
    // its answers must change nothing. Each requester still hears once, with the cancellation
    // error, so that it lets go of what it waited for; none acts on a cancelled answer.
    void cancelAllRequests();
    // Detaches the requester from its queued and running requests: they still run, and nobody
    // hears of them. Safe to call from the requester's destructor.
    void cancelRequestsForDelegate(const QXAPIDataRequestDelegate* delegate);

    // A request is over: tells its requester.
    void dataReady(const std::shared_ptr<QXAPIDataRequest>& request);

    std::shared_ptr<QXContext> context() const { return context_.lock(); }

private:
    friend class QXAPIDataOperation;
    void operationDidFinish(const QXAPIDataOperation* operation);
    void scheduleNextOperation();
    void startNextOperation();

    std::weak_ptr<QXContext> context_;
    mutable std::recursive_mutex lock_;
    std::deque<std::shared_ptr<QXAPIDataOperation>> operationQueue_;
    bool startScheduled_ = false;
    std::uint32_t generatedId_ = 0;
    QHash<QString, QXAPIHandlerClass> apiHandlers_;
    bool isInitialized_ = false;
};
