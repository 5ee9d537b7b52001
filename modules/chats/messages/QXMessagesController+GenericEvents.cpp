/*
 * Sorts the server's generic JSON events by their type string and passes each one on to the part
 * of the app that keeps such data. Types beginning with "edisc" go to the e-disc manager and the
 * external apps refresh goes to the app delegate's neighbours; both stop there. The notification,
 * invitation and state types first feed the invitations API, then the server notifications
 * controller. Other types are dropped.
 */
#include "modules/chats/messages/QXMessagesController.h"

#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/invitations/QXInvitationsAPI.h"

#include "accounts/QXContextMutable.h"
#include "protocol/QXClient.h"
#include "protocol/QXNetwork.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXAppDelegateNeighbours.h"

#include <QJsonObject>

namespace {

const QString kNotificationsList = QStringLiteral("notifications/list");
const QString kNotificationsNew = QStringLiteral("notifications/new");
const QString kNotificationsState = QStringLiteral("notifications/state");
const QString kInvitationsList = QStringLiteral("invitations/list");
const QString kExtAppsRefresh = QStringLiteral("extapps/list/refresh");

} // namespace

void QXMessagesController::clientDidReceiveNotificationOfTypeOldFormat(QXClient& client, const QJsonValue& notification,
                                                                       const QString& type, bool)
{
    const QVariantMap data = notification.toObject().toVariantMap();
    const auto context = context_.lock();
    if (!context)
        return;
    if (type.startsWith(QStringLiteral("edisc"))) {
        // The event hold is handed over together with the data; without a network object an empty
        // hold takes its place.
        if (const auto edisc = context->ediscManager())
            edisc->processEventType(data, type,
                                    client.qxNetwork() ? client.qxNetwork()->holdServerEventBeingDelivered()
                                                       : QXServerEventHold());
        return;
    }
    // There is no return here: a state event also runs through the steps below, after the items it
    // reports as read or deleted have been taken out.
    if (type == kNotificationsState)
        processNotificationState(data);
    if (type == kExtAppsRefresh) {
        if (const auto application = QXAppDelegate::sharedAppDelegate())
            application->neighbours().reloadExternalAppsList(context);
        return;
    }
    if (type != kNotificationsList && type != kNotificationsNew && type != kInvitationsList
        && type != QXInvitationsAPI::changeStateEventType() && type != kNotificationsState)
        return;
    // Done before the check for the notifications controller, so invitations are remembered even
    // when there is no such controller.
    invitationsAPI()->rememberAllInvitations(data);
    if (!serverNotifications_)
        return;
    if (type == kNotificationsState)
        serverNotifications_->notificationsStatusUpdate(data);
    serverNotifications_->addNotifications(data);
}

void QXMessagesController::processNotificationState(const QVariantMap& data)
{
    if (!serverNotifications_)
        return;
    for (const QVariant& value : data.value(QXServerNotificationsController::kItemsKey).toList()) {
        // An item counts only if it carries both its id and its state. Those in any state other
        // than read or deleted are left where they are.
        const QXServerNotification item(value.toMap());
        if (!item.contains(QXServerNotification::kId) || !item.contains(QXServerNotification::kState))
            continue;
        if (item.state() == QXServerNotification::kStateRead || item.state() == QXServerNotification::kStateDeleted)
            serverNotifications_->deleteNotificationWithNotification(item);
    }
}
