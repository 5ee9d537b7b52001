// The bot auto-message: the first time the user's active chat with a bot is opened, a text the
// bot defines is sent to it in the user's name and filed as the user's own message.
#include "modules/chats/QXChatsChat.h"

#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/Clock.h"
#include "protocol/QXClient.h"
#include "protocol/QXNumber.h"

namespace {

// Sends a bot's own opening text once for an active chat and files it through the messages
// controller. The check takes the chat's first interlocutor number and looks up its contact; text
// already on the contact goes out at once, otherwise the chat observes the contact until text
// arrives. Both paths share the contact's sent flag, which stops a second sending, while the
// chat's own flag keeps it to one observation at a time.
const QString kBotAutoMessageKey = QStringLiteral("botAutoMessage");

// Sends the contact's auto-message and files it in the user's chat with the bot.
void sendAutoMessage(QXContactDataModel& contact, qint64 number, QXContextMutable& context)
{
    const QString text = contact.botAutoMessage();
    const auto client = context.client();
    const auto wire = qxWireNumber(number);
    // Leaving here keeps the sent flag unset, so a later check can still send, for instance once
    // the context has a client.
    if (text.isEmpty() || !client || !wire)
        return;
    // The sequence number of this send goes on to the controller below, which ties the filed
    // message to the one sent.
    const qint32 sequence = client->sendMessageAsPlainTextAndHtmlTextToQXNumber(text, QString(), *wire);
    if (const auto messages = context.messagesController()) {
        messages
            ->clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
                *client, text, 0, 0, QString(), {}, *wire, fnd::Clock::shared()->now(), sequence, false, true);
    }
    // Set even when there was no messages controller to file the message, because the text has
    // already been handed to the client.
    contact.setIsAutoMessageSent(true);
}

} // namespace

void QXChatsChat::checkBotAutoMessageInContext(QXContextMutable& context)
{
    const auto numbers = QXChatsQXInterlocutor::qxNumbersWithInterlocutors(interlocutors());
    const auto contacts = context.contactsManager();
    if (numbers.isEmpty() || !contacts)
        return;
    const qint64 number = numbers.front().toLongLong();
    const auto found = contacts->contactWithUin(number);
    if (found.empty() || !found.front())
        return;
    const std::shared_ptr<QXContactDataModel> contact = found.front();
    if (!contact->hasBotExtendedStatus() || !isActive() || contact->isAutoMessageSent())
        return;
    if (!contact->botAutoMessage().isEmpty()) {
        sendAutoMessage(*contact, number, context);
        return;
    }
    if (observesBotAutoMessage())
        return;
    // The callback holds weak references, so a waiting observation keeps neither the context nor
    // the contact alive.
    const std::weak_ptr<QXContextMutable> weakContext = context.shared_from_this();
    const std::weak_ptr<QXContactDataModel> weakContact = contact;
    botAutoMessageObservation_ = contact->observe(
        kBotAutoMessageKey, fnd::ObservingOption::New, [this, weakContext, weakContact, number](const fnd::KeyValueChange&) {
            const auto contact = weakContact.lock();
            const auto context = weakContext.lock();
            if (!contact || !context)
                return;
            // A change that comes after the text has gone out ends the observation instead of
            // sending again.
            if (contact->isAutoMessageSent()) {
                if (observesBotAutoMessage())
                    stopObservingBotAutoMessage();
                return;
            }
            if (!contact->botAutoMessage().isEmpty())
                sendAutoMessage(*contact, number, *context);
        });
    setObservesBotAutoMessage(true);
}
