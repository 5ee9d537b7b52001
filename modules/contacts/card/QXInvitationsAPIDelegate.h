#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The answers of the invitations client. Declared here because the contact screens answer it
// and sit below the invitations module; the client holds its delegate weakly and calls every
// operation without asking, so each has an empty body.
class QXInvitationsAPIDelegate {
public:
    virtual ~QXInvitationsAPIDelegate() = default;

    // Invitation to the contact list.
    virtual void inviteToContactsFinishedSuccessfully() {}
    virtual void inviteToContactsFinishedWithError(const QString& /*error*/) {}
    // Invitation to a game.
    virtual void inviteToGameFinishedSuccessfully() {}
    virtual void inviteToGameAlreadySend() {}
    virtual void inviteToGameFinishedWithError(const QString& /*error*/) {}
    // Change of an invitation's status: the error text, the answer's "status" and the HTTP
    // status.
    virtual void inviteStatusChangedSuccessfully() {}
    virtual void inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(const QString& /*error*/,
                                                                         const QVariant& /*code*/,
                                                                         int /*responseCode*/) {}
    // Answer buttons: triples of label, status and additional status, and the message; both
    // none when the service knows no such invitation.
    virtual void inviteButtonsReceivedSuccessfullyWithMessage(const std::optional<QStringList>& /*buttons*/,
                                                              const std::optional<QString>& /*message*/) {}
    virtual void inviteButtonsReceivedWithError(const QString& /*error*/) {}
};
