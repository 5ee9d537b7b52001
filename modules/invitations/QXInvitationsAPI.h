#pragma once

#include "modules/contacts/card/QXInvitationsAPIDelegate.h"

#include "accounts/QXSessionRequests.h"
#include "platform/net/HttpConnectionDelegate.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class QXContextMutable;
class QXInvitationsList;
namespace net {
class HttpConnection;
class HttpRequest;
}

// The client of the invitations web service (under the configuration's invitations server):
// invitations to a game or to the contact list, the answer buttons of a received invitation
// and changes of an invitation's status; it also files the game and contact invitations that
// server events carry into the profile's invitations list. Every screen that deals with
// invitations makes its own, with itself as the weakly held delegate; answers come on the main
// thread. Hold it in a std::shared_ptr (initWithContextAndDelegate): a running request keeps
// it alive until its answer.
//
// Each request keeps its own kind, ids, status code and answer buffer, so two requests of one
// client never read each other's answers; the fields below give those of the last request.
class QXInvitationsAPI : public net::HttpConnectionDelegate, public std::enable_shared_from_this<QXInvitationsAPI> {
public:
    enum Action : qint32 {
        kInviteToContacts = 0,
        kInviteToGame = 1,
        kChangeStatus = 2,
        kAnswerButtons = 3,
    };
    // Answers are read up to this size; a longer one is dropped like a failed transfer.
    static constexpr qsizetype kMaxAnswerBytes = 1 << 20;

    static std::shared_ptr<QXInvitationsAPI> initWithContextAndDelegate(const std::shared_ptr<QXContextMutable>& context,
                                                                        std::weak_ptr<QXInvitationsAPIDelegate> delegate);
    ~QXInvitationsAPI() override;
    QXInvitationsAPI(const QXInvitationsAPI&) = delete;
    QXInvitationsAPI& operator=(const QXInvitationsAPI&) = delete;

    std::shared_ptr<QXInvitationsAPIDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXInvitationsAPIDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- The service's words ----
    static QString acceptStatus();
    static QString rejectStatus();
    static QString cancelStatus();
    static QString hiddenStatus();
    static QString gameAcceptStatus();
    static QString changeStateEventType();
    // Localised.
    static QString inviteToGameAlreadySendMessage();
    static QString inviteToGameFinishedSuccessfullyMessage();
    static QString inviteToContactFinishedSuccessfullyMessage();

    // ---- Fields of a server notification ----
    static QVariant composeRightMessageBodyForNotification(const QVariantMap& notification);
    // Invalid when "sender" (or "args") is not a dictionary.
    static QVariant senderIDForNotification(const QVariantMap& notification);
    static std::optional<QString> gameIDForNotification(const QVariantMap& notification);
    static QVariant invitationIDForNotification(const QVariantMap& notification);

    // ---- Requests ----
    // Invitations need a signed-in profile: without one the user is told so and no answer
    // comes. The other requests go out regardless.
    void inviteToGameRequestWithUserAndGame(qint64 user, const QString& game);
    void inviteToContactsRequestWithUser(qint64 user);
    void sendInviteRequestToRecipientTypeAndRecipientIdAndContextTypeAndContextId(const QString& recipientType,
                                                                                   const QString& recipientId,
                                                                                   const QString& contextType,
                                                                                   const QString& contextId);
    // A cached answer is read at once, before this returns, and nothing is sent.
    void getAvaibleButtonsForInvitation(const QString& invitationId);
    // `senderMe`: the user sent the invitation (the path then names the invited user). A
    // rejected invitation leaves the invitations list at once, whatever the answer.
    void changeInviteStatusToWithAdditionalStatusSenderMe(const QString& invitationId, const QString& status,
                                                          const std::optional<QString>& additionalStatus, bool senderMe);

    bool isInvitationToContact(const QString& invitationId) const;
    // Files the game and contact invitations of a server event's data ("items", else
    // "content"."items").
    void rememberAllInvitations(const QVariantMap& data);
    static void rememberAllInvitationsInList(const QVariantMap& data, QXInvitationsList& list);
    // Reads a buttons answer (fresh or cached) and tells the delegate.
    void handlingInviteButtonsDataForInvitationId(const QString& data, const QString& invitationId);
    // Runs the answer reader of `action` on an answer, with the ids of the last request.
    void readAnswerForAction(Action action, int responseCode, const QByteArray& body);

    qint32 invitationsAPIAction() const { return invitationsAPIAction_; }
    const QString& invitationId() const { return invitationId_; }
    const QString& invitationUser() const { return invitationUser_; }
    const QString& invitationObjectId() const { return invitationObjectId_; }
    int responseCode() const { return responseCode_; }
    qsizetype runningRequests() const { return qsizetype(urlConnections_.size()); }

    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse&) override;
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection&) override;
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error&) override;

private:
    struct Request {
        std::shared_ptr<net::HttpConnection> connection;
        QXSessionRequests::Key sessionKey = 0;
        Action action = kInviteToContacts;
        QString invitationId;
        QString invitationUser;
        QString invitationObjectId;
        QByteArray receivedData;
        int responseCode = 0;
        bool overflowed = false;
    };

    QXInvitationsAPI(const std::shared_ptr<QXContextMutable>& context, std::weak_ptr<QXInvitationsAPIDelegate> delegate);
    std::shared_ptr<QXInvitationsList> invitationsList() const;
    QString ownNumber() const;
    // Starts `method` on "<invitations server><path>" for the current action and ids.
    void startRequest(const QString& method, const QString& path, const std::optional<QByteArray>& body);
    Request* requestFor(const net::HttpConnection& connection);
    void forget(const net::HttpConnection& connection);
    void readAnswer(const Request& request);
    // A request whose answer never came (lost transfer, oversized answer, no service) ends
    // in its error callback, so that a waiting button or spinner is always released.
    void transferFailed(const Request& request);

    void inviteToContactsFinished(const Request& request);
    void inviteToGameFinished(const Request& request);
    void inviteStatusChanged(const Request& request);
    void avaibleButtonsForInvitationFinished(const Request& request);

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXInvitationsAPIDelegate> delegate_;
    std::vector<Request> urlConnections_;
    // Held while requests run, so that an owner letting go does not lose their answers.
    std::shared_ptr<QXInvitationsAPI> keptAlive_;
    qint32 invitationsAPIAction_ = kInviteToContacts;
    QString invitationId_;
    QString invitationUser_;
    QString invitationObjectId_;
    int responseCode_ = 0;
};
