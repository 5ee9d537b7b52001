#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace ui {

class LocalNotification;

// Shows a fired local notification to the user outside the application window. `opened` is
// called (on the main thread) if the user opens it.
class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    virtual void presentNotification(const LocalNotification& notification, std::function<void()> opened) = 0;
};

// Desktop notifications through the freedesktop notification service on the session bus.
// Without a session bus the notification is only logged.
std::shared_ptr<NotificationPresenter> makeDesktopNotificationPresenter();

} // namespace ui
