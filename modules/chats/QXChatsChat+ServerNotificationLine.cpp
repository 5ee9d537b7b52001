#include "modules/chats/QXChatsChat.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/Clock.h"

namespace {

QString notificationTypeText(const QXServerNotification& item)
{
    const QString subtype = item.subtype();
    int type = 0;
    if (subtype.contains(QStringLiteral("p2p-games")))
        type = 1;
    else if (subtype == QStringLiteral("invitations/contacts"))
        type = 2;
    else if (subtype == QStringLiteral("extapps"))
        type = 3;
    else if (subtype == QStringLiteral("gift"))
        type = 4;
    return QString::number(type);
}

} // namespace

void QXChatsChat::serverNotificationsCountChangedInContext(QXContextMutable& context)
{
    const auto messages = context.messagesController();
    const auto list = messages ? messages->serverNotifications() : nullptr;
    const QXServerNotificationPtr item = list ? list->newestNotification() : nullptr;
    if (!item || item->value(QXServerNotification::kWasDisplayed).toBool() || isConference())
        return;
    const qint64 sender = item->value(QXServerNotification::kSender).toMap().value(QStringLiteral("id")).toLongLong();
    const auto partners = interlocutors();
    if (sender == 0 || partners.size() != 1)
        return;
    const auto partner = std::dynamic_pointer_cast<QXChatsQXInterlocutor>(*partners.begin());
    if (!partner || partner->qxNumber() != sender)
        return;

    QVariantMap parameters;
    const auto put = [&](const QString& key, const QVariant& value) {
        if (value.isValid() && !value.isNull())
            parameters.insert(key, value.toString());
    };
    put(QStringLiteral("index_body"), item->value(QXServerNotification::kBody));
    put(QStringLiteral("index_senderId"), QString::number(sender));
    put(QStringLiteral("index_notificationId"), item->idText());
    put(QStringLiteral("index_iconURL"), item->value(QXServerNotification::kIconURL));
    put(QStringLiteral("index_retinaIconURL"), item->value(QXServerNotification::kRetinaIconURL));
    put(QStringLiteral("index_notificationType"), notificationTypeText(*item));
    put(kQXLinkViewLocalNotificationBody, item->value(QXServerNotification::kBody));
    const QString link = QXChatsLinkView::linkWithSchemeAndParameters(QXChatsLinkView::kNotificationScheme, parameters);
    Attachment attachment;
    attachment.set_attachmentid(0);
    attachment.set_content(link.toStdString());
    item->setValue(QXServerNotification::kWasDisplayed, true);
    messages->addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberSendOnTime(link, {attachment}, qint32(sender),
                                                                                  fnd::Clock::shared()->now());
    if (!item->isInvitationToGame() && !item->isInvitationToContacts())
        return;
    const QVariant invitationId = item->args().value(QStringLiteral("invitationId"));
    if (invitationId.isValid() || item->isInvitationToGameAccept() || item->isGameMove()
        || item->isInvitationToContactsAcceptBilateral() || item->isInvitationToContactsAcceptUnilateral())
        list->markNotificationAsRead(item);
    else
        list->consumeNotificationWithNotification(item);
}
