#pragma once

#include "platform/ui/NotificationPresenter.h"

#include <QHash>
#include <QObject>

namespace ui {

// NotificationPresenter over org.freedesktop.Notifications: the notification's body and action
// title are shown; choosing the notification (its default action) calls `opened`.
class DesktopNotificationPresenter : public QObject, public NotificationPresenter {
    Q_OBJECT
public:
    DesktopNotificationPresenter();
    ~DesktopNotificationPresenter() override;

    void presentNotification(const LocalNotification& notification, std::function<void()> opened) override;

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    bool connected_ = false;
    QHash<uint, std::function<void()>> pending_;
};

} // namespace ui
