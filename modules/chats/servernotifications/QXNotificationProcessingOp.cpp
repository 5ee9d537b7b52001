/*
 * Completes a private copy of a notification step by step: template text, icon URLs, icon image,
 * then the hand-over to the controller. The controller is held weakly while the item waits and
 * strongly while main() runs. Cancellation is looked at on entry and again just before the
 * hand-over, so a cancel in between does not stop the work but keeps its result back.
 */
#include "modules/chats/servernotifications/QXNotificationProcessingOp.h"

#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/status/QXImageController.h"

#include "platform/foundation/Dispatch.h"

std::shared_ptr<QXNotificationProcessingOp> QXNotificationProcessingOp::operationWithNotificationInController(
    const QXServerNotificationPtr& notification, std::weak_ptr<QXServerNotificationsController> controller)
{
    return std::make_shared<QXNotificationProcessingOp>(notification, std::move(controller));
}

QXNotificationProcessingOp::QXNotificationProcessingOp(const QXServerNotificationPtr& notification,
                                                       std::weak_ptr<QXServerNotificationsController> controller)
    : notification_(notification ? std::make_shared<QXServerNotification>(*notification) : nullptr),
      controller_(std::move(controller))
{
}

void QXNotificationProcessingOp::main()
{
    if (isCancelled() || !notification_)
        return;
    std::shared_ptr<QXServerNotificationsController> controller = controller_.lock();
    if (!controller)
        return;
    QXServerNotification& item = *notification_;
    const std::optional<QVariantMap> result = controller->stringWithTemplatedNotification(item.data());
    QString iconId;
    if (result) {
        // Without a template result, or with one that has no body, the item keeps the body it came
        // with.
        if (result->contains(QXServerNotificationsController::kTemplateBodyKey))
            item.setValue(QXServerNotification::kBody, result->value(QXServerNotificationsController::kTemplateBodyKey));
        iconId = result->value(QXServerNotificationsController::kIconIdKey).toString();
    }
    const QString small = controller->iconURLForSize(iconId, 30);
    const QString large = controller->iconURLForSize(iconId, 60);
    if (const auto images = controller->imageController())
        if (const ui::Image icon = images->synchedImageForURLHiResURL(QUrl(small), QUrl(large)))
            item.setIcon(icon);
    // Both URLs are stored even when no image could be had above.
    item.setValue(QXServerNotification::kIconURL, small);
    item.setValue(QXServerNotification::kRetinaIconURL, large);
    const QXServerNotificationPtr completed = notification_;
    // The call waits for the main thread, so the block can capture locals by reference, and the
    // item does not end before its hand-over.
    fnd::dispatchMainSync([&] {
        if (!isCancelled())
            controller->enableNotification(completed);
    });
    // The controller is let go on the main thread, where it lives, once this item has ended
    // (its queue waits for a running item when the controller goes).
    fnd::dispatchMain([released = std::move(controller)] {});
}
