/*
 * Turns texts delivered by the client into stored messages and announces the incoming ones in the
 * notification centre. An incoming text is filtered, matched to a chat, appended in server order
 * and saved, and then its notification is built; whether that one sounds depends on what the
 * sender already has unread. A forwarded text is stored as the user's own, already read, and is
 * not announced. The context is held weakly, so each method that needs it locks it and does
 * without when it has gone.
 */
#include "modules/chats/messages/QXMessagesController.h"

#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsIds.h"
#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXChatsSMSMessage.h"
#include "modules/chats/QXChatsStoreSupport.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/notifications/QXChatsRowsWithNews.h"
#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "shell/QXAppDelegate.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXNotificationModel.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/StringTable.h"
#include "platform/store/Predicate.h"
#include "protocol/QXClient.h"
#include "protocol/QXEmbeddedImageAssembler.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

// "%@" placeholders filled in order.
QString filledFormat(const QString& format, const QStringList& values)
{
    // The search resumes behind the placeholder in the format, so inserted values are not scanned
    // themselves: "%@: %@" with "A%@" and "hi" gives "A%@: hi". Values left over are dropped, and
    // placeholders left over stay in the text.
    QString out;
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = format.indexOf(QStringLiteral("%@"), from);
        if (at < 0)
            break;
        out += format.mid(from, at - from) + value;
        from = at + 2;
    }
    return out + format.mid(from);
}

} // namespace

QXMessagesController::QXMessagesController(const std::shared_ptr<QXContextMutable>& context) : context_(context)
{
    serverNotifications_ = QXServerNotificationsController::initWithContext(context);
    // Its items marked new are rows of the recent list that the centre counts.
    if (const auto center = context ? context->notificationCenter() : nullptr)
        center->rowsWithNews()->setServerNotifications(serverNotifications_);
    handleChangeInMessagesQueue();
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The block uses `this` without a guard, so the observation must not outlast the controller;
    // that is why its registration is kept in a member.
    logoutObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(kProfileDidLogoutNotification, nullptr, [this](const fnd::Notification&) {
            const auto context = context_.lock();
            const auto profile = context ? context->profile() : nullptr;
            // Requests end only if this context's own profile is really logged out; a logout
            // notice that leaves it logged in changes nothing.
            if (profile && !profile->isLogged())
                endSessionRequests();
        }));
}

QXMessagesController::~QXMessagesController() = default;

void QXMessagesController::registerMemberMaker(QXContextMemberMakers& makers)
{
    // Only the recipe is stored here; the controller is made when the maker is called. It has to
    // be owned by a shared_ptr, since accepting a gift relies on weak_from_this().
    makers.messagesController = [](const std::shared_ptr<QXContextMutable>& context) {
        return QXContextClientObserver<QXMessagesController>::of(std::make_shared<QXMessagesController>(context));
    };
}

// The text form in which message and conversation ids are stored. Creating a message, the
// duplicate check and read reports all go through it; an id written in another form would not be
// found again.
QString QXMessagesController::conferencesKeyForId(std::uint64_t id)
{
    return qxChatsIdText(id);
}

QXEmbeddedImageAssembler& QXMessagesController::imageAssembler()
{
    // Created on first use and kept, so later calls get the same assembler with whatever it holds.
    // The returned reference is good for as long as the controller lives.
    if (!imageAssembler_)
        imageAssembler_ = std::make_unique<QXEmbeddedImageAssembler>(fnd::paths::library() + QStringLiteral("/embedImg"));
    return *imageAssembler_;
}

QVariant QXMessagesController::valueForKey(const QString& key) const
{
    if (key == kConferencesKey) {
        // Sorted so that the same conferences give the same list, whatever order the container
        // yields its keys in.
        QStringList ids = conferences_.keys();
        ids.sort();
        return ids;
    }
    return fnd::Observable::valueForKey(key);
}

// ---- Messages ----

qint64 QXMessagesController::ownNumber() const
{
    const auto context = context_.lock();
    // Gives 0 without a context or profile, and also when the profile's id is not a number,
    // because toLongLong() then returns 0.
    return context && context->profile() ? context->profile()->qxId().toLongLong() : 0;
}

void QXMessagesController::saveStore() const
{
    const auto context = context_.lock();
    if (context && context->profile())
        if (const auto store = context->profile()->managedObjectContext())
            store->save(); // a failed save keeps the changes for the next one
}

bool QXMessagesController::isBlankIncomingText(const QString& text, const QString& html)
{
    // Three cases count as blank: text and html both empty, a text that is just one no-break
    // space, and html that begins with an image tag. The last looks at the html alone, so a plain
    // text that comes with it does not matter.
    return (text.isEmpty() && html.isEmpty()) || text == QString(QChar(0x00A0)) || html.startsWith(QStringLiteral("<img"));
}

bool QXMessagesController::isStoredTextFrom(quint64 messageId, qint64 number) const
{
    // Id 0 is no server id: such texts are told apart by nothing.
    const auto context = context_.lock();
    if (!context || messageId == 0)
        return false;
    // Looks the interlocutor up without creating one, so the check leaves no record behind. A
    // sender without a record cannot have a stored text, hence false.
    const auto interlocutor = QXChatsQXInterlocutor::interlocutorForQXNumberInContext(number, *context);
    return interlocutor
        && QXChatsMessage::hasMessageForMidFromInterlocutorInContext(conferencesKeyForId(messageId), interlocutor, *context);
}

QVariantList QXMessagesController::storedAttachments(const QList<Attachment>& attachments)
{
    QVariantList stored;
    for (const Attachment& attachment : attachments)
        stored.append(QXChatsMessage::attachment(QString::fromStdString(attachment.content()), attachment.attachmentid()));
    return stored;
}

// Builds a message record from the plain text, sender, ids, time and attachments; the parameters
// left unnamed, the html among them, have no effect. The record is neither placed in a chat nor
// saved here: the caller does both. Returns null when the context has gone or the record could not
// be inserted.
std::shared_ptr<QXChatsMessage>
QXMessagesController::createMessagePlainTextHtmlTextFromToMessageIdConversationIdOutgoingSendTimeSeqNumberIsQueuedShouldAppearInNewWindowGiftSignatureGiftImageURLGiftSecretAttachmentsTergetMessagesSetSms(
    const QString& plainText, const QString&, qint64 from, qint64, std::uint64_t messageId,
    std::uint64_t conversationId, bool, const QDateTime& sendTime, qint32, bool, bool, const QString&, const QString&,
    bool, const QList<Attachment>& attachments, qsizetype targetMessagesCount, bool sms)
{
    const auto context = context_.lock();
    if (!context)
        return nullptr;
    std::shared_ptr<QXChatsMessage> message;
    if (sms)
        message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsSMSMessage>(*context);
    else
        message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
    if (!message)
        return nullptr;
    message->setBody(plainText);
    message->setInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(from, *context));
    message->setMessageId(conferencesKeyForId(messageId));
    message->setConversationId(conferencesKeyForId(conversationId));
    message->setTimestamp(sendTime);
    message->setAttachments(storedAttachments(attachments));
    // The count must be taken before the message joins the chat, as both callers do: with 4
    // messages there, the new one gets order 5.
    message->setOrder(targetMessagesCount + 1);
    message->setAcked(true);
    message->setWaiting(false);
    // New records start as unread; storeForwardedMessage turns this round for the user's own
    // texts.
    message->setRead(false);
    return message;
}

void QXMessagesController::
    clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString& text, quint64 messageId, quint64 conversationId, const QString& html,
        const QList<Attachment>& attachments, qint32 fromQXNumber, const QDateTime& sendOnTime, qint32 sequenceNumber,
        bool isQueued, bool shouldAppearInNewWindow)
{
    const auto context = context_.lock();
    // Drops the user's own texts, which are stored through the forwarded path, then blank ones,
    // then those already stored under the same id and sender. A text with id 0 passes the last
    // test each time it is delivered.
    if (!context || qint64(fromQXNumber) == ownNumber() || isBlankIncomingText(text, html)
        || isStoredTextFrom(messageId, fromQXNumber))
        return;
    // Interlocutor and chat may be created here, so this comes after the filters: a dropped text
    // leaves neither behind.
    const auto sender = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(fromQXNumber, *context);
    const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({sender}, *context);
    if (!chat)
        return;
    const auto message =
        createMessagePlainTextHtmlTextFromToMessageIdConversationIdOutgoingSendTimeSeqNumberIsQueuedShouldAppearInNewWindowGiftSignatureGiftImageURLGiftSecretAttachmentsTergetMessagesSetSms(
            text, html, fromQXNumber, ownNumber(), messageId, conversationId, false, sendOnTime, sequenceNumber,
            isQueued, shouldAppearInNewWindow, QString(), QString(), false, attachments, chat->messagesCount(), false);
    if (!message)
        return;
    // The text has to be in its chat before the notification is made, because that reads
    // message->chat() to choose between the conference and the sender's chat. Both sound checks
    // also reckon with the new text being stored already.
    chat->appendMessageInServerOrder(message, context->serverTimeInterval());
    keepRecentChat(chat);
    saveStore();
    createNotificationWithMessageSoundAndVibrate(message, shouldSoundAndVibrateForMessageInChat(*message, chat, fromQXNumber));
}

void QXMessagesController::
    clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString& text, quint64 messageId, quint64 conversationId, const QString& html,
        const QList<Attachment>& attachments, qint32 toQXNumber, const QDateTime& sendOnTime, qint32, bool, bool)
{
    // Forwarded texts are stored with the user as their author, so the duplicate check asks for
    // the user's own number, not the receiver's. storeForwardedMessage makes no such check itself;
    // anyone calling it directly has to rule out duplicates first.
    if (isStoredTextFrom(messageId, ownNumber()))
        return;
    storeForwardedMessage(text, messageId, conversationId, html, attachments, toQXNumber, sendOnTime);
}

void QXMessagesController::storeForwardedMessage(const QString& text, quint64 messageId, quint64 conversationId,
                                                 const QString& html, const QList<Attachment>& attachments,
                                                 qint64 toQXNumber, const QDateTime& sendOnTime)
{
    const auto context = context_.lock();
    const qint64 own = ownNumber();
    if (!context || toQXNumber == own)
        return;
    // Less strict than for incoming texts: a lone no-break space or html starting with an image is
    // kept here.
    if (text.isEmpty() && html.isEmpty())
        return;
    const auto receiver = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(toQXNumber, *context);
    const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({receiver}, *context);
    if (!chat)
        return;
    const auto message =
        createMessagePlainTextHtmlTextFromToMessageIdConversationIdOutgoingSendTimeSeqNumberIsQueuedShouldAppearInNewWindowGiftSignatureGiftImageURLGiftSecretAttachmentsTergetMessagesSetSms(
            text, html, own, toQXNumber, messageId, conversationId, true, sendOnTime, 0, false, true, QString(),
            QString(), false, attachments, chat->messagesCount(), false);
    if (!message)
        return;
    // The user wrote this text, so it must not count as unread in the chat.
    message->setRead(true);
    // Read before the append and put back after it, so a text of the user's own neither raises nor
    // clears the chat's mark for new messages.
    const bool hadNewMessages = chat->hasNewMessages();
    chat->appendMessageInServerOrder(message, context->serverTimeInterval());
    chat->setHasNewMessages(hadNewMessages);
    saveStore();
}

void QXMessagesController::clientDidReceiveForwardedMessageReadOfType(QXClient&, qint64 messageId, qint32)
{
    const auto context = context_.lock();
    if (!context)
        return;
    // The id arrives signed here but was stored from an unsigned value. The cast keeps its bits,
    // so -1 is looked up as 18446744073709551615.
    const auto message = QXChatsMessage::messageForMidInContext(conferencesKeyForId(quint64(messageId)), *context);
    if (!message)
        return;
    // Set before the chat is asked for unread messages below; otherwise this very text could still
    // count and keep the notification in place.
    message->setRead(true);
    const auto chat = message->chat();
    if (!chat)
        return;
    // The record counts the conversation among the profile's notifications while its row shows
    // unread texts.
    if (const auto center = context->notificationCenter(); center && !chat->hasUnreadMessages())
        center->removeNotificationWithURL(notificationURLForChat(*chat));
    chat->setHasNewMessages(false);
}

void QXMessagesController::keepRecentChat(const std::shared_ptr<QXChatsChat>& chat)
{
    // The list runs from the chat used longest ago to the latest and holds the chats themselves,
    // which keeps them in memory. A chat already listed moves to the end and the size stays the
    // same; a new one arriving when 128 are held pushes out the first.
    constexpr std::size_t kKept = 128;
    const auto found = std::find(recentChats_.begin(), recentChats_.end(), chat);
    if (found != recentChats_.end())
        recentChats_.erase(found);
    else if (recentChats_.size() == kKept)
        recentChats_.erase(recentChats_.begin());
    recentChats_.push_back(chat);
}

// ---- Notifications ----

bool QXMessagesController::shouldSoundAndVibrateForMessageInChat(const QXChatsMessage& message,
                                                                 const std::shared_ptr<QXChatsChat>& chat, qint64 sender)
{
    // Decides whether a text may sound: as a rule only the first unread one from its sender does,
    // so three texts in a row ring once. The preference to sound for each message overrides this
    // and is therefore asked first.
    const auto preferences = QXPreferences::sharedPreferences();
    if (preferences && preferences->notificationSoundAndVibrateEveryMessage())
        return true;
    const auto context = context_.lock();
    // Without a context the unread texts cannot be looked up, and the answer leans towards
    // sounding.
    if (!context)
        return true;
    const auto author = QXChatsQXInterlocutor::interlocutorForQXNumberInContext(sender, *context);
    if (chat && author) {
        auto fetch = qxchats::fetchInContext<QXChatsMessage>(*context);
        if (fetch) {
            using store::key;
            // Asks for another unread text by the same author in the same chat. The new message is
            // already stored and unread, so it must be left out by its object id, or it would
            // silence itself.
            fetch->request.setPredicate(key(QStringLiteral("chat")) == chat && key(QStringLiteral("read")) == false
                                        && key(QStringLiteral("interlocutor")) == author
                                        && store::Expression::evaluatedObject() != store::Expression::object(message.objectID()));
            // Whether there is one, not how many: the count would go through every unread text.
            fetch->request.setFetchLimit(1);
            // A failed count is taken as 0, so the decision passes to the check of the sender's
            // chats below.
            if (fetch->count(QStringLiteral("Fetching unread messages failed.")).value_or(0) > 0)
                return false;
        }
    }
    // Only the sender's own chats can hold the sender: they are found through the sender, not
    // by going through every active chat.
    if (!author)
        return true;
    for (const auto& active : QXChatsChat::chatsByTimestampDescendingWithInterlocutorsInContext({author}, *context)) {
        // The limit is 2 because the new text may itself be among the unread ones: a count of 1
        // still sounds, while 2 means an earlier text is waiting. Inactive chats and conferences
        // are passed over and cannot silence a text here.
        if (!active->isActive() || active->isConference() || active->unreadMessagesCount() < 2)
            continue;
        for (const auto& number : QXChatsQXInterlocutor::qxNumbersWithInterlocutors(active->interlocutors()))
            if (number.toLongLong() == sender)
                return false;
    }
    return true;
}

QString QXMessagesController::showNameForNumber(qint64 number) const
{
    const auto context = context_.lock();
    const auto contacts = context ? context->contactsManager() : nullptr;
    if (contacts) {
        // The look-up returns a list, of which just the first contact is tried. No match, a null
        // entry and an empty name all end in the number's digits, so the result is not empty.
        const auto found = contacts->contactWithUin(number);
        if (!found.empty() && found.front() && !found.front()->showName().isEmpty())
            return found.front()->showName();
    }
    return QString::number(number);
}

void QXMessagesController::createNotificationWithMessageSoundAndVibrate(const std::shared_ptr<QXChatsMessage>& message,
                                                                      bool soundAndVibrate)
{
    if (!message)
        return;
    const auto author = std::dynamic_pointer_cast<QXChatsQXInterlocutor>(message->interlocutor());
    // 0 stands for an author without a number. Further down it counts as not being another user,
    // so a link's own text may then be shown without a name.
    const qint64 number = author && author->qxNumber() ? *author->qxNumber() : 0;
    const QString name = showNameForNumber(number);
    const QString body = message->body();
    const QString linkText = QXChatsLinkView::plainTextFromMessage(body);
    // A link's own notification text could name anyone: a text from another user is always
    // announced under the sender's name.
    const QString format = fnd::localizedString(kNotificationFormat);
    const auto chat = message->chat();
    const bool fromAnotherUser = number != 0 && number != ownNumber();
    QString text;
    // For another user, sender A and body "hi" give "A: hi" if the format is "%@: %@"; a link puts
    // its readable text in place of the body, still behind the name. For the user's own number or
    // 0, a link's text stands alone.
    if (fromAnotherUser)
        text = filledFormat(format, {name, linkText.isEmpty() ? body : linkText});
    else
        text = linkText.isEmpty() ? filledFormat(format, {name, body}) : linkText;
    // A conference is addressed by its id. Going by the sender's number would lead to a one-to-one
    // chat with whoever wrote the text.
    if (chat && chat->isConference())
        createNotificationFromConferenceDescriptionSoundAndVibrate(chat->conferenceId(), text, soundAndVibrate);
    else
        createNotificationFromDescriptionSoundAndVibrate(number, text, soundAndVibrate);
}

void QXMessagesController::createNotificationFromDescriptionSoundAndVibrate(qint64 from, const QString& description,
                                                                          bool soundAndVibrate)
{
    // The number is passed as text, the same way notificationURLForChat does it. Read reports
    // remove a notification by that URL, so the two have to be built alike.
    const QUrl url = QXChatsCaller::caller()->activeChatURLWithInterlocutors({QString::number(from)});
    addChatNotification(url, description, soundAndVibrate);
}

void QXMessagesController::createNotificationFromConferenceDescriptionSoundAndVibrate(const QString& conferenceId,
                                                                                    const QString& description,
                                                                                    bool soundAndVibrate)
{
    addChatNotification(QXChatsCaller::caller()->activeChatURLWithConferenceId(conferenceId), description,
                        soundAndVibrate);
}

void QXMessagesController::addChatNotification(const QUrl& url, const QString& description, bool soundAndVibrate)
{
    const auto context = context_.lock();
    const auto center = context ? context->notificationCenter() : nullptr;
    if (!center)
        return;
    const auto preferences = QXPreferences::sharedPreferences();
    // The flag merely permits a signal; the user's settings then decide on sound and vibration
    // separately. Without preferences both stay off, and the notification is still added, with an
    // empty sound file.
    const bool sound = soundAndVibrate && preferences && preferences->isSoundEnabled();
    const bool vibration = soundAndVibrate && preferences && preferences->isVibrationEnabled();
    center->addNotification(QXNotification::initWithSchemeUrlAndDescriptionSoundFileVibration(
        kChatsScheme, url, description, sound ? kMessageSoundFile : QString(), vibration));
}

void QXMessagesController::countUnreadLineOfChat(const QXChatsChat& chat, const QString& body)
{
    const auto context = context_.lock();
    const auto center = context ? context->notificationCenter() : nullptr;
    if (!center)
        return;
    // The line is recorded without the sender's name, with no sound and no vibration. A link is
    // shown by its readable text, and a body without one is taken as it is.
    const QString linkText = QXChatsLinkView::plainTextFromMessage(body);
    center->addNotificationQuietly(QXNotification::initWithSchemeUrlAndDescriptionSoundFileVibration(
        kChatsScheme, notificationURLForChat(chat), linkText.isEmpty() ? body : linkText, QString(), false));
}

QUrl QXMessagesController::notificationURLForChat(const QXChatsChat& chat)
{
    const auto caller = QXChatsCaller::caller();
    if (chat.isConference())
        return caller->activeChatURLWithConferenceId(chat.conferenceId());
    // Other chats are addressed by the numbers of all their interlocutors, so the URL depends on
    // the chat and not on who wrote last.
    QVariantList numbers;
    for (const QString& number : QXChatsQXInterlocutor::qxNumbersWithInterlocutors(chat.interlocutors()))
        numbers << number;
    return caller->activeChatURLWithInterlocutors(numbers);
}
