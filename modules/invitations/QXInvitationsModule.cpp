/*
 * Installs two makers: one builds the invitations list for a context, the other an adapter serving
 * the contact screens. Each call makes a new object, and the delegate is passed on as a weak
 * pointer.
 */
#include "modules/invitations/QXInvitationsModule.h"

#include "modules/invitations/QXContactInvitationsAdapter.h"
#include "modules/invitations/QXInvitationsList.h"

void qxInstallInvitations(QXContextMemberMakers& makers)
{
    makers.invitationsList = [](const std::shared_ptr<QXContextMutable>& context) {
        return std::make_shared<QXInvitationsList>(context);
    };
    QXContactInvitations::setMaker(
        [](const std::shared_ptr<QXContextMutable>& context, std::weak_ptr<QXInvitationsAPIDelegate> delegate) {
            return std::make_shared<QXContactInvitationsAdapter>(context, std::move(delegate));
        });
}
