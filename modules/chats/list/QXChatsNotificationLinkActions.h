#pragma once

#include <QString>

#include <memory>

class QXChatsModuleController;
class QXContextMutable;
class QXServerNotificationsController;

// What a tap on a server notification's link in a message list does: opens the screen or
// chat the notification is about, or answers it, and marks it consumed. One per message list;
// the state of the action under way is overwritten by the next tap. Main thread only.
class QXChatsNotificationLinkActions : public std::enable_shared_from_this<QXChatsNotificationLinkActions> {
public:
    static std::shared_ptr<QXChatsNotificationLinkActions>
    initWithContextAndModuleController(const std::shared_ptr<QXContextMutable>& context,
                                       std::weak_ptr<QXChatsModuleController> moduleController);
    virtual ~QXChatsNotificationLinkActions();

    // A tapped "qx-notification" link (its whole text).
    void notificationLinkTapped(const QString& link);

private:
    QXChatsNotificationLinkActions(const std::shared_ptr<QXContextMutable>& context,
                                   std::weak_ptr<QXChatsModuleController> moduleController);
    std::shared_ptr<QXServerNotificationsController> serverNotifications() const;

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXChatsModuleController> moduleController_;
    QString lastSelectedNotificationId_;
};
