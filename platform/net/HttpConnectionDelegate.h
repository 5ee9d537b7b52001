#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>

#include <cstdint>

namespace net {

class HttpConnection;
class HttpResponse;

// Events of one HttpConnection, on the main thread, in this order: the response (once per
// answer; again after a redirect is never seen, redirects are followed), body chunks with
// download progress, then exactly one of finish or failure. Upload progress may come any
// time before the response. Nothing is called after HttpConnection::cancel.
class HttpConnectionDelegate {
public:
    virtual ~HttpConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(HttpConnection&, const HttpResponse&) {}
    virtual void connectionDidReceiveData(HttpConnection&, const QByteArray& /*chunk*/) {}
    // `expected` is the answer's "Content-Length", -1 when unknown.
    virtual void connectionDidReceiveBytesOfExpected(HttpConnection&, std::int64_t /*received*/,
                                                     std::int64_t /*expected*/) {}
    virtual void connectionDidSendBodyDataTotalBytesWrittenTotalBytesExpectedToWrite(
        HttpConnection&, std::int64_t /*bytesWritten*/, std::int64_t /*totalBytesWritten*/,
        std::int64_t /*totalBytesExpectedToWrite*/) {}
    virtual void connectionDidFinishLoading(HttpConnection&) {}
    virtual void connectionDidFailWithError(HttpConnection&, const fnd::Error&) {}
};

} // namespace net
