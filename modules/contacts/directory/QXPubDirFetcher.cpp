/*
 * Runs a queue of search queries as one pass, in which each answer triggers the next request until
 * the queue is done and the delegate gets the gathered persons. startFetchForQuerryAtIndex sends a
 * query and handleResult takes its answer, records the next offset and moves on. The recorded
 * offsets outlive a pass, which is how continueFetch finds the following pages; changing the queue
 * or calling startFetch drops them. requestId_ ties the two halves together: an answer with
 * another id is ignored.
 */
#include "modules/contacts/directory/QXPubDirFetcher.h"

#include "accounts/QXContextMutable.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"

std::shared_ptr<QXPubDirFetcher> QXPubDirFetcher::initWithContext(std::shared_ptr<QXContextMutable> context)
{
    return std::shared_ptr<QXPubDirFetcher>(new QXPubDirFetcher(std::move(context)));
}

QXPubDirFetcher::QXPubDirFetcher(std::shared_ptr<QXContextMutable> context) : context_(std::move(context))
{
    // Registered here so that the engine knows the search type before the first pass can ask for
    // it.
    QXPubDirAPIHandler::registerInContext(context_);
}

QXPubDirFetcher::~QXPubDirFetcher()
{
    if (!context_)
        return;
    if (const auto engine = context_->apiDataEngine()) {
        if (requestId_ > 0)
            engine->cancelRequestWithId(std::uint32_t(requestId_));
        // The last shared owner is gone by now, so shared_from_this() can no longer be used and
        // the raw pointer names the requester.
        engine->cancelRequestsForDelegate(this);
    }
}

void QXPubDirFetcher::addQueryToQueue(const QXPubDirQuery& query)
{
    cancelFetch();
    queriesOffsets_.clear();
    queriesQueue_.append(query);
}

void QXPubDirFetcher::clearQueriesQueue()
{
    cancelFetch();
    queriesOffsets_.clear();
    queriesQueue_.clear();
}

void QXPubDirFetcher::setQuery(const QXPubDirQuery& query)
{
    clearQueriesQueue();
    addQueryToQueue(query);
}

bool QXPubDirFetcher::startFetch()
{
    // Without recorded offsets each query is sent with offset 0; continueFetch differs only in
    // keeping them.
    queriesOffsets_.clear();
    return startFetchForQuerryAtIndex(0);
}

bool QXPubDirFetcher::continueFetch()
{
    return startFetchForQuerryAtIndex(0);
}

void QXPubDirFetcher::cancelFetch()
{
    if (requestId_ > 0 && context_)
        if (const auto engine = context_->apiDataEngine())
            engine->cancelRequestWithId(std::uint32_t(requestId_));
    // Any answer still on its way now fails the id check in handleResult.
    requestId_ = -1;
    resultBufferArray_.clear();
}

const qint64* QXPubDirFetcher::offsetOf(const QXPubDirQuery& query) const
{
    // Queries are compared by their whole content. The pointer returned goes into the vector and
    // may dangle once setOffset adds an entry.
    for (const auto& [known, offset] : queriesOffsets_)
        if (known == query)
            return &offset;
    return nullptr;
}

void QXPubDirFetcher::setOffset(const QXPubDirQuery& query, qint64 offset)
{
    for (auto& [known, recorded] : queriesOffsets_)
        if (known == query) {
            recorded = offset;
            return;
        }
    queriesOffsets_.emplace_back(query, offset);
}

bool QXPubDirFetcher::startFetchForQuerryAtIndex(qsizetype index)
{
    if (index < 0 || index >= queriesQueue_.size())
        return false;
    fetchedQueryIndex_ = index;
    const QXPubDirQuery& query = queriesQueue_.at(index);
    if (query.isEmpty())
        return false;
    const qint64* recorded = offsetOf(query);
    // The offset goes into a copy, because the query as queued is the key of its record; a changed
    // one would not be found again. A recorded 20 is sent as "20", replacing any "offset" the
    // query brought along.
    QXPubDirQuery criteria = query;
    criteria.insert(QStringLiteral("offset"), QString::number(recorded ? *recorded : 0));

    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXPubDirAPISearchUserData, true);
    request->addParamForKey(QVariant::fromValue(criteria), kQXPubDirAPISearchDataParam);
    const auto engine = context_ ? context_->apiDataEngine() : nullptr;
    const std::uint32_t id = engine ? engine->getData(request) : 0;
    // An id of 0 means that nothing was sent; storing it also cancels a request still in flight
    // from before.
    setRequestId(id);
    return id != 0;
}

bool QXPubDirFetcher::areMoreResultsPossible() const
{
    // Offsets of 0 and 40 give true, since the second query has a page left; before any answer
    // there are no records and the result is false.
    for (const auto& entry : queriesOffsets_)
        if (entry.second != 0)
            return true;
    return false;
}

void QXPubDirFetcher::setRequestId(qint64 requestId)
{
    if (requestId_ > 0 && requestId_ != requestId && context_)
        if (const auto engine = context_->apiDataEngine())
            engine->cancelRequestWithId(std::uint32_t(requestId_));
    requestId_ = requestId;
}

void QXPubDirFetcher::handleResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    // Only the answer to the request in flight counts: a cancelled one, or one overtaken by a
    // newer pass or a changed queue, is dropped.
    if (!request || requestId_ <= 0 || qint64(request->requestId()) != requestId_)
        return;
    // Cleared before anything else happens, so that neither the next query nor a delegate starting
    // a new pass cancels a request that has already finished.
    requestId_ = -1;
    // Cancelled with the session: nobody is left to tell of a failure.
    if (QXAPIDataOperation::isCancelledError(request->error()))
        return;
    if (request->requestType() != kQXPubDirAPISearchUserData || fetchedQueryIndex_ >= queriesQueue_.size())
        return;
    // Keeps the fetcher alive through the delegate's calls, which may drop its owner's hold.
    const auto self = shared_from_this();
    if (request->error()) {
        if (const auto target = delegate())
            target->pubDirFetcherDidFailWithError(*this, kQXPubDirFetcherConnectionFailed);
        return;
    }
    const auto* result = request->resultAs<QXPubDirAPIResult>();
    const QXPubDirAPIResult answer = result ? *result : QXPubDirAPIResult();
    // An answer without a status is handled like status 0.
    const qint64 status = answer.status.value_or(0);
    if (status != 0) {
        if (const auto target = delegate())
            target->pubDirFetcherDidFailWithError(*this, status);
        return;
    }
    const QXPubDirQuery query = queriesQueue_.at(fetchedQueryIndex_);
    const qint64* previous = offsetOf(query);
    // A query already known to have no further page is asked again with offset 0 on a
    // continued pass: that answer repeats its first page and is left out.
    if (!(previous && *previous == 0)) {
        // A missing next offset is recorded as 0, which marks this page as the query's last.
        setOffset(query, answer.nextOffset.value_or(0));
        if (answer.users)
            resultBufferArray_.append(*answer.users);
    }
    ++fetchedQueryIndex_;
    if (fetchedQueryIndex_ < queriesQueue_.size()) {
        startFetchForQuerryAtIndex(fetchedQueryIndex_);
        return;
    }
    // The buffer is emptied before the call, so a delegate that starts another pass from inside it
    // begins with an empty one, while the list it was handed stays as it is.
    const QList<QXPubDirAPIContact> users = resultBufferArray_;
    resultBufferArray_.clear();
    if (const auto target = delegate())
        target->pubDirFetcherDidFetchUsersWithMoreResultsPossible(*this, users, areMoreResultsPossible());
}
