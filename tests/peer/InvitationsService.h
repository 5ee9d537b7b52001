#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace peer {

class TestCertificateAuthority;

// The loopback invitations service for one user (number and token):
// - POST "/invitations.json" with the form "recipient=user,<n>&context=<type>,<id>": a new
//   invitation {"result": {"invitationId": <id>}}; a game invitation while one between the two
//   users is open gets 409; a second invitation to contacts of the same user gets
//   {"result": {"errorMsg": …, "errorData": {"systemCode": "4"}}};
// - GET "/invitations/user,<number>/id,<id>": the answer buttons of a received invitation
//   {"result": {"invitations": [{"id", "object": {"id"}, "sender": {"id", "label"},
//   "body": {"message", "buttons": [{"label", "params": {"status", "additionalStatus"}}]}}]}},
//   an unknown id gives an empty "invitations";
// - PUT "/invitations/user,<n>/id,<id>" with "status=…[&additionalStatus=…]": recorded and
//   answered {"result": {"status": …}}; a cancelled or rejected game invitation is closed, and
//   a change of a closed one gets 409 with {"status": 9} (it no longer exists).
// Requests without "Authorization: IMToken <token>" get 401. The next answer can be made to
// fail instead.
class InvitationsService {
public:
    enum class Fault {
        None,
        ErrorMessage, // {"result": {"errorMsg": "Błąd usługi", "status": 9}} with 200
        Conflict,     // the same with 409
        ServerError,  // 500 with an HTML page
        NotJson,      // 200 with an HTML page
    };
    struct Button {
        QString label;
        QString status;
        std::optional<QString> additionalStatus;
    };
    struct Received {
        QString id;
        QString sender;
        QString label;
        QString gameId;
        QString message;
        QList<Button> buttons;
    };
    struct Sent {
        QString id;
        QString recipient;
        QString contextType;
        QString contextId;
        bool open = true;
    };
    struct StatusChange {
        QString user;
        QString id;
        QString status;
        QString additionalStatus;
    };

    InvitationsService(const QString& number, const QString& token);
    // The same, certified by `authority` (the demo's own CA).
    InvitationsService(const QString& number, const QString& token, const TestCertificateAuthority& authority);
    ~InvitationsService();
    InvitationsService(const InvitationsService&) = delete;
    InvitationsService& operator=(const InvitationsService&) = delete;

    QUrl baseURL() const { return fixture_->baseURL(); }
    WebServiceFixture& fixture() { return *fixture_; }
    void failNext(Fault fault) { fault_ = fault; }
    // An invitation someone sent to the user, whose buttons the service then offers.
    void addReceived(const Received& invitation) { received_ << invitation; }
    const QList<Sent>& sent() const { return sent_; }
    const QList<StatusChange>& statusChanges() const { return statusChanges_; }
    // Told of every invitation the service took, after its answer is made.
    void setInvitationObserver(std::function<void(const Sent&)> observer) { observer_ = std::move(observer); }
    // Closes an open invitation the user sent, as its recipient's answer does.
    void closeSent(const QString& id);

private:
    WebReply invite(const WebRequest& request);
    WebReply buttons(const WebRequest& request);
    WebReply changeStatus(const WebRequest& request);
    std::optional<WebReply> takeFault();

    std::unique_ptr<WebServiceFixture> fixture_;
    QString number_;
    Fault fault_ = Fault::None;
    QList<Received> received_;
    QList<Sent> sent_;
    QList<StatusChange> statusChanges_;
    int nextId_ = 5001;
    std::function<void(const Sent&)> observer_;
};

} // namespace peer
