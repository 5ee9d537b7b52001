#pragma once

#include "tests/peer/TestCertificateAuthority.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QSslServer>
#include <QUrl>

#include <utility>

namespace peer {

// The loopback IM load balancer over HTTPS (test CA): answers every request with the scripted
// status and body, and records each request it got. Any small HTTP client test can use it.
class LoadBalancer : public QAbstractHttpServer {
public:
    struct Request {
        QByteArray method;
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };

    explicit LoadBalancer(const TestCertificateAuthority& ca = TestCertificateAuthority::shared());

    quint16 port() const;
    // "https://localhost:<port>", the base the client is configured with.
    QString baseURL() const;

    void setReply(int status, QByteArray body);
    // 200 with a well-formed reply naming `host` and `port`.
    void pointTo(const QString& host, quint16 port);
    // Closes each connection without an answer.
    void setDropsConnections(bool drops) { drops_ = drops; }
    // A balancer that hangs: each request is recorded and left unanswered, its connection open.
    void setHoldsRequests(bool holds) { holds_ = holds; }

    const QList<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    QSslServer* tls_ = nullptr;
    int status_ = 404;
    QByteArray body_;
    bool drops_ = false;
    bool holds_ = false;
    QList<Request> requests_;
};

} // namespace peer
