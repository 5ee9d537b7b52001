#pragma once

#include <memory>

class QXImageControllerInterface;
class QXImageRequest;

// A listener of the shared image controller: told when a fetch it waits for has finished (the
// image is then in the controller's caches) or failed.
class QXImageControllerListener {
public:
    virtual ~QXImageControllerListener() = default;
    virtual void imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                                 const std::shared_ptr<QXImageRequest>& request) = 0;
    virtual void imageControllerDidFailRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>&) {}
};
