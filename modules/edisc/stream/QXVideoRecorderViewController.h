#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ViewController.h"

#include <QVariantMap>

#include <memory>

// Records a video with the device's camera and hands the recording to a new stream manager.
// The quality it records at follows the connection: medium on Wi-Fi, low on a cellular
// network. This build has no camera that records video: showing the camera tells the user so.
class QXVideoRecorderViewController : public ui::ViewController {
public:
    // The camera's video qualities.
    enum VideoQuality : int { VideoQualityHigh = 0, VideoQualityMedium = 1, VideoQualityLow = 2 };

    QXVideoRecorderViewController() = default;
    ~QXVideoRecorderViewController() override;

    void showCameraForViewControler(ui::ViewController* host);

    // Follows the internet connection's reachability from now on and applies it at once.
    void checkForConnectionType();
    void reachabilityChanged(const fnd::Notification& notification);
    void updateWithReachability(const net::Reachability& reachability);

    // The camera's recording: "UIImagePickerControllerMediaURL" names the local file, whose bytes
    // go to a new stream manager. Anything else (no file, not a local file) sends nothing.
    void imagePickerControllerDidFinishPickingMediaWithInfo(const QVariantMap& info);

    VideoQuality videoQuality() const { return videoQuality_; }

private:
    VideoQuality videoQuality_ = VideoQualityMedium;
    std::shared_ptr<net::Reachability> reachability_;
    fnd::NotificationCenter::Token observation_ = 0;
};
