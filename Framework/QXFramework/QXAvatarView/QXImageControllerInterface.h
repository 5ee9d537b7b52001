#pragma once

#include "platform/ui/Image.h"

#include <QtGlobal>

#include <memory>

class QXImageControllerListener;
class QXImageRequest;

// What the kit's views use of the shared image controller, which the image subsystem builds
// and registers at start-up. Main thread only.
class QXImageControllerInterface {
public:
    virtual ~QXImageControllerInterface() = default;

    // The request's image from the memory or disk cache; null when neither holds it (a fetch
    // then starts).
    virtual ui::Image imageForRequest(const std::shared_ptr<QXImageRequest>& request) = 0;
    // The listener hears no further results.
    virtual void unregisterListener(QXImageControllerListener* listener) = 0;
    // The image with its colour channels multiplied by `factor`, cached so the same image and
    // factor give the same image again.
    virtual ui::Image imageByMultiblyingWithRGB(const ui::Image& image, float factor) = 0;
    // No avatar is fetched for the number again (the avatar server said it has none). Kits
    // without avatars ignore it.
    virtual void addUinToBlacklist(qint64 /*uin*/) {}

    // The registered shared controller; null until the image subsystem registers one.
    static std::shared_ptr<QXImageControllerInterface> sharedImageController();
    static void setSharedImageController(std::shared_ptr<QXImageControllerInterface> controller);
};
