#include "platform/net/Socket.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/SocketError.h"
#include "platform/net/TrustStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSslSocket>
#include <QThread>

#include <algorithm>
#include <atomic>

#if defined(__linux__)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace net {

namespace {

// How long buffered reads are handed over before the main loop gets a turn.
constexpr qint64 kReadSliceMs = 16;

fnd::Error socketError(SocketErrorCode code, const QString& detail)
{
    QString description;
    switch (code) {
    case SocketErrorConnectFailed:
        description = QStringLiteral("Nie można połączyć się z serwerem.");
        break;
    case SocketErrorTLSFailed:
        description = QStringLiteral("Nie można nawiązać bezpiecznego połączenia z serwerem.");
        break;
    case SocketErrorReadLengthTooLarge:
        description = QStringLiteral("Serwer przysłał zbyt dużą porcję danych.");
        break;
    case SocketErrorNetwork:
        description = QStringLiteral("Połączenie z serwerem zostało przerwane.");
        break;
    }
    QVariantMap info;
    if (!detail.isEmpty())
        info.insert(QStringLiteral("detail"), detail);
    return fnd::Error(SocketErrorDomain, code, description, info);
}

} // namespace

struct Socket::Impl {
    struct QueuedRead {
        std::int64_t length; // exact, or the most for an `available` read
        long tag;
        bool available = false;
        // Bytes the read waits for before it can be answered.
        std::int64_t needed() const { return available ? 1 : length; }
    };
    struct PendingWrite {
        qint64 remaining;
        long tag;
    };

    std::atomic<Socket*> owner{nullptr};
    // Set once a shared_ptr owns the Socket: callbacks then hold it through this, and skip
    // when it is going away (its last owner may let go on another thread).
    std::weak_ptr<Socket> selfWeak;
    bool isShared = false;
    std::weak_ptr<SocketDelegate> delegate;
    // Target of queued calls; lives on the main thread, and its destruction drops the calls
    // still queued for a socket that is gone.
    QObject context;
    QPointer<QSslSocket> socket;
    QString host;
    quint16 port = 0;
    bool useTLS = true;
    std::optional<std::pair<std::chrono::seconds, std::chrono::seconds>> deadPeerDetection; // idle, timeout
    bool active = false; // a connection attempt or connection exists
    std::atomic<bool> connected{false};
    // Bumped whenever a connection ends, so work queued for an older one is ignored.
    quint64 generation = 0;
    // Expires with the Impl: tells a callback that a delegate destroyed the Socket under it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    std::deque<QueuedRead> reads;
    bool processingReads = false;
    bool readsPosted = false;
    std::deque<PendingWrite> pendingWrites;
    QStringList sslErrorTexts;
    // disconnectAfterWriting: the close waits for the writes, and the Socket for the close.
    bool closing = false;
    std::shared_ptr<Socket> keptWhileClosing;

    // Writes handed over from any thread, in call order, until the main thread sends them.
    std::mutex outboxMutex;
    std::deque<std::pair<QByteArray, long>> outbox;
    bool flushPosted = false;

    std::shared_ptr<SocketDelegate> currentDelegate() const { return delegate.lock(); }

    // Keeps the Socket alive while a delegate runs, when it is owned by a shared_ptr.
    std::shared_ptr<Socket> keepOwner() const { return isShared ? selfWeak.lock() : nullptr; }
    // The Socket to hand to the delegate, or null when it is going away.
    Socket* socketFor(const std::shared_ptr<Socket>& keep) const { return isShared ? keep.get() : owner.load(); }
    void noteOwner(Socket& socket)
    {
        if (isShared)
            return;
        if (auto strong = socket.weak_from_this().lock()) {
            selfWeak = strong;
            isShared = true;
        }
    }

    void startConnecting();
    void applyDeadPeerDetection();
    void onConnected();
    void onReadyRead() { processReads(); }
    void onBytesWritten(qint64 count);
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();

    void postProcessReads();
    // `untilDone`: everything buffered now, with no turn of the main loop (the connection ends).
    void processReads(bool untilDone = false);
    void postFlush();
    void flushWrites();
    void tearDownSocket();
    // Ends the connection (or the attempt) without a word to the delegate; its writes under way
    // are forgotten, and a later connection starts afresh.
    void endConnection();
    // A close after writing under way goes on by itself, away from this Socket: the last words
    // still reach the peer while a new connection starts.
    void letTheCloseGoOnAlone();
    void finish(std::optional<fnd::Error> error);
};

void Socket::Impl::startConnecting()
{
    auto* s = new QSslSocket();
    socket = s;
    sslErrorTexts.clear();
    s->setSslConfiguration(trust::clientConfiguration());
    QObject::connect(s, &QSslSocket::connected, &context, [this] {
        applyDeadPeerDetection();
        if (!useTLS)
            onConnected();
    });
    QObject::connect(s, &QSslSocket::encrypted, &context, [this] { onConnected(); });
    QObject::connect(s, &QSslSocket::readyRead, &context, [this] { onReadyRead(); });
    QObject::connect(s, &QSslSocket::bytesWritten, &context, [this](qint64 n) { onBytesWritten(n); });
    QObject::connect(s, &QSslSocket::errorOccurred, &context,
                     [this](QAbstractSocket::SocketError e) { onError(e); });
    QObject::connect(s, &QSslSocket::sslErrors, &context, [this](const QList<QSslError>& errors) {
        // Never ignored: the handshake fails and errorOccurred follows.
        for (const QSslError& e : errors)
            sslErrorTexts << e.errorString();
    });
    QObject::connect(s, &QSslSocket::disconnected, &context, [this] { onDisconnected(); });
    if (useTLS)
        s->connectToHostEncrypted(host, port);
    else
        s->connectToHost(host, port);
}

void Socket::Impl::applyDeadPeerDetection()
{
    QSslSocket* s = socket;
    if (!s || !deadPeerDetection)
        return;
    const auto [idle, timeout] = *deadPeerDetection;
    s->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#if defined(__linux__)
    const auto fd = static_cast<int>(s->socketDescriptor());
    if (fd < 0)
        return;
    // Three probes spread over a third of the time each, after the idle time; and the same
    // time for data the peer leaves unacknowledged (which also bounds the probes).
    const int idleSeconds = std::max(1, int(idle.count()));
    const int probeInterval = std::max(1, int(timeout.count()) / 3);
    const int probes = 3;
    const unsigned int timeoutMs = static_cast<unsigned int>(std::max<long long>(1, timeout.count()) * 1000);
    bool applied = setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) == 0;
    applied = setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &probeInterval, sizeof probeInterval) == 0 && applied;
    applied = setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0 && applied;
    applied = setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeoutMs, sizeof timeoutMs) == 0 && applied;
    if (!applied)
        qCWarning(lcQXNet) << "Dead-peer detection could not be set on the connection to" << host;
#endif
}

void Socket::Impl::onConnected()
{
    if (!active || connected)
        return;
    connected = true;
    const quint64 gen = generation;
    flushWrites();
    if (generation != gen)
        return;
    auto keep = keepOwner();
    std::weak_ptr<bool> weakAlive = alive;
    Socket* who = socketFor(keep);
    if (!who)
        return;
    if (auto d = currentDelegate())
        d->socketDidConnectToHostPort(*who, host, port);
    if (weakAlive.expired() || generation != gen)
        return;
    processReads();
}

void Socket::Impl::onBytesWritten(qint64 count)
{
    const quint64 gen = generation;
    auto keep = keepOwner();
    Socket* who = socketFor(keep);
    if (!who)
        return;
    std::weak_ptr<bool> weakAlive = alive;
    while (!pendingWrites.empty()) {
        PendingWrite& front = pendingWrites.front();
        const qint64 used = std::min(count, front.remaining);
        front.remaining -= used;
        count -= used;
        if (front.remaining > 0)
            break;
        const long tag = front.tag;
        pendingWrites.pop_front();
        if (auto d = currentDelegate())
            d->socketDidWriteDataWithTag(*who, tag);
        if (weakAlive.expired() || generation != gen)
            return;
    }
}

void Socket::Impl::onError(QAbstractSocket::SocketError error)
{
    if (!active || !socket)
        return;
    const QString detail = sslErrorTexts.isEmpty() ? socket->errorString()
                                                   : sslErrorTexts.join(QStringLiteral("; "));
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        // An orderly close by the peer once connected is no error; during the handshake
        // it means the peer refused us.
        if (connected) {
            onDisconnected();
            return;
        }
        finish(socketError(useTLS ? SocketErrorTLSFailed : SocketErrorConnectFailed, detail));
        return;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: {
        fnd::Error failure = socketError(SocketErrorTLSFailed, detail);
        // The peer's certificate was checked and refused: the user is told so, not that the
        // connection broke.
        if (!sslErrorTexts.isEmpty())
            failure.userInfo.insert(SocketErrorCertificateRefusedKey, true);
        finish(failure);
        return;
    }
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
        finish(socketError(connected ? SocketErrorNetwork : SocketErrorConnectFailed, detail));
        return;
    default:
        finish(socketError(SocketErrorNetwork, detail));
        return;
    }
}

void Socket::Impl::onDisconnected()
{
    if (!active)
        return;
    if (!connected) {
        finish(socketError(SocketErrorConnectFailed, socket ? socket->errorString() : QString()));
        return;
    }
    // Whatever arrived before the close still answers the reads queued for it.
    const quint64 gen = generation;
    std::weak_ptr<bool> weakAlive = alive;
    auto keep = keepOwner();
    processReads(true);
    if (weakAlive.expired() || generation != gen)
        return;
    finish(std::nullopt);
}

void Socket::Impl::postProcessReads()
{
    if (readsPosted)
        return;
    readsPosted = true;
    const quint64 gen = generation;
    QMetaObject::invokeMethod(
        &context,
        [this, gen] {
            readsPosted = false;
            if (generation == gen)
                processReads();
        },
        Qt::QueuedConnection);
}

void Socket::Impl::processReads(bool untilDone)
{
    if (processingReads || !active || !connected || !socket || closing)
        return;
    const quint64 gen = generation;
    auto keep = keepOwner();
    Socket* who = socketFor(keep);
    if (!who)
        return;
    processingReads = true;
    std::weak_ptr<bool> weakAlive = alive;
    // A backlog already in the buffer is handed over a slice at a time: between slices the
    // main loop draws, takes input and sends what the delegate wrote (acknowledgements among
    // it), so a long backlog neither freezes the application nor holds the answers back.
    QElapsedTimer slice;
    slice.start();
    while (!reads.empty() && socket && socket->bytesAvailable() >= reads.front().needed()) {
        if (!untilDone && slice.elapsed() >= kReadSliceMs) {
            postProcessReads();
            break;
        }
        const QueuedRead read = reads.front();
        reads.pop_front();
        const std::int64_t count = read.available ? std::min<std::int64_t>(read.length, socket->bytesAvailable()) : read.length;
        const QByteArray data = count > 0 ? socket->read(count) : QByteArray();
        if (data.size() != count) {
            // The buffer said the bytes were there; a short read means the socket broke.
            finish(socketError(SocketErrorNetwork, socket->errorString()));
            break;
        }
        if (auto d = currentDelegate())
            d->socketDidReadDataWithTag(*who, data, read.tag);
        if (weakAlive.expired())
            return;
        if (generation != gen || !active)
            break;
    }
    processingReads = false;
}

void Socket::Impl::postFlush()
{
    QMetaObject::invokeMethod(&context, [this] { flushWrites(); }, Qt::QueuedConnection);
}

void Socket::Impl::flushWrites()
{
    std::deque<std::pair<QByteArray, long>> items;
    {
        std::lock_guard lock(outboxMutex);
        flushPosted = false;
        if (active && !connected)
            return; // kept until the connection stands
        items.swap(outbox);
    }
    if (!active || !socket || closing)
        return; // nothing to write to: the bytes are lost, as with a closed connection
    bool emptyDone = false;
    for (auto& [data, tag] : items) {
        if (data.isEmpty()) {
            pendingWrites.push_back({0, tag});
            emptyDone = emptyDone || pendingWrites.size() == 1;
            continue;
        }
        pendingWrites.push_back({data.size(), tag});
        socket->write(data);
    }
    if (emptyDone) {
        const quint64 gen = generation;
        QMetaObject::invokeMethod(
            &context, [this, gen] { if (generation == gen) onBytesWritten(0); },
            Qt::QueuedConnection);
    }
}

void Socket::Impl::tearDownSocket()
{
    if (QSslSocket* s = socket) {
        QObject::disconnect(s, nullptr, &context, nullptr);
        s->abort();
        s->deleteLater();
    }
    socket = nullptr;
}

void Socket::Impl::letTheCloseGoOnAlone()
{
    QSslSocket* s = socket;
    if (!closing || !s)
        return;
    QObject::disconnect(s, nullptr, &context, nullptr);
    socket = nullptr;
    if (s->state() == QAbstractSocket::UnconnectedState) {
        s->deleteLater();
        return;
    }
    QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
    QObject::connect(s, &QSslSocket::errorOccurred, s, &QObject::deleteLater);
}

void Socket::Impl::endConnection()
{
    active = false;
    connected = false;
    closing = false;
    ++generation;
    pendingWrites.clear();
    tearDownSocket();
    // Let go only after the caller's call: the last owner may be the one being let go of.
    if (auto kept = std::move(keptWhileClosing))
        fnd::dispatchMain([kept = std::move(kept)] {});
}

void Socket::Impl::finish(std::optional<fnd::Error> error)
{
    if (!active)
        return;
    reads.clear();
    {
        std::lock_guard lock(outboxMutex);
        outbox.clear();
    }
    endConnection();
    if (error)
        qCInfo(lcQXNet) << "socket to" << host << port << "ended:" << error->debugDescription();
    // Reported from the event loop, never from inside the caller's own call.
    const quint64 gen = generation;
    QMetaObject::invokeMethod(
        &context,
        [this, gen, error] {
            if (generation != gen)
                return; // a new connection began meanwhile; this end is old news
            auto keep = keepOwner();
            Socket* who = socketFor(keep);
            if (!who)
                return;
            if (auto d = currentDelegate())
                d->socketDidDisconnectWithError(*who, error);
        },
        Qt::QueuedConnection);
}

Socket::Socket(std::weak_ptr<SocketDelegate> delegate) : impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
    impl_->delegate = std::move(delegate);
    if (auto* app = QCoreApplication::instance(); app && impl_->context.thread() != app->thread())
        impl_->context.moveToThread(app->thread());
}

Socket::~Socket()
{
    impl_->owner = nullptr;
    if (fnd::isMainThread()) {
        impl_->tearDownSocket();
        return;
    }
    // The last owner let go on another thread (a background sender): the Qt objects belong
    // to the main thread, so they end there; callbacks meanwhile find no Socket and stop.
    std::shared_ptr<Impl> impl(impl_.release());
    fnd::dispatchMain([impl] { impl->tearDownSocket(); });
}

void Socket::connectToHostOnPort(const QString& host, quint16 port, bool useTLS)
{
    Impl& d = *impl_;
    d.noteOwner(*this);
    // A new connection replaces the old one silently, a close after writing still under way
    // included.
    if (d.active) {
        d.letTheCloseGoOnAlone();
        d.endConnection();
    }
    d.host = host;
    d.port = port;
    d.useTLS = useTLS;
    d.active = true;
    if (host.isEmpty() || port == 0) {
        d.finish(socketError(SocketErrorConnectFailed, QStringLiteral("no host or port")));
        return;
    }
    d.startConnecting();
}

void Socket::setDeadPeerDetection(std::chrono::seconds idle, std::chrono::seconds timeout)
{
    impl_->deadPeerDetection = std::make_pair(idle, timeout);
}

void Socket::disconnect()
{
    impl_->finish(std::nullopt);
}

void Socket::disconnectAfterWriting()
{
    Impl& d = *impl_;
    d.noteOwner(*this);
    if (!d.active || !d.connected || !d.socket) {
        disconnect();
        return;
    }
    if (d.closing)
        return;
    d.flushWrites();
    if (!d.active || !d.socket)
        return;
    d.closing = true;
    d.reads.clear();
    d.keptWhileClosing = d.keepOwner();
    // Qt sends what it holds and the TLS close, then closes: `disconnected` ends it as a close
    // by the peer would (onDisconnected).
    d.socket->disconnectFromHost();
}

bool Socket::isConnected() const
{
    return impl_->connected;
}

void Socket::readDataToLengthWithTag(std::int64_t length, long tag)
{
    Impl& d = *impl_;
    d.noteOwner(*this);
    if (length < 0 || length > kMaxReadLength) {
        d.finish(socketError(SocketErrorReadLengthTooLarge,
                             QStringLiteral("read of %1 bytes refused").arg(length)));
        return;
    }
    d.reads.push_back({length, tag});
    if (d.active && d.connected)
        d.postProcessReads();
}

void Socket::readAvailableDataWithTag(std::int64_t maxLength, long tag)
{
    Impl& d = *impl_;
    d.noteOwner(*this);
    if (maxLength < 1 || maxLength > kMaxReadLength) {
        d.finish(socketError(SocketErrorReadLengthTooLarge,
                             QStringLiteral("read of up to %1 bytes refused").arg(maxLength)));
        return;
    }
    d.reads.push_back({maxLength, tag, true});
    if (d.active && d.connected)
        d.postProcessReads();
}

void Socket::writeDataWithTag(const QByteArray& data, long tag)
{
    Impl& d = *impl_;
    {
        std::lock_guard lock(d.outboxMutex);
        d.outbox.emplace_back(data, tag);
        if (d.flushPosted)
            return; // the flush already queued takes this one too, after the earlier ones
        d.flushPosted = true;
    }
    if (fnd::isMainThread())
        d.flushWrites();
    else
        d.postFlush();
}

void Socket::setDelegate(std::weak_ptr<SocketDelegate> delegate)
{
    impl_->delegate = std::move(delegate);
}

} // namespace net
