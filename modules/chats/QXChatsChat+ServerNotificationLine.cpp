#include "modules/chats/QXChatsChat.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/QXChatsStoreSupport.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/Clock.h"
#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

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

// Whether the chat already holds the line of the notification with this id. The mark in the
// notification lives only as long as the server's list in memory; the stored line outlives a
// restart, after which the server lists the same notification again.
bool chatHoldsLineOf(const QXChatsChat& chat, const QString& notificationId)
{
    if (notificationId.isEmpty())
        return false;
    auto fetch = qxchats::fetchInObjectContext<QXChatsMessage>(chat);
    if (!fetch)
        return false;
    using store::key;
    const auto self = std::const_pointer_cast<QXChatsChat>(std::static_pointer_cast<const QXChatsChat>(chat.shared_from_this()));
    // The notification type always follows the id among the link's sorted parameters, so the
    // closing "&" keeps "12" from matching "123".
    const QString idParameter = QXChatsLinkView::escapedLinkText(QStringLiteral("index_notificationId")) + QLatin1Char('=')
                              + QXChatsLinkView::escapedLinkText(notificationId) + QLatin1Char('&');
    fetch->request.setPredicate(key(QStringLiteral("chat")) == self
                                && store::like(key(QStringLiteral("body")),
                                               QXChatsLinkView::kNotificationScheme + QStringLiteral("*"))
                                && store::contains(key(QStringLiteral("body")), idParameter));
    fetch->request.setFetchLimit(1);
    return !fetch->objects<QXChatsMessage>(QStringLiteral("Fetching the notification line failed.")).empty();
}

// The body's part that names the notification, as the line's link writes it.
QString idParameterOf(const QString& notificationId)
{
    return QXChatsLinkView::escapedLinkText(QStringLiteral("index_notificationId")) + QLatin1Char('=')
         + QXChatsLinkView::escapedLinkText(notificationId);
}

bool isLineOf(const QXChatsMessage& message, const QString& notificationId)
{
    const QString body = message.body();
    return body.startsWith(QXChatsLinkView::kNotificationScheme + QLatin1Char(':'))
        && QXChatsLinkView::paramsForLink(body).value(QStringLiteral("index_notificationId")).toString() == notificationId;
}

} // namespace

std::shared_ptr<QXChatsMessage> QXChatsChat::serverNotificationLineInContext(const QString& notificationId,
                                                                             QXContextMutable& context)
{
    if (notificationId.isEmpty())
        return nullptr;
    auto fetch = qxchats::fetchInContext<QXChatsMessage>(context);
    if (!fetch)
        return nullptr;
    using store::key;
    // The store narrows the search to lines naming the id; the link's own reading decides.
    fetch->request.setPredicate(store::like(key(QStringLiteral("body")), QXChatsLinkView::kNotificationScheme + QStringLiteral("*"))
                                && store::contains(key(QStringLiteral("body")), idParameterOf(notificationId)));
    fetch->request.setSortDescriptors({store::SortDescriptor(QStringLiteral("timestamp"), false),
                                       store::SortDescriptor(QStringLiteral("order"), false)});
    for (const auto& message : fetch->objects<QXChatsMessage>(QStringLiteral("Fetching the notification line failed.")))
        if (isLineOf(*message, notificationId))
            return message;
    return nullptr;
}

std::shared_ptr<QXChatsChat> QXChatsChat::deleteServerNotificationLineInContext(const QString& notificationId,
                                                                                QXContextMutable& context)
{
    const auto line = serverNotificationLineInContext(notificationId, context);
    if (!line)
        return nullptr;
    const auto chat = line->chat();
    const auto store = line->managedObjectContext() ? line->managedObjectContext()->shared_from_this() : nullptr;
    if (!store)
        return nullptr;
    if (chat) {
        chat->keepActivityOfMessage(*line);
        if (chat->lastMessage() == line)
            chat->setLastMessage(nullptr);
        if (chat->firstMessage() == line)
            chat->setFirstMessage(nullptr);
        chat->removeObjectForKey(line, QStringLiteral("messages"));
    }
    store->deleteObject(line);
    if (chat) {
        store->refreshObjectMergeChanges(chat, true);
        chat->updateFirstLastMessage();
    }
    QXProfileManagedObject::logIfErrorWithMessage(store->save(), QStringLiteral("Removing the notification line failed."));
    return chat;
}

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
    if (chatHoldsLineOf(*this, item->idText())) {
        item->setValue(QXServerNotification::kWasDisplayed, true);
        return;
    }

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
