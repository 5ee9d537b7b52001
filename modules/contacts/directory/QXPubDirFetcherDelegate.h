#pragma once

#include "modules/contacts/directory/QXPubDirAPIContact.h"

#include <QList>

class QXPubDirFetcher;

// The owner of a directory query queue, told on the main thread.
class QXPubDirFetcherDelegate {
public:
    virtual ~QXPubDirFetcherDelegate() = default;
    // A pass ended: every person of the pass, the first query's first, and whether any query
    // can give a further page.
    virtual void pubDirFetcherDidFetchUsersWithMoreResultsPossible(QXPubDirFetcher& /*fetcher*/,
                                                                  const QList<QXPubDirAPIContact>& /*users*/,
                                                                  bool /*more*/)
    {
    }
    // The directory answered a query with a non-zero status (`status`), or the request failed
    // on its way (kQXPubDirFetcherConnectionFailed); the pass stopped.
    virtual void pubDirFetcherDidFailWithError(QXPubDirFetcher& /*fetcher*/, qint64 /*status*/) {}
};

// The failure code of a search request that got no answer.
inline constexpr qint64 kQXPubDirFetcherConnectionFailed = -1;
