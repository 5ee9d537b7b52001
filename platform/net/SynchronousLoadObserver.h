#pragma once

#include "platform/net/HttpResponse.h"

#include <QByteArray>

#include <cstdint>

namespace net {

// What an observed synchronous load (HttpConnection::sendObservedSynchronousRequest) tells its
// caller while the caller waits, on the caller's own thread. Every operation answers true to go
// on; false stops the load at once (it then ends with URLErrorCancelled).
class SynchronousLoadObserver {
public:
    virtual ~SynchronousLoadObserver() = default;
    // The head of the answer the load ends on (a redirect followed is never told).
    virtual bool loadDidReceiveResponse(const HttpResponse&) { return true; }
    // One piece of the body, decoded. `received` counts the decoded bytes so far, `expected` is
    // the answer's "Content-Length" (-1 when unknown or when the body came compressed).
    virtual bool loadDidReceiveData(const QByteArray& /*chunk*/, std::int64_t /*received*/,
                                    std::int64_t /*expected*/) { return true; }
    // Progress of the request's body: bytes written so far and in all.
    virtual bool loadDidSendBodyData(std::int64_t /*totalBytesWritten*/,
                                     std::int64_t /*totalBytesExpectedToWrite*/) { return true; }
};

} // namespace net
