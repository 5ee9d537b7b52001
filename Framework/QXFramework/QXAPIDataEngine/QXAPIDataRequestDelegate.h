#pragma once

#include <memory>

class QXAPIDataRequest;

// The requester of a QXAPIDataRequest. Told once, on the main thread, when its request is
// over; it reads `result` and `error` from the request and tells its requests apart by type
// or by id.
class QXAPIDataRequestDelegate {
public:
    virtual ~QXAPIDataRequestDelegate() = default;
    virtual void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) = 0;
};
