#pragma once

#include "platform/foundation/Error.h"

#include <QString>

#include <memory>

class QXImageControllerInterface;
class QXImageRequest;

// The domain of a failed avatar download's error; its code is the HTTP status.
inline const QString kQXAvatarAPIErrorDomain = QStringLiteral("AvatarAPIError");

// A listener of the shared image controller: told when a fetch it waits for has finished (the
// image is then in the controller's caches) or failed.
class QXImageControllerListener {
public:
    virtual ~QXImageControllerListener() = default;
    virtual void imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                                 const std::shared_ptr<QXImageRequest>& request) = 0;
    virtual void imageControllerDidFailRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>&) {}
    // An avatar download that failed, with its error (an "AvatarAPIError" carries the HTTP
    // status: 204 means the number has no avatar). Listeners that do not take the error hear
    // the two-argument form.
    virtual void imageControllerDidFailRequestWithError(QXImageControllerInterface* controller,
                                                        const std::shared_ptr<QXImageRequest>& request,
                                                        const fnd::Error&)
    {
        imageControllerDidFailRequest(controller, request);
    }
};
