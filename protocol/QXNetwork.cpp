/*
 * Runs one connection to the IM server, from the balancer request through reading frames to
 * closing. Reading is a loop of single requests: readNextPart asks the socket for as many bytes as
 * the frame reader wants, the arriving bytes are fed to the reader, and a whole frame comes back
 * to be dispatched before the next part is requested. The socket pointer is shared under a mutex,
 * and socket events from any but the current socket are ignored. Since delegate notices can close
 * or replace the connection, state is settled before them and checked again where work continues
 * after them.
 */
#include "protocol/QXNetwork.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

#include <QtEndian>

QXNetwork::QXNetwork(std::weak_ptr<QXNetworkDelegate> delegate)
    : delegate_(std::move(delegate)),
      // The balancer request reports back here; its delegate is set once this object is
      // held by a shared pointer (connectToServer).
      qxURLConnection_(std::make_shared<QXURLConnection>(std::weak_ptr<QXURLConnectionDelegate>()))
{
}

QXNetwork::~QXNetwork()
{
    // The delegate is cleared before cancelling, and likewise for the socket below, so that
    // neither can call back into an object being destroyed.
    qxURLConnection_->setDelegate({});
    qxURLConnection_->cancel();
    if (auto socket = currentSocket()) {
        socket->setDelegate({});
        socket->disconnect();
    }
    if (pingTimer_)
        pingTimer_->invalidate();
    if (handshakeTimer_)
        handshakeTimer_->invalidate();
}

void QXNetwork::connectToServer(const QString& url)
{
    // An error kept from an earlier attempt must not be taken for the result of this one.
    lastConnectionError_.reset();
    QX_requestLoadBalancer(url);
}

// Tells the delegate nothing, since tearDown is silent. closeWithError is the path that closes and
// reports.
void QXNetwork::disconnect()
{
    tearDown();
}

void QXNetwork::disconnectAfterWriting()
{
    tearDown(true);
}

void QXNetwork::closeForWantOfAnswer()
{
    // Without a socket there is nothing to give up on, so no error is recorded and the delegate
    // gets no disconnect notice for a connection that has already ended.
    if (!currentSocket())
        return;
    closeWithError(fnd::Error(QXNetworkErrorDomain, QXNetworkErrorAnswerTimedOut,
                              QStringLiteral("The IM server stopped answering")));
}

// Only remembers the values. sendStatusWithDescription calls this first and then builds its packet
// from what is stored here.
void QXNetwork::setStatusWithDescription(qint32 status, std::optional<QString> description)
{
    qxStatus_ = status;
    qxDescription_ = std::move(description);
}

// Returns a counted copy taken under the lock, so the socket stays alive for the caller even if
// tearDown empties the member meanwhile.
std::shared_ptr<net::Socket> QXNetwork::currentSocket() const
{
    std::lock_guard lock(socketMutex_);
    return socket_;
}

void QXNetwork::setSocket(std::shared_ptr<net::Socket> socket)
{
    std::lock_guard lock(socketMutex_);
    socket_ = std::move(socket);
}

// Stops everything of the current connection without a word to the delegate: timers, the
// balancer request and the socket (whose delegate is cleared first so it reports nothing).
// `afterWriting`: the socket closes once what was written has gone out.
void QXNetwork::tearDown(bool afterWriting)
{
    QX_stopPingTimer();
    stopHandshakeTimer();
    qxURLConnection_->cancel();
    // Tells the frame reader, through the return value of frameReaderDidReadFrame, to stop when a
    // handler closes the connection in the middle of a feed. socketDidConnectToHostPort clears it
    // again.
    readingStopped_ = true;
    loggedIn_ = false;
    std::shared_ptr<net::Socket> socket;
    {
        // Moving the pointer out leaves the member null at once, so currentSocket finds nothing
        // from here on and a second tearDown has no socket to close. The closing itself is done
        // after the lock is released.
        std::lock_guard lock(socketMutex_);
        socket = std::move(socket_);
    }
    if (socket) {
        socket->setDelegate({});
        if (afterWriting)
            socket->disconnectAfterWriting();
        else
            socket->disconnect();
        // This may run inside one of the socket's own callbacks: let go of it afterwards.
        fnd::dispatchMain([socket = std::move(socket)] {});
    }
}

// The connection gives up on its own account: close it, then report it like a closed socket.
void QXNetwork::closeWithError(const fnd::Error& error)
{
    // A delegate may drop its last reference to this object during the first notice; this one
    // keeps it alive until the second has been sent.
    const auto keepAlive = weak_from_this().lock();
    qCInfo(lcQXNet) << "IM connection closed:" << error.debugDescription();
    tearDown();
    // Set after tearDown and before the notices, so the delegate can already read the error when
    // it hears of the close.
    lastConnectionError_ = error;
    notify([&](QXNetworkDelegate& d) { d.networkWillDisconnectWithError(*this, error); });
    notify([&](QXNetworkDelegate& d) { d.networkDidDisconnect(*this); });
}

void QXNetwork::startHandshakeTimer()
{
    // Restarts the wait instead of adding a second timer, whose earlier deadline could close a
    // connection that still has time.
    stopHandshakeTimer();
    std::weak_ptr<QXNetwork> weak = weak_from_this();
    handshakeTimer_ = fnd::Timer::scheduled(fnd::toDuration(kHandshakeTimeout), false, weak,
                                            [weak](fnd::Timer&) {
                                                // The callback holds only a weak pointer, so a
                                                // pending timer does not keep the connection alive
                                                // and does nothing once it is gone.
                                                if (auto self = weak.lock())
                                                    self->closeWithError(
                                                        fnd::Error(QXNetworkErrorDomain, QXNetworkErrorHandshakeTimedOut,
                                                                   QStringLiteral("The IM server did not answer the login in time")));
                                            });
}

void QXNetwork::stopHandshakeTimer()
{
    if (handshakeTimer_) {
        handshakeTimer_->invalidate();
        handshakeTimer_.reset();
    }
}

// ---- Frames ------------------------------------------------------------------------------

void QXNetwork::QX_sendPacketWithData(std::uint32_t type, QByteArrayView data)
{
    // Without a socket the packet is dropped silently. The packet type doubles as the write tag,
    // which is how socketDidWriteDataWithTag later knows what has gone out.
    if (auto socket = currentSocket())
        socket->writeDataWithTag(QXFrame::dataWithTypeBody(type, data), static_cast<long>(type));
}

namespace {
// Passed along with each read request only; the read callback ignores the tag and relies on the
// reader's own state.
constexpr long kReadTagHeader = 1;
constexpr long kReadTagBody = 2;
} // namespace

void QXNetwork::QX_readQXHeaderPacket()
{
    // A new connection must begin at a frame boundary, so whatever part of a frame the previous
    // one left in the reader is discarded.
    reader_.reset();
    readNextPart();
}

void QXNetwork::readNextPart()
{
    auto socket = currentSocket();
    // This ends the read loop: with no socket or a stopped reader no further request is made, and
    // so no further data event is asked for.
    if (!socket || reader_.isStopped())
        return;
    socket->readDataToLengthWithTag(reader_.wanted(), reader_.isReadingBody() ? kReadTagBody : kReadTagHeader);
}

bool QXNetwork::frameReaderDidReadFrame(std::uint32_t type, QByteArrayView body)
{
    QX_dispatchPacketWithData(type, body);
    // The handler may have closed the connection while dispatching; false then tells the reader
    // not to hand out another frame.
    return !readingStopped_;
}

void QXNetwork::frameReaderDidRejectFrame(std::uint32_t type, std::uint32_t declaredLength)
{
    // A refused length closes the connection instead of skipping the body, and the error text
    // carries the type and the declared length.
    closeWithError(fnd::Error(QXNetworkErrorDomain, QXNetworkErrorFrameTooLong,
                              QStringLiteral("The IM server sent a packet of type %1 declaring %2 bytes")
                                  .arg(type)
                                  .arg(declaredLength)));
}

// ---- Socket events -------------------------------------------------------------------------

void QXNetwork::socketDidConnectToHostPort(net::Socket& socket, const QString&, quint16)
{
    if (&socket != currentSocket().get())
        return;
    const auto keepAlive = weak_from_this().lock();
    readingStopped_ = false;
    notify([&](QXNetworkDelegate& d) { d.networkDidConnect(*this); });
    // The delegate may have disconnected or started anew during the notice, so reading begins only
    // if this socket is still the current one.
    if (&socket == currentSocket().get())
        QX_readQXHeaderPacket();
}

void QXNetwork::socketDidReadDataWithTag(net::Socket& socket, const QByteArray& data, long)
{
    if (&socket != currentSocket().get())
        return;
    const auto keepAlive = weak_from_this().lock();
    // The reader works in exact steps, so it is fed only when the size matches what it asked for;
    // any other count would put the frames out of step.
    if (data.size() != reader_.wanted()) {
        disconnect();
        return;
    }
    reader_.feed(data, *this);
    // Handlers ran inside feed and may have torn the connection down, so the next part is
    // requested only for a socket that is still current.
    if (&socket == currentSocket().get())
        readNextPart();
}

void QXNetwork::socketDidWriteDataWithTag(net::Socket& socket, long tag)
{
    if (&socket != currentSocket().get())
        return;
    // The tag is the packet type given at sending. Only a written status change is reported; other
    // packets go out without a notice.
    if (tag == kPacketStatusChange)
        notify([&](QXNetworkDelegate& d) { d.networkDidSendStatusChangeNotification(*this); });
}

void QXNetwork::socketDidDisconnectWithError(net::Socket& socket, const std::optional<fnd::Error>& error)
{
    if (&socket != currentSocket().get())
        return;
    const auto keepAlive = weak_from_this().lock();
    if (error)
        qCInfo(lcQXNet) << "IM socket closed:" << error->debugDescription();
    // Everything of this connection stops before the delegate hears of it, so that a new
    // attempt it starts from the event is left alone.
    tearDown();
    // Holds no value when the socket closed without an error, which also replaces any error stored
    // before.
    lastConnectionError_ = error;
    notify([&](QXNetworkDelegate& d) { d.networkWillDisconnectWithError(*this, error); });
    notify([&](QXNetworkDelegate& d) { d.networkDidDisconnect(*this); });
}

// ---- Keep-alive ------------------------------------------------------------------------------

void QXNetwork::QX_startPingTimer()
{
    // A running timer is left as it is, so repeated calls neither add a second one nor put off the
    // next ping.
    if (pingTimer_ && pingTimer_->isValid())
        return;
    // shared_from_this needs the object to be owned by a shared pointer already; otherwise it
    // throws std::bad_weak_ptr.
    pingTimer_ = fnd::Timer::scheduled(fnd::toDuration(kPingInterval), true, shared_from_this(),
                                       &QXNetwork::QX_pingTimerMethod);
}

void QXNetwork::QX_stopPingTimer()
{
    if (pingTimer_) {
        pingTimer_->invalidate();
        pingTimer_.reset();
    }
}

void QXNetwork::QX_pingTimerMethod(fnd::Timer&)
{
    QX_sendPing();
}

void QXNetwork::QX_sendPing()
{
    QX_sendPacketWithData(kPacketPing);
}

// ---- Small helpers ---------------------------------------------------------------------------

QByteArray QXNetwork::QX_dataWithStringParam(const QString& text)
{
    // The prefix counts UTF-8 bytes, not characters, in four little-endian bytes. The single
    // letter é gives 02 00 00 00 C3 A9.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out(4, Qt::Uninitialized);
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(utf8.size()), out.data());
    out.append(utf8);
    return out;
}

QString QXNetwork::QX_contactTypeDebugDescription(quint32 type)
{
    static const std::pair<quint32, const char*> kWords[] = {
        {0x01, " USER_BUDDY"},           {0x02, " USER_FRIEND"},
        {0x04, " USER_BLOCKED"},         {0x08, " USER_BUDDY_TEMPORARY"},
        {0x10, " USER_PUBLIC_CONTACT"},  {0x20, " USER_VISIBLE_TO_FRIENDS"},
        {0x40, " USER_NO_ARCHIVE"},
    };
    QString text = QStringLiteral("0x%1:").arg(type, 0, 16);
    quint32 known = 0;
    // After the loop, known is 0x7F, the union of all listed bits. Type 0x83 gives "0x83:
    // USER_BUDDY USER_FRIEND unknown contact type: 0x80".
    for (const auto& [bit, word] : kWords) {
        known |= bit;
        if (type & bit)
            text += QLatin1String(word);
    }
    // Tests the listed bits only, so both this and the next branch can apply: type 0x80 is
    // described as having no contact types and also an unknown one.
    if ((type & known) == 0)
        text += QLatin1String("no contact types");
    if (type & ~known)
        text += QStringLiteral(" unknown contact type: 0x%1").arg(type & ~known, 0, 16);
    return text;
}

qint32 QXNetwork::QX_formatStatusWithFriendsMode() const
{
    // Adds the flag to the returned value only; the stored status stays as it was set. The bits
    // are combined as unsigned and then cast back.
    return qxFriendsMode_ ? static_cast<qint32>(static_cast<std::uint32_t>(qxStatus_) | kStatusFriendsFlag)
                          : qxStatus_;
}
