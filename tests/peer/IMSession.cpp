/*
 * Turns one TLS socket's byte stream into recorded frames and writes frames back. Incoming bytes
 * collect in a buffer; onReadyRead cuts whole frames off it, records each and passes it to the
 * server, whose handlers answer through the send methods. These end in sendRaw, which does nothing
 * once the connection is not open. The welcome that was sent is remembered, because the server
 * checks the later login against it.
 */
#include "tests/peer/IMSession.h"

#include "protocol/qxprotocol.pb.h"
#include "tests/peer/IMServer.h"

#include <QTimer>

namespace peer {

namespace {
// A client never needs more; a longer frame means the stream is broken.
constexpr std::uint32_t kPeerMaxBody = 16u * 1024 * 1024;
} // namespace

IMSession::IMSession(IMServer& server, QSslSocket* socket) : server_(server), socket_(socket)
{
    // The accepted socket starts as a child of the listening server; without a parent, its
    // lifetime is up to this session.
    socket_->setParent(nullptr);
    QObject::connect(socket_, &QSslSocket::readyRead, socket_, [this] { onReadyRead(); });
    welcome_.overTLS = true;
}

IMSession::~IMSession()
{
    // The socket's signals are cut before the abort so that nothing it emits calls back into a
    // session being destroyed. Deletion is deferred because this may run inside one of the
    // socket's own signals.
    if (socket_) {
        socket_->disconnect();
        socket_->abort();
        socket_->deleteLater();
    }
}

bool IMSession::isOpen() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

std::vector<IMFrame> IMSession::receivedOfType(std::uint32_t type) const
{
    std::vector<IMFrame> out;
    for (const IMFrame& f : received_)
        if (f.type == type)
            out.push_back(f);
    return out;
}

void IMSession::onReadyRead()
{
    buffer_ += socket_->readAll();
    // One read may bring several frames or part of one. With 20 bytes holding an empty frame and
    // the start of one with a 6-byte body, the first takes 8, and the remaining 12 wait for the 14
    // needed.
    while (buffer_.size() >= 8) {
        // Checked before take, which would otherwise go on waiting for the announced body. A body
        // of exactly 16 MiB still passes.
        if (qFromLittleEndian<std::uint32_t>(buffer_.constData() + 4) > kPeerMaxBody) {
            close();
            return;
        }
        auto frame = IMFrame::take(buffer_);
        if (!frame)
            return;
        frame->receivedAt = fnd::Clock::shared()->monotonic();
        // Recorded before handling, so a handler finds its own frame in received(), and frames are
        // kept even while the server is not answering.
        received_.push_back(*frame);
        server_.handleFrame(*this, *frame);
        // A handler may cause the socket to be destroyed. A mere close() does not end the loop, so
        // whole frames already buffered are still handled.
        if (!socket_)
            return;
    }
}

void IMSession::send(std::uint32_t type, const QByteArray& body)
{
    sendRaw(IMFrame::encode(type, body));
}

void IMSession::sendMessage(std::uint32_t type, const google::protobuf::Message& message)
{
    // Partial serialisation skips the check for required fields, so a message lacking them can be
    // sent.
    send(type, QByteArray::fromStdString(message.SerializePartialAsString()));
}

void IMSession::sendError(std::uint32_t errorType, std::uint32_t seq, std::uint32_t messageType, std::uint32_t messageSeq)
{
    SrvError error;
    error.set_errortype(errorType);
    error.set_seq(seq);
    error.set_msgtype(messageType);
    error.set_msgseq(messageSeq);
    sendMessage(159, error);
}

void IMSession::sendRaw(const QByteArray& bytes)
{
    if (!isOpen())
        return;
    socket_->write(bytes);
    socket_->flush();
}

void IMSession::sendInPieces(const QByteArray& bytes, int pieceSize)
{
    // Ten bytes with a piece size of 4 are queued as 4, 4 and 2. The size must be positive or the
    // loop would not advance.
    for (qsizetype i = 0; i < bytes.size(); i += pieceSize)
        pendingPieces_ << bytes.mid(i, pieceSize);
    writePieces();
}

void IMSession::writePieces()
{
    if (pendingPieces_.isEmpty() || !isOpen())
        return;
    sendRaw(pendingPieces_.takeFirst());
    // The socket is the timer's context, so no piece is written after it is destroyed. Anything
    // sent by other calls in the meantime lands between the pieces.
    if (!pendingPieces_.isEmpty())
        QTimer::singleShot(1, socket_, [this] { writePieces(); });
}

void IMSession::endSession(bool withBody)
{
    send(11, withBody ? QByteArray("\x01", 1) : QByteArray());
    // The disconnect waits for pending bytes to be written, so packet 11 goes out ahead of it.
    if (socket_)
        socket_->disconnectFromHost();
}

void IMSession::close()
{
    if (socket_)
        socket_->disconnectFromHost();
}

void IMSession::sendWelcome()
{
    sendWelcome(server_.welcomeKind(), 0);
}

void IMSession::sendWelcome(IMWelcomeKind kind, int pieceSize)
{
    // The record is renewed before sending. The key is cleared first and set again only for a
    // modern welcome that carries one, so no key from an earlier welcome lingers.
    welcome_.seed = server_.seed();
    welcome_.magicKey.reset();
    QByteArray frame;
    switch (kind) {
    case IMWelcomeKind::Modern: {
        SrvWelcome welcome;
        welcome.set_seed(server_.seed());
        if (server_.magicKey()) {
            welcome.set_magickey(*server_.magicKey());
            welcome_.magicKey = server_.magicKey();
        }
        frame = IMFrame::encode(156, QByteArray::fromStdString(welcome.SerializeAsString()));
        break;
    }
    case IMWelcomeKind::Legacy: {
        QByteArray seed(4, '\0');
        qToLittleEndian<std::uint32_t>(server_.seed(), seed.data());
        frame = IMFrame::encode(1, seed);
        break;
    }
    case IMWelcomeKind::None:
        return;
    }
    if (pieceSize > 0)
        sendInPieces(frame, pieceSize);
    else
        sendRaw(frame);
}

void IMSession::setLoginResult(CliLogin login, QStringList problems, std::optional<IMAccount> account)
{
    login_ = std::move(login);
    loginProblems_ = std::move(problems);
    account_ = std::move(account);
}

} // namespace peer
