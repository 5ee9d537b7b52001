#pragma once

#include "modules/contacts/card/QXContactNeighbours.h"

#include <memory>

class QXInvitationsAPI;
class QXInvitationsList;

// The invitations client and the profile's invitations list as the contact card and the
// contact list ask for them: one client per screen, answering that screen.
class QXContactInvitationsAdapter : public QXContactInvitations {
public:
    QXContactInvitationsAdapter(const std::shared_ptr<QXContextMutable>& context,
                                std::weak_ptr<QXInvitationsAPIDelegate> delegate);

    std::optional<QString> invitationWithUserIdAndType(const QString& userId, const QString& type) override;
    QVariantMap getDataForInvitation(const QString& invitationId) override;
    void removeInvitation(const QString& invitationId) override;
    void changeInviteStatusToWithAdditionalStatusSenderMe(const QString& invitationId, const QString& status,
                                                         const std::optional<QString>& additional, bool senderMe) override;
    void inviteToGameRequestWithUserAndGame(qint64 number, const QString& gameId) override;

    const std::shared_ptr<QXInvitationsAPI>& client() const { return client_; }

private:
    std::shared_ptr<QXInvitationsList> list() const;

    std::weak_ptr<QXContextMutable> context_;
    std::shared_ptr<QXInvitationsAPI> client_;
};
