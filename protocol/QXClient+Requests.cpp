// Requests of the session's screens: out at once, held for the next login, or dropped.
#include "protocol/QXClient.h"

#include "protocol/QXNetwork.h"

#include <utility>

void QXClient::sendRequest(qint32 sequenceNumber, std::function<void(QXNetwork&)> write)
{
    if (isLoggedIn_) {
        write(*qxNetwork_);
        return;
    }
    // Written to no connection, the request would be lost without a word: the login the client
    // is working towards takes it, or its caller hears it did not go.
    if (isReconnecting()) {
        heldRequests_.push_back({sequenceNumber, std::move(write)});
        return;
    }
    reportDroppedRequests({sequenceNumber});
}

void QXClient::writeHeldRequests()
{
    std::vector<qint32> dropped;
    for (HeldRequest& request : std::exchange(heldRequests_, {})) {
        // The connection may have gone while the earlier ones were written.
        if (isLoggedIn_)
            request.write(*qxNetwork_);
        else
            dropped.push_back(request.sequenceNumber);
    }
    reportDroppedRequests(std::move(dropped));
}

void QXClient::dropHeldRequests()
{
    std::vector<qint32> dropped;
    for (const HeldRequest& request : std::exchange(heldRequests_, {}))
        dropped.push_back(request.sequenceNumber);
    reportDroppedRequests(std::move(dropped));
}

void QXClient::reportDroppedRequests(std::vector<qint32> sequenceNumbers)
{
    std::erase(sequenceNumbers, 0);
    if (sequenceNumbers.empty())
        return;
    // Heard from the event loop: the drop may come from inside an observer's call (a logout
    // made while it hears of an event), and the caller has its sequence number by then.
    fnd::dispatchMain([weak = weak_from_this(), sequenceNumbers = std::move(sequenceNumbers)] {
        for (const qint32 sequenceNumber : sequenceNumbers)
            if (const auto self = weak.lock())
                self->multicastDelegate_->invoke(&QXClientDelegate::clientDidDropRequestWithSequenceNumber, *self,
                                                 sequenceNumber);
    });
}
