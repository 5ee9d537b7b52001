/*
 * Passes a link between two processes over a local socket, one line each way. forward() connects,
 * writes the encoded URL with a newline and blocks until the reply starts with "ok". listen()
 * first probes for a live server, then takes over the path and handles each connection from the
 * event loop, so links arrive only while that loop runs.
 */
#include "app/QXLinkForwarder.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
// A link longer than this is not a link anybody typed or clicked.
constexpr qint64 kMaxLinkBytes = 8 * 1024;
} // namespace

QXLinkForwarder::QXLinkForwarder(QString socketPath, QObject* parent) : QObject(parent), socketPath_(std::move(socketPath)) {}

QXLinkForwarder::~QXLinkForwarder() = default;

QString QXLinkForwarder::socketPathForDataRoot(const QString& dataRoot)
{
    return dataRoot + QStringLiteral("/qx-links");
}

bool QXLinkForwarder::forward(const QUrl& link, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // Each of the three waits gets the full timeoutMs: with the default 2000, a call can block for
    // about 6 seconds.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(link.toEncoded() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running client answers once it has the link.
    return socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
}

bool QXLinkForwarder::listen(std::function<void(const QUrl&)> received)
{
    received_ = std::move(received);
    // A socket file left by a client that crashed is taken over; a live one is not.
    QLocalSocket probe;
    probe.connectToServer(socketPath_);
    if (probe.waitForConnected(500))
        return false;
    // Must follow the failed probe: removing the path earlier would cut a running client off from
    // later starts.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_))
        return false;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() > kMaxLinkBytes) {
                    socket->abort();
                    return;
                }
                // A link may come in pieces; what has arrived stays buffered until a later
                // readyRead completes the line.
                if (!socket->canReadLine())
                    return;
                const QUrl link = QUrl::fromEncoded(socket->readLine().trimmed(), QUrl::StrictMode);
                // Answered before received_ runs, so the sender's wait does not include the
                // opening of the link.
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
                if (link.isValid() && !link.scheme().isEmpty() && received_)
                    received_(link);
            });
        }
    });
    return true;
}
