// Lines other parts of the system add to chats, texts from and to phones, and the server's
// reports of messages it could not deliver.
#include "modules/chats/messages/QXMessagesController.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/invitations/QXInvitationsAPI.h"

#include "Framework/QXFramework/QXContentAlert/QXContentAlertView.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "platform/foundation/StringTable.h"

namespace {

const QString kSmsFormat = QStringLiteral("Otrzymałeś sms od numeru %@ o treści: %@");
const QString kAccessErrorTitle = QStringLiteral("Błąd dostępu");
const QString kAccessErrorText = QStringLiteral("Wiadomość nie zostanie dostarczona ze względu na błąd dostępu.");
const QString kUnknownAccessErrorText =
    QStringLiteral("Wiadomość nie zostanie dostarczona ze względu na nieznany błąd dostępu.");
const QString kNotDeliveredFormat = QStringLiteral("%@ nie dostanie tej wiadomości. By móc rozmawiać zaproś do kontaktu.");
const QString kInvitationTitle = QStringLiteral("Zaproszenie");

// The format itself is what gets translated; the placeholders are filled only afterwards, so the
// values are never translated. With "601" and "Hej" the untranslated sms format ends in "od numeru
// 601 o treści: Hej". Placeholders beyond the last value stay in the text.
QString filled(const QString& format, const QStringList& values)
{
    QString out = fnd::localizedString(format);
    for (const QString& value : values) {
        const qsizetype at = out.indexOf(QStringLiteral("%@"));
        // Values left over when the translated text has no placeholder for them are dropped.
        if (at < 0)
            break;
        out.replace(at, 2, value);
    }
    return out;
}

} // namespace

// Files a message of the user's own without making the chat look as if something new had come. The
// new-messages mark is read before the append and put back after it, so whatever appendMessage
// does to it does not last, and a chat that was already marked stays marked.
void QXMessagesController::appendOwnMessageQuietly(const std::shared_ptr<QXChatsChat>& chat,
                                                   const std::shared_ptr<QXChatsMessage>& message)
{
    message->setRead(true);
    const bool hadNewMessages = chat->hasNewMessages();
    chat->appendMessage(message);
    chat->setHasNewMessages(hadNewMessages);
    saveStore();
}

// Null once the context is gone, so callers must check. The interlocutor is found or made first,
// since the chat is looked up by its set of interlocutors, here that one alone.
std::shared_ptr<QXChatsChat> QXMessagesController::activeChatForPartner(qint64 partner)
{
    const auto context = context_.lock();
    if (!context)
        return nullptr;
    const auto interlocutor = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(partner, *context);
    return QXChatsChat::activeChatWithInterlocutorsInContext({interlocutor}, *context);
}

// Comparing author with partner gives the direction: author 42 with partner 42 is a line from the
// partner, incoming and unread; author 7 with partner 42 is outgoing and already read. Message id,
// conversation id and sequence number are 0. Null comes back for an empty text, even with
// attachments, and when the chat or the message cannot be had.
std::shared_ptr<QXChatsMessage> QXMessagesController::addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberInChatWithSendOnTime(
    const QString& text, const QList<Attachment>& attachments, qint32 author, qint32 partner, const QDateTime& time)
{
    if (text.isEmpty())
        return nullptr;
    const auto chat = activeChatForPartner(partner);
    if (!chat)
        return nullptr;
    const auto message =
        createMessagePlainTextHtmlTextFromToMessageIdConversationIdOutgoingSendTimeSeqNumberIsQueuedShouldAppearInNewWindowGiftSignatureGiftImageURLGiftSecretAttachmentsTergetMessagesSetSms(
            text, QString(), author, partner, 0, 0, author != partner, time, 0, false, false, QString(), QString(),
            false, attachments, chat->messagesCount(), false);
    if (!message)
        return nullptr;
    chat->appendMessage(message);
    message->setRead(author != partner);
    saveStore();
    // A line from the partner (a file offered) leaves the row unread like a text: the profile's
    // notifications (the header's and the icon's numbers) count the conversation by its record,
    // so the line gets one, though nobody is alerted to it.
    if (author == partner)
        countUnreadLineOfChat(*chat, message->body());
    return message;
}

// Passes the author as the partner too, so the line is filed as incoming, unread and counted in
// the chat with that author.
std::shared_ptr<QXChatsMessage> QXMessagesController::addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberSendOnTime(
    const QString& text, const QList<Attachment>& attachments, qint32 author, const QDateTime& time)
{
    return addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberInChatWithSendOnTime(text, attachments, author,
                                                                                          author, time);
}

// A text whose sender has a number is filed as an incoming message in that partner's chat, marked
// as an sms by the last argument, saved, and then announced by a notification.
void QXMessagesController::
    clientDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXClient&, const QString& text, quint64 messageId, quint64 conversationId, const QList<Attachment>& attachments,
        qint32 fromQXNumber, const QString& phoneNumber, const QDateTime& sendOnTime, qint32 sequenceNumber)
{
    // Without a sender's number there is no partner to open a chat with, so the text is only shown
    // in an alert with the phone number and nothing is stored.
    if (fromQXNumber < 1) {
        showAlert(QString(), filled(kSmsFormat, {phoneNumber, text}));
        return;
    }
    const auto chat = activeChatForPartner(fromQXNumber);
    if (!chat)
        return;
    const auto message =
        createMessagePlainTextHtmlTextFromToMessageIdConversationIdOutgoingSendTimeSeqNumberIsQueuedShouldAppearInNewWindowGiftSignatureGiftImageURLGiftSecretAttachmentsTergetMessagesSetSms(
            text, QString(), fromQXNumber, ownNumber(), messageId, conversationId, false, sendOnTime, sequenceNumber,
            false, false, QString(), QString(), false, attachments, chat->messagesCount(), true);
    if (!message)
        return;
    chat->appendMessage(message);
    saveStore();
    const auto preferences = QXPreferences::sharedPreferences();
    createNotificationWithMessageSoundAndVibrate(message,
                                                 preferences && preferences->notificationSoundAndVibrateEveryMessage());
}

// A text the user sent is entered as an outgoing message from the own number. It goes through
// appendOwnMessageQuietly, so it leaves the chat's mark alone and makes no notification here. The
// phone number and the sequence number are not used.
void QXMessagesController::
    clientDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXClient&, const QString& text, quint64 messageId, quint64 conversationId, const QList<Attachment>& attachments,
        qint32 toQXNumber, const QString&, const QDateTime& sendOnTime, qint32)
{
    if (toQXNumber == 0)
        return;
    const auto chat = activeChatForPartner(toQXNumber);
    if (!chat)
        return;
    const auto message =
        createMessagePlainTextHtmlTextFromToMessageIdConversationIdOutgoingSendTimeSeqNumberIsQueuedShouldAppearInNewWindowGiftSignatureGiftImageURLGiftSecretAttachmentsTergetMessagesSetSms(
            text, QString(), ownNumber(), toQXNumber, messageId, conversationId, true, sendOnTime, 0, false, false,
            QString(), QString(), false, attachments, chat->messagesCount(), true);
    if (!message)
        return;
    appendOwnMessageQuietly(chat, message);
}

// Codes 1 and 3 only show a text, code 2 names the person and offers an invitation, and other
// codes are passed over in silence. Apart from the code, only the users are read.
void QXMessagesController::clientDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
    QXClient&, qint32 error, qint32, qint32, const QList<qint32>& users, const QByteArray&, qint32)
{
    switch (error) {
    case 1:
        showAlert(fnd::localizedString(kAccessErrorTitle), fnd::localizedString(kAccessErrorText));
        return;
    case 3:
        showAlert(fnd::localizedString(kAccessErrorTitle), fnd::localizedString(kUnknownAccessErrorText));
        return;
    case 2:
        break;
    default:
        return;
    }
    // The last user listed is the one named. An empty list gives 0, which
    // alertViewClickedButtonAtIndex refuses to invite.
    const qint32 number = users.isEmpty() ? 0 : users.back();
    QString name = QString::number(number);
    const auto context = context_.lock();
    if (const auto contacts = context && !users.isEmpty() ? context->contactsManager() : nullptr) {
        const auto found = contacts->contactWithUin(number);
        if (!found.empty() && found.front() && !found.front()->showName().isEmpty())
            name = found.front()->showName();
    }
    // The alert gets only a weak pointer to the controller, so an open question does not keep the
    // controller alive.
    auto* alert = new QXContentAlertView(fnd::localizedString(kAccessErrorTitle), filled(kNotDeliveredFormat, {name}),
                                         weak_from_this(), fnd::localizedString(QStringLiteral("Anuluj")),
                                         {fnd::localizedString(QStringLiteral("Zaproś"))});
    alert->setTag(kInvitationOfferTag);
    // The cast to qint64 is needed because std::any_cast matches the exact type: a stored qint32
    // would read back as null in alertViewClickedButtonAtIndex and no invitation would go out.
    alert->setContent(qint64(number));
    alert->show();
}

// One handler serves the alerts of several questions, told apart by their tags; the cancel button
// ends every one of them without action.
void QXMessagesController::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    if (!alert || index == alert->cancelButtonIndex())
        return;
    if (alert->tag() == kExportQuestionTag) {
        exportToAOLForceExport(true);
        return;
    }
    if (alert->tag() == kCreationRetryTag) {
        const auto* retry = dynamic_cast<QXContentAlertView*>(alert);
        if (const auto* refused = retry ? std::any_cast<RefusedCreation>(&retry->content()) : nullptr)
            retryRefusedCreation(*refused);
        return;
    }
    if (alert->tag() != kInvitationOfferTag)
        return;
    const auto* offer = dynamic_cast<QXContentAlertView*>(alert);
    const qint64* number = offer ? std::any_cast<qint64>(&offer->content()) : nullptr;
    const auto context = context_.lock();
    if (!context || !number || *number <= 0)
        return;
    // A client of its own, as the offer's answer must not be read as that of an earlier request.
    invitationsAPI_ = QXInvitationsAPI::initWithContextAndDelegate(
        context, std::static_pointer_cast<QXInvitationsAPIDelegate>(shared_from_this()));
    invitationsAPI_->inviteToContactsRequestWithUser(*number);
}

// Made on first use and then kept. The reference is to the member itself, so it shows the new
// client once an accepted offer has replaced it. The controller must be held by a shared_ptr for
// shared_from_this to work.
const std::shared_ptr<QXInvitationsAPI>& QXMessagesController::invitationsAPI()
{
    if (!invitationsAPI_)
        invitationsAPI_ = QXInvitationsAPI::initWithContextAndDelegate(
            context_.lock(), std::static_pointer_cast<QXInvitationsAPIDelegate>(shared_from_this()));
    return invitationsAPI_;
}

void QXMessagesController::inviteToContactsFinishedWithError(const QString& error)
{
    showAlert(fnd::localizedString(kInvitationTitle), error);
}

void QXMessagesController::inviteToContactsFinishedSuccessfully()
{
    showAlert(fnd::localizedString(kInvitationTitle), QXInvitationsAPI::inviteToContactFinishedSuccessfullyMessage());
}
