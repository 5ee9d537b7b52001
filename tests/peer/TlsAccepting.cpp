#include "tests/peer/TlsAccepting.h"

#include <QEvent>
#include <QMetaObject>
#include <QSslServer>
#include <QTimer>

namespace peer {

TlsAccepting::TlsAccepting(QSslServer& server) : QObject(&server), server_(server)
{
}

void TlsAccepting::keep(QSslServer& server)
{
    server.setHandshakeTimeout(kHandshakeBoundMs);
    server.setMaxPendingConnections(kMostHandshakes);
    auto* keeper = new TlsAccepting(server);
    // Each connection is a child of the listener from its first byte until it is taken: one that
    // leaves it (a handshake ended either way, a connection taken) frees a place.
    server.installEventFilter(keeper);
    QObject::connect(&server, &QTcpServer::acceptError, keeper, [keeper] { keeper->resumeLater(kAcceptRetryMs); });
}

bool TlsAccepting::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &server_ && event->type() == QEvent::ChildRemoved)
        resumeLater(0);
    return false;
}

void TlsAccepting::resumeLater(int delayMs)
{
    // After the listener's own bookkeeping of the connection that went: a listener still full
    // then waits for the next one to go.
    QTimer::singleShot(delayMs, this, [this] {
        if (server_.isListening())
            server_.resumeAccepting();
    });
}

} // namespace peer
