// The conference events of the session as the messages controller files them: the conference
// table follows the server, the conference chats keep their members and system lines.
#include "modules/chats/messages/QXMessagesController.h"

#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXConference.h"

#include "Framework/QXFramework/QXContentAlert/QXContentAlertView.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "protocol/QXClient.h"

#include <algorithm>

namespace {

// Given to everyone openCreatedConference invites and to the own number as well, so the local
// table holds the same value that the invitation sends.
constexpr qint32 kInvitedPrivileges = 30;
// Picks kNotInContactsText in clientDidReceiveConferenceErrorForNumber, ahead of the text that
// names the refused people.
constexpr qint32 kNotInContactsError = 16;
const QString kNotInContactsText = QStringLiteral("Conajmniej jedna osoba z konferencji nie ma Cię na liście kontaktów.");
const QString kConferenceTitle = QStringLiteral("Konferencja");
// %1 takes the names of the people asked. offerCreationRetry falls back to kCreationRefusedText
// when it has no names to put there.
const QString kCreationRefusedFormat =
    QStringLiteral("Nie udało się utworzyć konferencji z: %1. Możesz spróbować ponownie z tymi samymi osobami.");
const QString kInvitationRefusedFormat = QStringLiteral("Nie udało się zaprosić do konferencji: %1.");
const QString kCreationRefusedText =
    QStringLiteral("Nie udało się utworzyć konferencji. Możesz spróbować ponownie z tymi samymi osobami.");

// Turns the server's map, keyed by numbers written as text, into the member table: "123" with 30
// becomes 123 with 30. A key that is no number parses as 0 and is filed under 0.
QXConference::Users usersOf(const QVariantMap& users)
{
    QXConference::Users members;
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        members.emplace(it.key().toLongLong(), it.value().toInt());
    return members;
}

// Skips null and compares pointers, not numbers, so it keeps duplicates out as long as the same
// person is handed in as the same object.
void addInterlocutor(QXChatsInterlocutorSet& set, const std::shared_ptr<QXChatsInterlocutor>& interlocutor)
{
    if (interlocutor && std::find(set.begin(), set.end(), interlocutor) == set.end())
        set.push_back(interlocutor);
}

} // namespace

// Files a message someone wrote in a conference. The chat is filled from the message itself and
// does not wait for the member list, which a later full-state answer brings.
void QXMessagesController::
    clientDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 conference, const QString& text, quint64 messageId, quint64 conversationId,
        const QString& html, const QList<Attachment>& attachments, qint32 fromQXNumber, const QDateTime& sendOnTime,
        qint32 sequenceNumber, bool isQueued, bool shouldAppearInNewWindow)
{
    const auto context = context_.lock();
    // Checked before anything is created, so a blank or repeated message leaves no interlocutors
    // or chat behind and sends no state request. A repeat is recognised by message id and sender
    // together.
    if (!context || isBlankIncomingText(text, html) || isStoredTextFrom(messageId, fromQXNumber))
        return;
    const auto sender = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(fromQXNumber, *context);
    const auto own = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(ownNumber(), *context);
    askForUnknownConference(conference);
    const auto chat = QXChatsChat::activeChatWithConferenceInContext(conferencesKeyForId(conference), *context);
    if (!chat)
        return;
    // Both ends are added here because the conference may still be unknown to the table, and then
    // nothing else has told the chat who is in it.
    chat->addInterlocutor(sender);
    chat->addInterlocutor(own);
    const auto message =
        createMessagePlainTextHtmlTextFromToMessageIdConversationIdOutgoingSendTimeSeqNumberIsQueuedShouldAppearInNewWindowGiftSignatureGiftImageURLGiftSecretAttachmentsTergetMessagesSetSms(
            text, html, fromQXNumber, ownNumber(), messageId, conversationId, false, sendOnTime, sequenceNumber,
            isQueued, shouldAppearInNewWindow, QString(), QString(), false, attachments, chat->messagesCount(), false);
    if (!message)
        return;
    // The store is saved before the notification is made, so whatever reacts to the notification
    // can already find the message stored.
    chat->appendMessageInServerOrder(message, context->serverTimeInterval());
    saveStore();
    createNotificationWithMessageSoundAndVibrate(message, true);
}

// Files a conference message the user sent from elsewhere: it is stored as outgoing, from the own
// number to 0, and the sequence number and both flags from the server are not used. It ends in
// appendOwnMessageQuietly instead of a notification with sound.
void QXMessagesController::
    clientDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 conference, const QString& text, quint64 messageId, quint64 conversationId,
        const QString& html, const QList<Attachment>& attachments, const QDateTime& sendOnTime, qint32, bool, bool)
{
    const auto context = context_.lock();
    // The sender is the user, so the search for a stored copy goes by the own number.
    if (!context || (text.isEmpty() && html.isEmpty()) || isStoredTextFrom(messageId, ownNumber()))
        return;
    askForUnknownConference(conference);
    const auto chat = QXChatsChat::activeChatWithConferenceInContext(conferencesKeyForId(conference), *context);
    if (!chat)
        return;
    chat->addInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(ownNumber(), *context));
    const auto message =
        createMessagePlainTextHtmlTextFromToMessageIdConversationIdOutgoingSendTimeSeqNumberIsQueuedShouldAppearInNewWindowGiftSignatureGiftImageURLGiftSecretAttachmentsTergetMessagesSetSms(
            text, html, ownNumber(), 0, messageId, conversationId, true, sendOnTime, 0, false, true, QString(),
            QString(), false, attachments, chat->messagesCount(), false);
    if (!message)
        return;
    appendOwnMessageQuietly(chat, message);
}

// The chat is told of the end first and then moved from active to latest. The table entry is
// removed last, and also when there is no context or no chat.
void QXMessagesController::clientDidReceiveConferenceClosed(QXClient&, quint64 conference)
{
    const QString key = conferencesKeyForId(conference);
    if (const auto context = context_.lock())
        if (const auto chat = QXChatsChat::chatWithConferenceActiveOrLatestInContext(key, true, *context)) {
            postConferenceEnds(chat, false);
            chat->moveActiveToLatest();
        }
    removeConferenceForIdString(key);
}

// For a conference the table does not know, nothing is set, but the change is still announced and
// the notification goes out with a null conference and the key.
void QXMessagesController::clientDidReceiveConferencePropertiesChanged(QXClient&, quint64 conference,
                                                                       const QVariantMap& properties)
{
    const QString key = conferencesKeyForId(conference);
    const auto found = conferenceForIdString(key);
    // The properties are changed inside the object the table already holds, so the table itself
    // sees no insertion. This pair of calls is what tells observers of the key that something
    // changed.
    willChangeValueForKey(kConferencesKey);
    if (found)
        found->setProperties(properties);
    didChangeValueForKey(kConferencesKey);
    postConferenceChangedNotificationForId(found, key);
}

// Touches the table entry alone: the chat keeps its interlocutors and gets no system line. Who
// kicked, the reason and the info versions are not used.
void QXMessagesController::clientDidReceiveConferenceKickUserByUserForReasonFromInfoVersionToInfoVersion(
    QXClient&, quint64 conference, quint32 kickedUser, quint32, const QString&, quint32, quint32)
{
    willChangeValueForKey(kConferencesKey);
    if (const auto found = conferenceForId(conference))
        found->removeUser(kickedUser);
    didChangeValueForKey(kConferencesKey);
}

// Invited people are entered as members as soon as the invitation is sent, see
// openCreatedConference, so a rejection has to take the person out again.
void QXMessagesController::clientDidReceiveConferenceRejectedBy(QXClient&, quint64 conference, quint32 user)
{
    willChangeValueForKey(kConferencesKey);
    if (const auto found = conferenceForId(conference))
        found->removeUser(user);
    didChangeValueForKey(kConferencesKey);
}

// The user has left the conference. The table entry goes first, whether or not a chat exists; an
// active chat is then deleted, while an inactive one is kept and merely marked as no longer in an
// active conference.
void QXMessagesController::clientDidReceiveConferenceForwardedLeftForNumber(QXClient&, quint64 conference, quint32)
{
    const QString key = conferencesKeyForId(conference);
    removeConferenceForIdString(key);
    const auto context = context_.lock();
    const auto chat = context ? QXChatsChat::chatWithConferenceInContext(key, *context) : nullptr;
    if (!chat)
        return;
    chat->setConferenceActive(false);
    if (chat->isActive()) {
        // Only a leave made elsewhere ends the conversation under the user; one made here is the
        // user's own step, and the screen that took it goes on as it chose.
        if (leavingHere_ != conference)
            postConferenceEnds(chat, true);
        chat->deleteChat();
    }
}

// The flag tells receivers why the conversation ended: true after the user's own leave made
// elsewhere, false after the server closed the conference.
void QXMessagesController::postConferenceEnds(const std::shared_ptr<QXChatsChat>& chat, bool left)
{
    fnd::NotificationCenter::defaultCenter().post(
        fnd::Notification{kQXChatsConferenceEndsNotification, chat.get(), {{kQXChatsConferenceLeftKey, left}}, chat});
}

// The first of the two numbers is dropped, since the system line names just the person whose
// membership changed.
void QXMessagesController::clientDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime(
    QXClient&, quint64 conference, qint32, qint32 changedMembershipOf, qint32 privileges, const QDateTime& time)
{
    conferenceMembershipChanged(conference, changedMembershipOf, privileges, time);
}

// Brings one membership change into the table entry, the chat's interlocutors and its system
// lines, in that order of dependence: the member count decided on below must already include the
// change.
void QXMessagesController::conferenceMembershipChanged(std::uint64_t conference, qint64 user, qint32 privileges,
                                                       const QDateTime& time)
{
    // Stays open until the chat is done, so observers get one change for the whole step. There is
    // no return in between; an early exit added here would leave the pair unbalanced.
    willChangeValueForKey(kConferencesKey);
    const auto found = conferenceForId(conference);
    // Read before the update overwrites it, because the system line carries both values. An
    // unknown conference gives 0.
    const qint32 oldPrivileges = found ? found->privilegeForUser(user) : 0;
    if (found)
        found->updateUserWithPermission(user, privileges);
    const auto context = context_.lock();
    const auto chat = context ? QXChatsChat::chatWithConferenceInContext(conferencesKeyForId(conference), *context) : nullptr;
    if (chat) {
        // The person is added whatever the new privileges are, so someone who has just left stays
        // among the chat's interlocutors. Who is in the conference now is read from the table
        // entry.
        QXChatsInterlocutorSet members = chat->interlocutors();
        addInterlocutor(members, QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(user, *context));
        // Remembered before the line is written, because writing it goes through
        // activeChatWithConferenceInContext, and the branch below must act on the state the chat
        // had when the change came.
        const bool active = chat->isActive();
        if (active)
            addConferenceMembershipChangedFromToForUserAtTime(conference, oldPrivileges, privileges, user, time);
        chat->setInterlocutors(members);
        // The own number counts as a member, so 1 means nobody else is left. An unknown conference
        // counts as 0; an active chat then gets the empty-conference line, which the full-state
        // answer removes again if it lists two or more members.
        if ((found ? found->usersCount() : 0) < 2) {
            if (active)
                addConferenceNoInterlocutors(conference);
            else
                chat->leaveConferenceInContext(*context);
        } else {
            removeConferenceNoInterlocutors(conference);
        }
    }
    didChangeValueForKey(kConferencesKey);
    // Without an entry the change could not be recorded, so the whole member list is requested
    // instead.
    if (!found)
        askForUnknownConference(conference);
}

// Requests the full state once per unknown conference. Several messages arriving before the answer
// cause one request, as the id stays in conferencesAsked_ until the full info comes in.
void QXMessagesController::askForUnknownConference(std::uint64_t conference)
{
    if (conferenceForId(conference) || conferencesAsked_.contains(conference))
        return;
    const auto context = context_.lock();
    if (const auto client = context ? context->client() : nullptr) {
        // Noted just when a client is there to ask, so a call made without one can be repeated
        // later. It precedes the send, so that an answer handled during the send would find the id
        // to remove.
        conferencesAsked_.insert(conference);
        client->sendConferenceFullStateRequest(conference);
    }
}

// Takes the server's full description of one conference: it may settle a pending creation,
// otherwise it resets the chat's members, decides what to do with an emptied conference and
// replaces the table entry.
void QXMessagesController::clientDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
    QXClient& client, quint64 conference, const QVariantMap& properties, const QVariantMap& users, quint32, quint32)
{
    // Id 0 stands for no conference but marks the end of the listing. From here on, creations that
    // the listing did not show can be settled, and short member lists are treated differently
    // below.
    if (conference == 0) {
        fullInfoDumpCompleted_ = true;
        settleCreationsNotListed(client);
        return;
    }
    // Done before the context check, so the conference can be asked about again even if this
    // answer cannot be used.
    conferencesAsked_.remove(conference);
    const auto context = context_.lock();
    if (!context)
        return;
    const QString key = conferencesKeyForId(conference);
    const QXConference::Users members = usersOf(users);
    // When the listed conference settles a creation still waiting for its answer, handling stops
    // here and neither the chat nor the table is touched below.
    if (settleCreationWithListedConference(conference, users))
        return;
    const auto chat = QXChatsChat::chatWithConferenceInContext(key, *context);
    if (chat) {
        // Built from the server's list alone, so people it no longer names drop out, unlike in
        // conferenceMembershipChanged, which adds to the existing set.
        QXChatsInterlocutorSet set;
        for (const auto& [number, privileges] : members)
            addInterlocutor(set, QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context));
        chat->setInterlocutors(set);
        chat->setConferenceActive(true);
        keepRecentChat(chat);
    }
    // A list with just the own number has size 1 and lands here. Once the listing is complete,
    // such a conference is filed without the empty line. During the listing, an active chat gets
    // the line and the conference is filed, while any other case leaves the conference.
    if (members.size() < 2) {
        if (fullInfoDumpCompleted_) {
            removeConferenceNoInterlocutors(conference);
        } else if (chat && chat->isActive()) {
            addConferenceNoInterlocutors(conference);
        } else {
            // The chat leaves through its own method; without a chat the request goes out
            // directly. The return keeps a conference being left out of the table.
            if (chat)
                chat->leaveConferenceInContext(*context);
            else if (const auto client = context->client())
                client->sendConferenceLeave(conference);
            return;
        }
    } else {
        removeConferenceNoInterlocutors(conference);
    }
    // A new object replaces the entry, so a pointer to the earlier QXConference held elsewhere no
    // longer follows the table.
    const auto made = QXConference::conferenceWithUsersAndProperties(members, properties);
    setConferenceForIdString(made, key);
    postConferenceChangedNotificationForId(made, key);
}

// Invitations are accepted at once, without asking the user, and the info version received goes
// back with the acceptance. The conference is filed, but no chat is opened for it here.
void QXMessagesController::clientDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(
    QXClient& client, quint64 conference, quint32, const QVariantMap& properties, const QVariantMap& users,
    quint32 infoVersion)
{
    client.sendConferenceAcceptWithInfoVersionAndNumber(conference, qint32(infoVersion), 1);
    setConferenceForIdString(QXConference::conferenceWithUsersAndProperties(usersOf(users), properties),
                             conferencesKeyForId(conference));
}

// The number is the sequence number of the creation request, under which fileCreationRequest
// stored what was asked for.
void QXMessagesController::clientDidReceiveConferenceCreatedForNumber(QXClient& client, quint64 conference,
                                                                      quint32 number)
{
    const auto context = context_.lock();
    if (!context)
        return;
    const QString key = conferencesKeyForId(conference);
    const auto entry = createdConferences_.find(qint32(number));
    // Nothing was requested here under this number, so the members are unknown and the full state
    // is requested. The chat lookup is made for its effect, as its result is not used; the chat is
    // then saved and brought up.
    if (entry == createdConferences_.end()) {
        client.sendConferenceFullStateRequest(conference);
        QXChatsChat::activeChatWithConferenceInContext(key, *context);
        saveStore();
        if (const auto caller = QXChatsCaller::caller())
            caller->activeChatWithConferenceId(key);
        return;
    }
    // Moved out before the erase destroys it, and erased before opening, so a second answer with
    // the same number finds no request.
    const CreatedConference request = std::move(entry->second);
    createdConferences_.erase(entry);
    openCreatedConference(conference, request);
}

// Turns a confirmed creation into a conference with members: invites them, files the table entry,
// prepares the chat and shows it. A StoredChat request must carry its chat, which is used here
// without a null check; createConferenceBasedOnConference files none without one.
void QXMessagesController::openCreatedConference(std::uint64_t conference, const CreatedConference& request)
{
    const auto context = context_.lock();
    if (!context)
        return;
    const QString key = conferencesKeyForId(conference);
    QXConference::Users members;
    const qint64 own = ownNumber();
    // The own number is left out for stored and archived chats, whose lists may contain it. For
    // Numbers the list is taken as the caller gave it.
    if (request.kind == CreatedConference::Kind::StoredChat) {
        for (const QString& member : QXChatsQXInterlocutor::qxNumbersWithInterlocutors(request.chat->interlocutors()))
            if (member.toLongLong() != own)
                members.emplace(member.toLongLong(), kInvitedPrivileges);
    } else {
        for (const qint64 member : request.numbers)
            if (request.kind == CreatedConference::Kind::Numbers || member != own)
                members.emplace(member, kInvitedPrivileges);
    }
    // Built before the own number joins the members below, so the user is not invited by this
    // step. Two people asked give two invitations but three members.
    QVariantMap invited;
    for (const auto& [member, privileges] : members)
        invited.insert(QString::number(member), privileges);
    inviteUsersToConferenceWithPrivileges(conference, invited);
    // The creator is a member from the start: without it a conference with one other
    // member would count as emptied by the first membership change.
    members.emplace(own, kInvitedPrivileges);
    // The properties start empty; the server's own come with a later full info or properties
    // event.
    const auto made = QXConference::conferenceWithUsersAndProperties(members, {});
    // Passing false skips the key's change announcement; the notification on the next line reports
    // the new conference instead.
    setConferenceForIdString(made, key, false);
    postConferenceChangedNotificationForId(made, key);

    const auto chat = QXChatsChat::activeChatWithConferenceInContext(key, *context);
    if (chat) {
        // The conference's activity lives on the chat object in memory.
        keepRecentChat(chat);
        // A chat based on a stored one takes over its interlocutors as a whole, while the other
        // two kinds add people one by one from the saved numbers.
        switch (request.kind) {
        case CreatedConference::Kind::Numbers:
            for (const qint64 member : request.numbers)
                chat->addInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(member, *context));
            chat->setConferenceActive(true);
            break;
        case CreatedConference::Kind::StoredChat:
            chat->setInterlocutors(request.chat->interlocutors());
            request.chat->setConferenceActive(true);
            break;
        case CreatedConference::Kind::ArchivedChat:
            for (const qint64 member : request.numbers)
                if (member != own)
                    chat->addInterlocutor(
                        QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(member, *context));
            break;
        }
    }
    // Saved before the chat is brought up by its key, so the new chat is in the store by then.
    saveStore();
    if (const auto caller = QXChatsCaller::caller())
        caller->activeChatWithConferenceId(key);
}

// Matches the refusal to its request by sequence number and hands the request on to an alert that
// can file it again.
void QXMessagesController::clientDidReceiveConferenceCreationFailedForNumber(QXClient& client, quint32 number)
{
    // Only a request of this device is answered here; another device's refusal is said there.
    const auto entry = createdConferences_.find(qint32(number));
    if (entry == createdConferences_.end())
        return;
    RefusedCreation refused{std::move(entry->second), std::weak_ptr<QXClient>()};
    createdConferences_.erase(entry);
    // The client is remembered just when it is still the one of the context. Otherwise the weak
    // pointer stays empty and retryRefusedCreation does nothing.
    if (const auto context = context_.lock(); context && context->client().get() == &client)
        refused.client = context->client();
    offerCreationRetry(std::move(refused));
}

// Treats a request that never got its answer like one the server refused.
void QXMessagesController::clientDidDropRequestWithSequenceNumber(QXClient& client, qint32 sequenceNumber)
{
    const auto context = context_.lock();
    const auto profile = context ? context->profile() : nullptr;
    // Once the profile is no longer logged in, the pending records are discarded without an alert.
    if (profile && !profile->isLogged()) {
        createdConferences_.erase(sequenceNumber);
        sentInvitations_.erase(sequenceNumber);
        return;
    }
    // A creation goes to the retry offer. An invitation is passed on with the conference from its
    // own record, so the handler's check of number and conference matches, and with error 0, which
    // leads to the text naming the people.
    if (createdConferences_.count(sequenceNumber) > 0)
        clientDidReceiveConferenceCreationFailedForNumber(client, quint32(sequenceNumber));
    else if (const auto sent = sentInvitations_.find(sequenceNumber); sent != sentInvitations_.end())
        clientDidReceiveConferenceErrorForNumber(client, sent->second.conference, 0, quint32(sequenceNumber));
}

void QXMessagesController::offerCreationRetry(RefusedCreation refused)
{
    const auto context = context_.lock();
    if (!context)
        return;
    const CreatedConference& request = refused.request;
    // A StoredChat request keeps no numbers, so its people are read from the chat as it stands
    // now.
    QList<qint64> people = request.numbers;
    if (request.kind == CreatedConference::Kind::StoredChat && request.chat) {
        people.clear();
        for (const QString& member : QXChatsQXInterlocutor::qxNumbersWithInterlocutors(request.chat->interlocutors()))
            people << member.toLongLong();
    }
    // With the own number gone the list may be empty, for instance when nobody else was in the
    // chat. The names are then empty too and the text without names is shown.
    people.removeAll(ownNumber());
    const QString names = people.isEmpty() ? QString() : QXConference::nameOfMembersInContext(people, *context);
    const QString message = names.isEmpty() ? fnd::localizedString(kCreationRefusedText)
                                            : fnd::localizedString(kCreationRefusedFormat).arg(names);
    auto* alert = new QXContentAlertView(fnd::localizedString(kConferenceTitle), message, weak_from_this(),
                                         fnd::localizedString(QStringLiteral("Anuluj")),
                                         {fnd::localizedString(QStringLiteral("Spróbuj ponownie"))});
    alert->setTag(kCreationRetryTag);
    // Moved last, because request refers into refused and is read above to build the message.
    alert->setContent(std::move(refused));
    alert->show();
}

// Files the request again only on the client that was refused. After a change of client the button
// has no effect. A new refusal comes under a new sequence number and leads to a new alert.
void QXMessagesController::retryRefusedCreation(const RefusedCreation& refused)
{
    const auto context = context_.lock();
    const auto client = refused.client.lock();
    if (!context || !client || context->client() != client)
        return;
    fileCreationRequest(refused.request);
}

// The delegate check leaves retry alerts of other controllers open. Closing with the cancel index
// keeps the dismissal from counting as a retry.
void QXMessagesController::withdrawCreationRetries()
{
    for (ui::AlertView* alert : ui::AlertView::visibleAlertViews())
        if (alert->tag() == kCreationRetryTag && alert->delegate().lock().get() == this)
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
}

void QXMessagesController::clientDidReceiveConferenceErrorForNumber(QXClient&, quint64 conference, qint32 error,
                                                                    quint32 number)
{
    QList<qint64> refused;
    // Both the number and the conference must match, so an error for another conference leaves the
    // record in place.
    if (const auto sent = sentInvitations_.find(qint32(number));
        sent != sentInvitations_.end() && sent->second.conference == conference) {
        // Copied before the erase, as the names are still needed for the table and the alert.
        refused = sent->second.numbers;
        sentInvitations_.erase(sent);
        // Counted as invited here from the moment the invitation went: the server's refusal
        // takes them out again.
        const QString key = conferencesKeyForId(conference);
        if (const auto found = conferenceForIdString(key)) {
            willChangeValueForKey(kConferencesKey);
            for (const qint64 person : refused)
                found->removeUser(person);
            didChangeValueForKey(kConferencesKey);
            postConferenceChangedNotificationForId(found, key);
        }
    }
    const auto context = context_.lock();
    // The contacts text is shown even if no invitation matched. Any other error is reported just
    // when it refused known people, and passes silently otherwise.
    if (error == kNotInContactsError)
        showAlert(QString(), fnd::localizedString(kNotInContactsText));
    else if (!refused.isEmpty() && context)
        showAlert(fnd::localizedString(kConferenceTitle),
                  fnd::localizedString(kInvitationRefusedFormat).arg(QXConference::nameOfMembersInContext(refused, *context)));
}

void QXMessagesController::showAlert(const QString& title, const QString& message)
{
    (new ui::AlertView(title, message, {}, fnd::localizedString(QStringLiteral("OK")), {}))->show();
}
