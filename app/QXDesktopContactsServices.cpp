/*
 * Forwards the contacts manager's requests to the messages controller, the chat partners' manager
 * and the invitations list of one profile context. The target is looked up again on each call, so
 * nothing here keeps the context or its members alive between calls. When the context or the
 * wanted member is missing, the request is silently dropped.
 */
#include "app/QXDesktopContactsServices.h"

#include "accounts/QXContextMutable.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/invitations/QXInvitationsList.h"

namespace {

// The controller is returned as an owning pointer: it stays valid for the caller's statement even
// if the context goes away after this function lets go of it.
std::shared_ptr<QXMessagesController> messagesOf(const std::weak_ptr<QXContextMutable>& weak)
{
    const auto context = weak.lock();
    return context ? context->messagesController() : nullptr;
}

std::shared_ptr<QXChatsInterlocutorContactManager> interlocutorsOf(const std::weak_ptr<QXContextMutable>& weak)
{
    const auto context = weak.lock();
    return context ? context->interlocutorsManager() : nullptr;
}

} // namespace

void QXDesktopContactsServices::resetListeningForUnknownInterlocutor(qint64 uin)
{
    if (const auto messages = messagesOf(context_))
        messages->resetListeningForUnknownInterlocutor(uin);
}

void QXDesktopContactsServices::listenForUnknownInterlocutor(qint64 uin)
{
    if (const auto messages = messagesOf(context_))
        messages->listenForUnknownInterlocutor(uin);
}

// Hands out the messages controller under its client delegate interface, null when there is none,
// so callers have to check.
std::shared_ptr<QXClientDelegate> QXDesktopContactsServices::messagesControllerClientDelegate()
{
    return messagesOf(context_);
}

void QXDesktopContactsServices::disableContactRemovalObserving()
{
    if (const auto interlocutors = interlocutorsOf(context_))
        interlocutors->disableContactRemovalObserving();
}

void QXDesktopContactsServices::enableContactRemovalObserving()
{
    if (const auto interlocutors = interlocutorsOf(context_))
        interlocutors->enableContactRemovalObserving();
}

void QXDesktopContactsServices::removeInvitationWithUserIdAndType(const QString& userId, const QString& type)
{
    const auto context = context_.lock();
    if (const auto invitations = context ? context->invitationsList() : nullptr)
        invitations->removeInvitationWithUserIdAndType(userId, type);
}
