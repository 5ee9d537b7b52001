#pragma once

#include <cstdint>

class QXAPIDataRequest;

// Progress of a request's transfer, on the main thread. Both operations are optional.
class QXAPIDataProgressReceiver {
public:
    virtual ~QXAPIDataProgressReceiver() = default;
    // During an upload of the request body: bytes written so far and expected in all.
    virtual void dataRequestDidSendDataOfTotal(QXAPIDataRequest& /*request*/, std::uint64_t /*sent*/,
                                               std::uint64_t /*total*/) {}
    // After each received chunk: body bytes so far and the answer's "Content-Length" (0 when
    // the answer gave none).
    virtual void dataRequestDidReceiveDataOfTotal(QXAPIDataRequest& /*request*/,
                                                  std::uint64_t /*received*/, std::uint64_t /*total*/) {}
};
