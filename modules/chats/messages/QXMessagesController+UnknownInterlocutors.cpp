/*
 * Follows the status of numbers that are registered with the client under a contact type of their
 * own. The set of listened numbers decides which status changes are let through to the
 * interlocutors' contacts, where they are kept as a dummy status. The set is emptied when the
 * contact list has been sent and when the connection ends, so listening has to be asked for again
 * after either.
 */
#include "modules/chats/messages/QXMessagesController.h"

#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"

#include "accounts/QXContextMutable.h"
#include "protocol/QXClient.h"
#include "protocol/QXNumber.h"

void QXMessagesController::listenForUnknownInterlocutor(qint64 number)
{
    // A number already in the set is not registered twice, and one that has no wire form is
    // refused before it can enter the set.
    if (unknownInterlocutorsBeingListened_.contains(number) || !qxWireNumber(number))
        return;
    const auto context = context_.lock();
    if (const auto client = context ? context->client() : nullptr)
        client->addContactByQXNumberWithType(*qxWireNumber(number), kUnknownInterlocutorContactType);
    unknownInterlocutorsBeingListened_.insert(number);
}

void QXMessagesController::resetListeningForUnknownInterlocutor(qint64 number)
{
    // The set is not consulted first, so the client is asked to delete the number even if it was
    // not being listened to.
    unknownInterlocutorsBeingListened_.remove(number);
    const auto wire = qxWireNumber(number);
    const auto context = context_.lock();
    if (const auto client = context ? context->client() : nullptr; client && wire)
        client->deleteContactByQXNumberWithType(*wire, kUnknownInterlocutorContactType);
}

bool QXMessagesController::isUnknownInterlocutorStatusChangeListened(qint64 number) const
{
    return unknownInterlocutorsBeingListened_.contains(number);
}

void QXMessagesController::clearUnknownInterlocutorsListeners()
{
    unknownInterlocutorsBeingListened_.clear();
}

void QXMessagesController::clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
    QXClient&, quint32 status, quint32, const QString&, quint32, quint32 number)
{
    // The client reports other numbers here as well; those outside the set must not change a dummy
    // status.
    if (!isUnknownInterlocutorStatusChangeListened(number))
        return;
    const auto context = context_.lock();
    const auto interlocutors = context ? context->interlocutorsManager() : nullptr;
    if (const auto contact = interlocutors ? interlocutors->contactWithUin(qint64(number)) : nullptr)
        contact->setDummyStatusCode(qint32(status));
}

void QXMessagesController::clientDidSendContactListNotification(QXClient&)
{
    clearUnknownInterlocutorsListeners();
}

void QXMessagesController::clientDidDisconnect(QXClient&)
{
    // Statuses from the ended connection no longer hold, so the dummy status goes back to 0 for
    // all the manager's contacts, not just the listened ones.
    clearUnknownInterlocutorsListeners();
    const auto context = context_.lock();
    if (const auto interlocutors = context ? context->interlocutorsManager() : nullptr)
        for (const auto& contact : interlocutors->allContacts())
            contact->setDummyStatusCode(0);
}
