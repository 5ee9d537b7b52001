#pragma once

#include "modules/contacts/directory/QXPubDirAPIHandler.h"
#include "modules/contacts/directory/QXPubDirFetcherDelegate.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"

#include <QList>

#include <memory>
#include <utility>
#include <vector>

class QXContextMutable;

// One logical directory search made of a queue of queries: a pass sends the queries one after
// another, each asking for its next page, gathers their persons and hands the whole pass to
// the delegate at once. Main thread only; at most one request in flight. Always held in a
// shared_ptr (the engine watches it as the requests' requester).
class QXPubDirFetcher : public QXAPIDataRequestDelegate, public std::enable_shared_from_this<QXPubDirFetcher> {
public:
    static std::shared_ptr<QXPubDirFetcher> initWithContext(std::shared_ptr<QXContextMutable> context);
    ~QXPubDirFetcher() override;
    QXPubDirFetcher(const QXPubDirFetcher&) = delete;
    QXPubDirFetcher& operator=(const QXPubDirFetcher&) = delete;

    const std::shared_ptr<QXContextMutable>& context() const { return context_; }
    std::shared_ptr<QXPubDirFetcherDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXPubDirFetcherDelegate> delegate) { delegate_ = std::move(delegate); }

    // Cancels the fetch, forgets every recorded offset and appends the query.
    void addQueryToQueue(const QXPubDirQuery& query);
    // Cancels the fetch, forgets every offset and empties the queue.
    void clearQueriesQueue();
    void setQuery(const QXPubDirQuery& query);

    // A pass from the first page of every query; false when nothing was sent (an empty queue
    // or a query without criteria).
    bool startFetch();
    // A pass asking every query for its next page.
    bool continueFetch();
    // Cancels the request in flight and empties the pass's buffer.
    void cancelFetch();
    bool startFetchForQuerryAtIndex(qsizetype index);
    // Whether a query can give a further page.
    bool areMoreResultsPossible() const;

    // The engine's id of the request in flight; -1 after a cancel or an answer, 0 at first.
    qint64 requestId() const { return requestId_; }
    void setRequestId(qint64 requestId);
    qsizetype fetchedQueryIndex() const { return fetchedQueryIndex_; }
    const QList<QXPubDirQuery>& queriesQueue() const { return queriesQueue_; }
    // The next page's offset of each query answered in this search (0: no further page).
    const std::vector<std::pair<QXPubDirQuery, qint64>>& queriesOffsets() const { return queriesOffsets_; }
    const QList<QXPubDirAPIContact>& resultBufferArray() const { return resultBufferArray_; }

    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override;

private:
    explicit QXPubDirFetcher(std::shared_ptr<QXContextMutable> context);
    const qint64* offsetOf(const QXPubDirQuery& query) const;
    void setOffset(const QXPubDirQuery& query, qint64 offset);

    std::shared_ptr<QXContextMutable> context_;
    std::weak_ptr<QXPubDirFetcherDelegate> delegate_;
    QList<QXPubDirQuery> queriesQueue_;
    std::vector<std::pair<QXPubDirQuery, qint64>> queriesOffsets_;
    QList<QXPubDirAPIContact> resultBufferArray_;
    qint64 requestId_ = 0;
    qsizetype fetchedQueryIndex_ = 0;
};
