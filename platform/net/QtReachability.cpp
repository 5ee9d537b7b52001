/*
 * Turns Qt's network information into a NetworkStatus and reports changes in it. The constructor
 * finds a backend, takes a first status and subscribes to the backend's signals; each signal
 * recomputes the status, and only a difference from lastStatus_ goes on to the base class for
 * posting. The notifier switch gates posting alone, not the subscription.
 */
#include "platform/net/QtReachability.h"

#include "platform/foundation/Log.h"

#include <QCoreApplication>
#include <QNetworkInformation>

namespace net {

namespace {

QNetworkInformation* loadNetworkInformation()
{
    if (auto* info = QNetworkInformation::instance())
        return info;
    // The default loader picks nothing without a desktop session; ask by name instead.
    if (QNetworkInformation::loadBackendByName(u"glib"))
        return QNetworkInformation::instance();
    for (const QString& backend : QNetworkInformation::availableBackends()) {
        if (QNetworkInformation::loadBackendByName(backend))
            return QNetworkInformation::instance();
    }
    qCInfo(lcQXNet) << "no network-information backend; reachability assumed";
    return nullptr;
}

NetworkStatus statusOf(const QNetworkInformation* info)
{
    // A null info means no backend, the case in which reachability is assumed.
    if (!info)
        return NetworkStatus::ReachableViaWiFi;
    return QtReachability::statusFor(info->reachability(), info->transportMedium());
}

} // namespace

QtReachability::QtReachability() : context_(std::make_unique<QObject>())
{
    QNetworkInformation* info = loadNetworkInformation();
    // The slots run on the thread of context_, so it moves to the application's thread even when
    // first use happens on a worker.
    if (auto* app = QCoreApplication::instance(); app && context_->thread() != app->thread())
        context_->moveToThread(app->thread());
    lastStatus_ = statusOf(info);
    if (!info)
        return;
    // One change of network can raise both signals, and some leave the status as it was: Online to
    // Site on Ethernet is ReachableViaWiFi both times, so nothing is posted.
    auto changed = [this] {
        const NetworkStatus now = currentReachabilityStatus();
        if (now == lastStatus_)
            return;
        // Stored even while the notifier is stopped, so a change missed then is not posted after a
        // later start.
        lastStatus_ = now;
        postReachabilityChanged();
    };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, context_.get(), changed);
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, context_.get(), changed);
}

QtReachability::~QtReachability() = default;

NetworkStatus QtReachability::currentReachabilityStatus() const
{
    return statusOf(QNetworkInformation::instance());
}

bool QtReachability::startNotifier()
{
    setNotifierRunning(true);
    return true;
}

void QtReachability::stopNotifier()
{
    setNotifierRunning(false);
}

NetworkStatus QtReachability::statusFor(QNetworkInformation::Reachability reachability,
                                        QNetworkInformation::TransportMedium transport)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
        return NetworkStatus::NotReachable;
    // Unknown counts as reachable, so Unknown over Cellular gives ReachableViaWWAN, while Local
    // over Cellular gives NotReachable.
    case QNetworkInformation::Reachability::Unknown:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        break;
    }
    return transport == QNetworkInformation::TransportMedium::Cellular ? NetworkStatus::ReachableViaWWAN
                                                                       : NetworkStatus::ReachableViaWiFi;
}

bool QtReachability::hasBackend() const
{
    return QNetworkInformation::instance() != nullptr;
}

} // namespace net
