// The messages controller's conference table, its creation and leave requests and the system
// lines of conference chats.
#include "modules/chats/messages/QXMessagesController.h"

#include "modules/archive/QXArchiveChatsChat.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsIds.h"
#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXChatsStoreSupport.h"
#include "modules/chats/QXConference.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/store/Predicate.h"
#include "protocol/QXClient.h"

#include <cstdint>
#include <utility>

namespace {

const QString kConferenceChangedNotification = QStringLiteral("kQXConferenceChangedNotification");
const QString kLeavesText = QStringLiteral("opuszcza rozmowę");
const QString kJoinsText = QStringLiteral("dołącza do rozmowy");
// Becomes part of the link that noInterlocutorsLine searches for, so a line stored with a
// different wording or translation is no longer found.
const QString kNoInterlocutorsText = QStringLiteral(
    "Wszyscy uczestnicy opuścili rozmowę.\nBez żadnych uczestników nie możesz już w niej pisać.\nZaproś nowych "
    "uczestników do rozmowy.");
const QString kBodyKey = QStringLiteral("kQXLinkViewLocalNotificationBody");

// Wraps a system line's link as its attachment; the same link is also the message text.
Attachment lineAttachment(const QString& link)
{
    Attachment attachment;
    attachment.set_attachmentid(0);
    attachment.set_content(link.toStdString());
    return attachment;
}

} // namespace

std::uint64_t QXMessagesController::conferenceIdForStr(const QString& text)
{
    return qxChatsIdValue(text);
}

// Gives null for an unknown id, which callers use as the test for whether the conference is known.
std::shared_ptr<QXConference> QXMessagesController::conferenceForId(std::uint64_t id) const
{
    return conferences_.value(conferencesKeyForId(id));
}

std::shared_ptr<QXConference> QXMessagesController::conferenceForIdString(const QString& conferenceId) const
{
    return conferences_.value(conferenceId);
}

// Prefers the table's members and falls back to the numbers stored with the chat, for example
// after the conference was closed and its entry removed. Without a context the name is empty.
QString QXMessagesController::nameOfConferenceChat(const QXChatsChat& chat) const
{
    const auto context = context_.lock();
    if (!context)
        return {};
    if (const auto conference = conferenceForIdString(chat.conferenceId()))
        return conference->nameInContext(*context);
    return QXConference::nameOfMembersInContext(chat.qxNumbers(), *context);
}

// A null conference is ignored and does not clear the entry; removeConferenceForIdString does
// that. An existing entry under the same key is replaced.
void QXMessagesController::setConferenceForIdString(const std::shared_ptr<QXConference>& conference,
                                                    const QString& conferenceId, bool announced)
{
    if (!conference)
        return;
    // A caller that passes false must report the change itself, as openCreatedConference does with
    // its notification.
    if (announced)
        willChangeValueForKey(kConferencesKey);
    conferences_.insert(conferenceId, conference);
    if (announced)
        didChangeValueForKey(kConferencesKey);
}

// Sets the same privileges for all the given users within one announced change. An unknown
// conference or an empty list announces nothing.
void QXMessagesController::updateConferenceUsersWithPermission(const QString& conferenceId, const QList<qint64>& users,
                                                               qint32 privileges)
{
    const auto conference = conferenceForIdString(conferenceId);
    if (!conference || users.isEmpty())
        return;
    willChangeValueForKey(kConferencesKey);
    for (qint64 user : users)
        conference->updateUserWithPermission(user, privileges);
    didChangeValueForKey(kConferencesKey);
}

// Announces a change even if the key was not in the table.
void QXMessagesController::removeConferenceForIdString(const QString& conferenceId)
{
    willChangeValueForKey(kConferencesKey);
    conferences_.remove(conferenceId);
    didChangeValueForKey(kConferencesKey);
}

// The key travels with the notification because the conference may be null, and receivers then
// have nothing else to tell which one is meant.
void QXMessagesController::postConferenceChangedNotificationForId(const std::shared_ptr<QXConference>& conference,
                                                                  const QString& conferenceId)
{
    fnd::NotificationCenter::defaultCenter().post(
        kConferenceChangedNotification, conference.get(), QVariantMap{{QStringLiteral("conferenceId"), conferenceId}});
}

// ---- Requests of the user ----

void QXMessagesController::fileCreationRequest(CreatedConference request)
{
    const auto context = context_.lock();
    const auto client = context ? context->client() : nullptr;
    if (!client)
        return;
    // The server's answer refers to the request by this number alone, so it becomes the key under
    // which the success, failure and drop handlers look the request up. Without a client nothing
    // is filed.
    const qint32 sequenceNumber = client->sendConferenceCreateWithConferenceProperties({});
    createdConferences_[sequenceNumber] = std::move(request);
}

void QXMessagesController::createConferenceWithInterlocutors(const QList<qint64>& numbers)
{
    fileCreationRequest({CreatedConference::Kind::Numbers, numbers, nullptr});
}

void QXMessagesController::createConferenceBasedOnConference(const std::shared_ptr<QXChatsChat>& chat)
{
    // The request shares ownership of the chat, so its interlocutors can still be read when the
    // answer comes.
    if (chat)
        fileCreationRequest({CreatedConference::Kind::StoredChat, {}, chat});
}

void QXMessagesController::createConferenceBasedOnConference(const QXArchiveChatsChat& chat)
{
    // The numbers are taken now, so the archived chat need not outlive this call.
    fileCreationRequest({CreatedConference::Kind::ArchivedChat, chat.qxNumbers(), nullptr});
}

void QXMessagesController::inviteUsersToConferenceWithPrivileges(std::uint64_t conference, const QVariantMap& users)
{
    const auto context = context_.lock();
    const auto client = context ? context->client() : nullptr;
    if (!client || users.isEmpty())
        return;
    // Remembers who was invited, because the server's refusal brings just the conference and the
    // sequence number. clientDidReceiveConferenceErrorForNumber takes the people out of the table
    // from this record.
    SentInvitation sent{conference, {}};
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        sent.numbers << it.key().toLongLong();
    sentInvitations_[client->sendConferenceInviteUsersWithPrivileges(conference, users)] = std::move(sent);
    // Refused and dropped invitations remove their records, but accepted ones do not do so here,
    // so the number kept is bounded. A refusal whose record is already gone can no longer name the
    // people or take them out.
    while (sentInvitations_.size() > kSentInvitationsKept)
        sentInvitations_.erase(sentInvitations_.begin());
}

void QXMessagesController::leaveConferenceForChat(const std::shared_ptr<QXChatsChat>& chat)
{
    if (!chat || !chat->isConference())
        return;
    const auto context = context_.lock();
    if (const auto client = context ? context->client() : nullptr) {
        const std::uint64_t conference = conferenceIdForStr(chat->conferenceId());
        // Set before the send and restored after it, so a leave event handled during the send is
        // recognised as the user's own step and posts no end notice. Restoring the outer value
        // instead of zero keeps nested leaves correct.
        const std::uint64_t outer = std::exchange(leavingHere_, conference);
        client->sendConferenceLeave(conference);
        leavingHere_ = outer;
    }
}

// ---- System lines ----

void QXMessagesController::addConferenceMembershipChangedFromToForUserAtTime(std::uint64_t conference,
                                                                           qint32 oldPrivileges, qint32 newPrivileges,
                                                                           qint64 user, const QDateTime& time)
{
    const QString sender = QString::number(qint32(user));
    const QString newText = QString::number(newPrivileges);
    // The number serves as the name until a contact is found, so someone outside the contacts
    // still gets a readable line.
    QString name = sender;
    const auto context = context_.lock();
    if (const auto contacts = context ? context->contactsManager() : nullptr) {
        const auto found = contacts->contactWithUin(user);
        if (!found.empty() && found.front())
            name = found.front()->showName();
    }
    // New privileges of 0 read as leaving, anything else as joining, whatever the old value was.
    // For 123, who is not a contact, a change from 30 to 0 gives "123 opuszcza rozmowę".
    const QString action = fnd::localizedString(newText == QStringLiteral("0") ? kLeavesText : kJoinsText);
    const QVariantMap parameters{{QStringLiteral("index_action"), QStringLiteral("membershipChanged")},
                                 {QStringLiteral("index_conference"), conferencesKeyForId(conference)},
                                 {QStringLiteral("index_senderId"), sender},
                                 {QStringLiteral("index_oldPrivilege"), QString::number(oldPrivileges)},
                                 {QStringLiteral("index_newPrivilege"), newText},
                                 {kBodyKey, QStringLiteral("%1 %2").arg(name, action)}};
    const QString link = QXChatsLinkView::linkWithSchemeAndParameters(QXChatsLinkView::kConferenceScheme, parameters);
    addConferenceArtificialMessageAsPlainTextWithAttachmentsFromQXNumberWithConferenceIdSendOnTime(
        link, {lineAttachment(link)}, qint32(user), conference, time);
}

// Must give the same link on each call for a conference, since the line is found again by this
// text. Anything that varies, such as a time, would break the lookup and let duplicates in.
QString QXMessagesController::urlForNoInterlocutorsInConference(std::uint64_t conference)
{
    const QVariantMap parameters{{QStringLiteral("index_action"), QStringLiteral("noInterlocutors")},
                                 {QStringLiteral("index_conferenceId"), conferencesKeyForId(conference)},
                                 {kBodyKey, fnd::localizedString(kNoInterlocutorsText)}};
    return QXChatsLinkView::linkWithSchemeAndParameters(QXChatsLinkView::kConferenceScheme, parameters);
}

std::shared_ptr<QXChatsMessage> QXMessagesController::noInterlocutorsLine(std::uint64_t conference) const
{
    const auto context = context_.lock();
    if (!context)
        return nullptr;
    auto fetch = qxchats::fetchInContext<QXChatsMessage>(*context);
    if (!fetch)
        return nullptr;
    // Matches the whole link within the body, including the conference key, so the empty lines of
    // other conferences are not found.
    fetch->request.setPredicate(store::contains(store::key(QStringLiteral("body")), urlForNoInterlocutorsInConference(conference)));
    const auto found = fetch->objects<QXChatsMessage>(QStringLiteral("Fetching the empty-conference line failed."));
    // If several lines match, the last one fetched is returned. A missing context or request gives
    // null, the same as no line at all.
    return found.empty() ? nullptr : found.back();
}

// Keeps a conference to one such line: a repeated event finds the existing one and adds nothing.
// The line is written in the user's own name at the current time.
void QXMessagesController::addConferenceNoInterlocutors(std::uint64_t conference)
{
    if (noInterlocutorsLine(conference))
        return;
    const QString link = urlForNoInterlocutorsInConference(conference);
    addConferenceArtificialMessageAsPlainTextWithAttachmentsFromQXNumberWithConferenceIdSendOnTime(
        link, {lineAttachment(link)}, qint32(ownNumber()), conference, fnd::Clock::shared()->now());
}

void QXMessagesController::removeConferenceNoInterlocutors(std::uint64_t conference)
{
    const auto line = noInterlocutorsLine(conference);
    if (!line)
        return;
    // Read before the deletion, after which the line may no longer lead to its chat.
    const auto chat = line->chat();
    line->deleteProfileManagedObject();
    if (chat) {
        // The chat is refreshed first, so that the deleted line no longer counts when the first
        // and last messages are worked out.
        if (const auto store = chat->managedObjectContext())
            store->refreshObjectMergeChanges(chat, true);
        chat->updateFirstLastMessage();
    }
    // Saved before the notification, so receivers that read the store no longer find the line.
    saveStore();
    fnd::NotificationCenter::defaultCenter().post(
        kQXMessageWasRemovedNotification, this, QVariantMap{{QStringLiteral("chat"), fnd::variantFromObject(chat)}});
}

// Writes a system line as a chat message. It has no server id, so message and conversation id are
// 0, and it is stored as incoming even when the author is the own number.
void QXMessagesController::addConferenceArtificialMessageAsPlainTextWithAttachmentsFromQXNumberWithConferenceIdSendOnTime(
    const QString& text, const QList<Attachment>& attachments, qint32 author, std::uint64_t conference,
    const QDateTime& time)
{
    const auto context = context_.lock();
    if (text.isEmpty() || !context)
        return;
    const auto chat = QXChatsChat::activeChatWithConferenceInContext(conferencesKeyForId(conference), *context);
    if (!chat)
        return;
    const auto message =
        createMessagePlainTextHtmlTextFromToMessageIdConversationIdOutgoingSendTimeSeqNumberIsQueuedShouldAppearInNewWindowGiftSignatureGiftImageURLGiftSecretAttachmentsTergetMessagesSetSms(
            text, QString(), author, ownNumber(), 0, 0, false, time, 0, false, false, QString(), QString(), false,
            attachments, chat->messagesCount(), false);
    if (!message)
        return;
    // Marked unread before it joins the chat. Unlike a received message, the line is appended
    // without server ordering and makes no notification with sound here.
    message->setRead(false);
    chat->appendMessage(message);
    saveStore();
}
