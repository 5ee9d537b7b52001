/*
 * Puts one invitations client and the profile's list behind the interface that the contact screens
 * ask. Look-ups and removal go to the list, which is reached through the weakly held context at
 * each call, so they come back empty or do nothing once the context is gone. Status changes and
 * game invitations go to the client, whose answers reach the delegate given at construction.
 */
#include "modules/invitations/QXContactInvitationsAdapter.h"

#include "modules/invitations/QXInvitationsAPI.h"
#include "modules/invitations/QXInvitationsList.h"

#include "accounts/QXContextMutable.h"

// The delegate is handed on to the client and not kept here, so answers reach the screen without
// passing through this adapter.
QXContactInvitationsAdapter::QXContactInvitationsAdapter(const std::shared_ptr<QXContextMutable>& context,
                                                         std::weak_ptr<QXInvitationsAPIDelegate> delegate)
    : context_(context), client_(QXInvitationsAPI::initWithContextAndDelegate(context, std::move(delegate)))
{
}

// Null when the context is gone; callers test it before use.
std::shared_ptr<QXInvitationsList> QXContactInvitationsAdapter::list() const
{
    const auto context = context_.lock();
    return context ? context->invitationsList() : nullptr;
}

std::optional<QString> QXContactInvitationsAdapter::invitationWithUserIdAndType(const QString& userId, const QString& type)
{
    const auto invitations = list();
    return invitations ? invitations->invitationWithUserIdAndType(userId, type) : std::nullopt;
}

QVariantMap QXContactInvitationsAdapter::getDataForInvitation(const QString& invitationId)
{
    const auto invitations = list();
    // A list without data for the id and a missing list give the same empty map.
    return invitations ? invitations->getDataForInvitation(invitationId).value_or(QVariantMap()) : QVariantMap();
}

void QXContactInvitationsAdapter::removeInvitation(const QString& invitationId)
{
    if (const auto invitations = list())
        invitations->removeInvitation(invitationId);
}

void QXContactInvitationsAdapter::changeInviteStatusToWithAdditionalStatusSenderMe(const QString& invitationId,
                                                                                  const QString& status,
                                                                                  const std::optional<QString>& additional,
                                                                                  bool senderMe)
{
    client_->changeInviteStatusToWithAdditionalStatusSenderMe(invitationId, status, additional, senderMe);
}

void QXContactInvitationsAdapter::inviteToGameRequestWithUserAndGame(qint64 number, const QString& gameId)
{
    client_->inviteToGameRequestWithUserAndGame(number, gameId);
}
