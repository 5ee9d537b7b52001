#pragma once

#include "modules/chats/servernotifications/QXServerNotification.h"

#include <atomic>
#include <memory>

class QXServerNotificationsController;

// The completion of one new server notification, run on the controller's queue: the text from
// its template, the icon at 30 and 60 pixels, then the item handed to the controller on the
// main thread. Works on its own copy of the item until it hands it over.
class QXNotificationProcessingOp {
public:
    static std::shared_ptr<QXNotificationProcessingOp> operationWithNotificationInController(
        const QXServerNotificationPtr& notification, std::weak_ptr<QXServerNotificationsController> controller);
    QXNotificationProcessingOp(const QXServerNotificationPtr& notification,
                               std::weak_ptr<QXServerNotificationsController> controller);

    const QXServerNotificationPtr& notification() const { return notification_; }
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

    void main();

private:
    QXServerNotificationPtr notification_;
    std::weak_ptr<QXServerNotificationsController> controller_;
    std::atomic<bool> cancelled_ = false;
};
