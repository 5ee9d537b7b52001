#include "modules/chats/list/QXChatsNotificationLinkActions.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/edisc/QXEdiscManager.h"

#include "accounts/QXContextMutable.h"

std::shared_ptr<QXChatsNotificationLinkActions>
QXChatsNotificationLinkActions::initWithContextAndModuleController(const std::shared_ptr<QXContextMutable>& context,
                                                                   std::weak_ptr<QXChatsModuleController> moduleController)
{
    return std::shared_ptr<QXChatsNotificationLinkActions>(new QXChatsNotificationLinkActions(context, std::move(moduleController)));
}

QXChatsNotificationLinkActions::QXChatsNotificationLinkActions(const std::shared_ptr<QXContextMutable>& context,
                                                               std::weak_ptr<QXChatsModuleController> moduleController)
    : context_(context), moduleController_(std::move(moduleController))
{
}

QXChatsNotificationLinkActions::~QXChatsNotificationLinkActions() = default;

std::shared_ptr<QXServerNotificationsController> QXChatsNotificationLinkActions::serverNotifications() const
{
    const auto context = context_.lock();
    const auto messages = context ? context->messagesController() : nullptr;
    return messages ? messages->serverNotifications() : nullptr;
}

void QXChatsNotificationLinkActions::notificationLinkTapped(const QString& link)
{
    const auto notifications = serverNotifications();
    if (!notifications)
        return;
    const QString id = QXChatsLinkView::paramsForLink(link).value(QStringLiteral("index_notificationId")).toString();
    const qsizetype index = notifications->indexOfNotificationWithId(id);
    const auto notification = index < 0 ? nullptr : notifications->notification(index);
    if (!notification)
        return;
    if (!notification->isInvitationToGame() && !notification->isInvitationToContacts() && !notification->isGameMove()) {
        if (notification->isEdisc()) {
            const auto context = context_.lock();
            const auto module = moduleController_.lock();
            if (const auto edisc = context ? context->ediscManager() : nullptr)
                edisc->processEventTypeInView(notification->data(), notification->subtype(), module ? module->view() : nullptr);
            notifications->consumeNotificationWithNotification(notification);
        }
        return;
    }
}
