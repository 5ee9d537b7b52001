#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

namespace peer {

// The loopback e-disc service, as far as sending files to contacts goes. "PUT /signin" with
// "Authorization: IMToken <token>" opens a session: the cookies "rID" and "sessionID" and the
// "X-qxed-security-token" header. Every other request must carry that session (the cookies in
// "Cookie: rID=…;sessionId=…" and the token) or gets 401. "PUT /send_ticket" with
// {"send_ticket": {"recipient", "file_name", "file_size"}} makes a ticket from the session's
// user and answers it under {"result": {"send_ticket": …}}; "PUT /me/file/outbox/<id>%2C<name>"
// takes the ticket's file (its body must be the ticket's size) and answers the entry's
// metadata in "X-Qxed-Metadata". "PUT /signout" ends the session with "deleted" cookies.
class EdiscService {
public:
    struct Ticket {
        QString id;
        QString sender;
        QJsonObject fields; // as the client sent them
        QString sendStatus = QStringLiteral("in_progress");
        QByteArray file;    // the upload, once it came
    };

    // `owner`: the number whose token opens sessions (the tickets' sender).
    EdiscService(const QString& token, const QString& owner);
    ~EdiscService();
    EdiscService(const EdiscService&) = delete;
    EdiscService& operator=(const EdiscService&) = delete;

    QUrl baseURL() const { return fixture_->baseURL(); }
    WebServiceFixture& fixture() { return *fixture_; }

    const QList<Ticket>& tickets() const { return tickets_; }
    int signIns() const { return signIns_; }
    // The client metadata of the last sign-in (decoded), empty before one.
    const QJsonObject& lastClientMetadata() const { return clientMetadata_; }
    // The next `count` ticket requests are answered with `status` and no ticket.
    void failTickets(int status, int count = 1);
    // The next `count` uploads are answered with `status` and their files are not kept.
    void failUploads(int status, int count = 1);
    // The current session stops being valid: the next request is answered 401.
    void expireSession() { ++session_; }
    // Requests that were refused for want of a valid session.
    int unauthorizedAnswers() const { return unauthorized_; }

private:
    bool authorised(const WebRequest& request) const;
    QString sessionId() const { return QStringLiteral("s%1").arg(session_); }
    QString securityToken() const { return QStringLiteral("t%1").arg(session_); }
    WebReply signIn(const WebRequest& request);
    WebReply createTicket(const WebRequest& request);
    WebReply upload(const WebRequest& request);
    WebReply refuse();

    std::unique_ptr<WebServiceFixture> fixture_;
    QString token_;
    QString owner_;
    QList<Ticket> tickets_;
    QJsonObject clientMetadata_;
    int session_ = 0;
    int signIns_ = 0;
    int unauthorized_ = 0;
    int ticketFailureStatus_ = 0;
    int ticketFailuresLeft_ = 0;
    int uploadFailureStatus_ = 0;
    int uploadFailuresLeft_ = 0;
    int nextTicket_ = 501;
};

} // namespace peer
