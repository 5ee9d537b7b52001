/*
 * Keeps the recording quality in step with the network and passes a finished recording on for
 * upload. checkForConnectionType() registers one observer and applies the current status; later
 * notifications reach the same updateWithReachability() through reachabilityChanged(). The picker
 * callback works apart from this: it reads the file and starts a stream manager.
 */
#include "modules/edisc/stream/QXVideoRecorderViewController.h"

#include "modules/edisc/stream/QXStreamManager.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"

#include <QFile>
#include <QUrl>

QXVideoRecorderViewController::~QXVideoRecorderViewController()
{
    // Zero means that no observer was registered. The callback captures this, so it must not
    // outlive the controller.
    if (observation_ != 0)
        fnd::NotificationCenter::defaultCenter().removeObserver(observation_);
}

void QXVideoRecorderViewController::showCameraForViewControler(ui::ViewController*)
{
    checkForConnectionType();
    // No camera of this build records video: the path of a device that cannot.
    auto* alert = new ui::AlertView(QString(),
                                    fnd::localizedString(QStringLiteral(
                                        "Twoje urządzenie nie jest w stanie nagrywać sekwencji video.")),
                                    {}, fnd::localizedString(QStringLiteral("OK")), {});
    alert->show();
}

void QXVideoRecorderViewController::checkForConnectionType()
{
    // Repeated calls keep the first observer, so one change is not handled twice.
    if (observation_ == 0) {
        observation_ = fnd::NotificationCenter::defaultCenter().addObserver(
            net::kNetworkReachabilityChangedNotification, nullptr,
            [this](const fnd::Notification& notification) { reachabilityChanged(notification); });
    }
    reachability_ = net::Reachability::reachabilityForInternetConnection();
    if (!reachability_)
        return;
    reachability_->startNotifier();
    updateWithReachability(*reachability_);
}

void QXVideoRecorderViewController::reachabilityChanged(const fnd::Notification& notification)
{
    // The pointer form of any_cast yields null for a payload of another type instead of throwing.
    if (const auto* changed = std::any_cast<std::shared_ptr<net::Reachability>>(&notification.payload);
        changed && *changed)
        updateWithReachability(**changed);
}

void QXVideoRecorderViewController::updateWithReachability(const net::Reachability& reachability)
{
    // The quality stays as it was here and when nothing is reachable: after a cellular network set
    // low, losing the connection leaves it low until Wi-Fi sets medium.
    if (reachability.connectionRequired())
        return;
    switch (reachability.currentReachabilityStatus()) {
    case net::NetworkStatus::ReachableViaWiFi: videoQuality_ = VideoQualityMedium; break;
    case net::NetworkStatus::ReachableViaWWAN: videoQuality_ = VideoQualityLow; break;
    case net::NetworkStatus::NotReachable: break;
    }
}

void QXVideoRecorderViewController::imagePickerControllerDidFinishPickingMediaWithInfo(const QVariantMap& info)
{
    const QVariant named = info.value(QStringLiteral("UIImagePickerControllerMediaURL"));
    // A string is parsed as a URL, so a bare path without the file scheme is not a local file and
    // is ignored.
    const QUrl url = named.typeId() == QMetaType::QUrl ? named.toUrl() : QUrl(named.toString());
    if (!url.isLocalFile())
        return;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The controller keeps no pointer to the manager; past this call it lives only through the
    // shared pointers it hands out with its requests.
    const auto manager = std::make_shared<QXStreamManager>();
    manager->startNewDialogForVideoDataUpload(file.readAll());
}
