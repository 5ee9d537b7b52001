/*
 * Shows local notifications through the desktop's notification service on the session bus. The
 * constructor subscribes to the service's signals; each notification is sent asynchronously, and
 * its `opened` callback is kept in `pending_` under the id the service replies with. A signal
 * carrying that id then either runs the callback or discards it.
 */
#include "platform/ui/DesktopNotificationPresenter.h"

#include "platform/foundation/Log.h"
#include "platform/ui/LocalNotification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace ui {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

std::shared_ptr<NotificationPresenter> makeDesktopNotificationPresenter()
{
    return std::make_shared<DesktopNotificationPresenter>();
}

DesktopNotificationPresenter::DesktopNotificationPresenter()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The slot signatures must match the D-Bus argument types, since they are looked up by string.
    // Only this subscription decides `connected_`, as it is the one that can open a notification.
    connected_ = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                             SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(uint, uint)));
}

DesktopNotificationPresenter::~DesktopNotificationPresenter() = default;

void DesktopNotificationPresenter::presentNotification(const LocalNotification& notification, std::function<void()> opened)
{
    if (!connected_) {
        qCInfo(lcQXUI) << "local notification (no notification service):" << notification.alertBody();
        return;
    }
    QStringList actions{QStringLiteral("default"),
                        notification.alertAction().isEmpty() ? QStringLiteral("Otwórz") : notification.alertAction()};
    // Actions travel as pairs of key and label; an empty list offers nothing to choose.
    if (!notification.hasAction())
        actions.clear();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The argument types form the D-Bus signature, hence the explicit `uint` and `int`. Id 0 asks
    // for a new notification rather than a replacement, and -1 leaves the timeout to the service.
    call << QCoreApplication::applicationName() << uint(0) << QString() << QCoreApplication::applicationName()
         << notification.alertBody() << actions << QVariantMap() << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, opened = std::move(opened)] {
        QDBusPendingReply<uint> reply = *watcher;
        watcher->deleteLater();
        if (reply.isError()) {
            qCWarning(lcQXUI) << "desktop notification failed:" << reply.error().message();
            return;
        }
        pending_.insert(reply.value(), opened);
    });
}

void DesktopNotificationPresenter::onActionInvoked(uint id, const QString&)
{
    auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    // Taken out of the table before the call, so the callback may present another notification
    // without disturbing an iterator in use.
    auto opened = std::move(it.value());
    pending_.erase(it);
    if (opened)
        opened();
}

void DesktopNotificationPresenter::onNotificationClosed(uint id, uint)
{
    pending_.remove(id);
}

} // namespace ui
