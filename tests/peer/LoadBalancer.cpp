/*
 * Runs an HTTPS server on localhost that skips routing: handleRequest claims every request itself,
 * so no path is ever reported as missing. Each request is first copied into the record, then
 * dropped, held or answered with the status and body last set. The port comes through ListenPorts,
 * so a planned one is tried before a free one. Until setReply or pointTo is called, the answer is
 * a 404 with an empty body.
 */
#include "tests/peer/LoadBalancer.h"

#include "tests/peer/ListenPorts.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

namespace peer {

QByteArray LoadBalancer::Request::header(const QByteArray& name) const
{
    // The first match wins when a header is repeated.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

LoadBalancer::LoadBalancer(const TestCertificateAuthority& ca)
{
    tls_ = new QSslServer(this);
    ca.serveOver(*tls_);
    ListenPorts::listenPlanned([this](quint16 port) { return tls_->listen(QHostAddress::LocalHost, port); },
                               [this] { return tls_->serverPort(); });
    // bind() needs a server that is already listening, so this must follow the listen above.
    bind(tls_);
}

quint16 LoadBalancer::port() const
{
    return tls_->serverPort();
}

QString LoadBalancer::baseURL() const
{
    return QStringLiteral("https://localhost:%1").arg(port());
}

void LoadBalancer::setReply(int status, QByteArray body)
{
    status_ = status;
    body_ = std::move(body);
}

void LoadBalancer::pointTo(const QString& host, quint16 port)
{
    setReply(200, QStringLiteral("1 0 %1 %2 1").arg(host).arg(port).toUtf8());
}

bool LoadBalancer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    Request recorded;
    recorded.url = request.url();
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        recorded.method = "GET";
        break;
    case QHttpServerRequest::Method::Post:
        recorded.method = "POST";
        break;
    case QHttpServerRequest::Method::Put:
        recorded.method = "PUT";
        break;
    case QHttpServerRequest::Method::Delete:
        recorded.method = "DELETE";
        break;
    default:
        recorded.method = "OTHER";
        break;
    }
    recorded.headers = request.headers();
    recorded.body = request.body();
    requests_ << recorded;
    // Dropping wins when both flags are set.
    if (drops_) {
        socket->abort();
        return true;
    }
    // Returning true without making a responder claims the request but writes nothing.
    if (holds_)
        return true;
    makeResponder(request, socket)
        .write(body_, "text/plain", static_cast<QHttpServerResponder::StatusCode>(status_));
    return true;
}

void LoadBalancer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace peer
