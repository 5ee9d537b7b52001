#pragma once

#include "platform/ui/Image.h"

#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace ui {

// What one pick from the camera or the photo library hands over.
struct PickedMedia {
    enum class Type { Image, Movie };
    Type mediaType = Type::Image;
    Image originalImage;
    Image editedImage;          // the crop the user made, when editing was offered
    QVariantMap mediaMetadata;  // what the camera recorded with a photo just taken; empty otherwise
    QUrl mediaURL;              // a movie's file
};

// The device's camera. A desktop has none unless one is installed: the camera entry of pickers
// then stays away, as on a phone without a camera.
class CameraSource {
public:
    virtual ~CameraSource() = default;

    // Takes one photo (or, when allowed, a recording); `done` gets it, or nothing when the user
    // gave up.
    virtual void captureAllowingVideo(bool allowVideo, std::function<void(std::optional<PickedMedia>)> done) = 0;

    static void setShared(std::shared_ptr<CameraSource> source);
    static std::shared_ptr<CameraSource> shared();
    static bool isCameraAvailable() { return shared() != nullptr; }
};

// The picture encoded as JPEG at a quality from 0 (smallest) to 1 (best).
QByteArray imageJPEGRepresentation(const Image& image, qreal compressionQuality);

} // namespace ui
