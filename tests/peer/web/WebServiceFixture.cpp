#include "tests/peer/web/WebServiceFixture.h"

#include "tests/peer/ListenPorts.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/HttpDaemonLoop.h"
#include "tests/peer/web/RawAnswerWriter.h"

#include <QObject>
#include <QRegularExpression>
#include <QTimer>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

namespace peer {

namespace {

using WebClock = std::chrono::steady_clock;

// What one connection's answer and the request being read take of memory at most: a head
// larger than this is refused, and an answer's body goes in pieces of what is left of it.
constexpr size_t kConnectionMemory = 64 * 1024;
// The pieces a body read from a source is asked for in.
constexpr size_t kAnswerPiece = 32 * 1024;

std::optional<qint64> declaredLength(const WebReply& reply)
{
    for (const auto& [name, value] : reply.headers) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qint64 length = value.trimmed().toLongLong(&ok);
        if (ok && length >= 0)
            return length;
    }
    return std::nullopt;
}

MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value, size_t valueSize)
{
    static_cast<QList<std::pair<QByteArray, QByteArray>>*>(cls)->append(
        {QByteArray(key, qsizetype(keySize)), value ? QByteArray(value, qsizetype(valueSize)) : QByteArray()});
    return MHD_YES;
}

} // namespace

struct WebServiceFixture::Impl {
    struct Route {
        QString method;
        QString path;
        Handler handler;
        QRegularExpression pattern{}; // used instead of `path` when valid and not empty
        BodyTaker take{};             // where the bodies go (of a route given to streamBodies)

        bool matches(const QString& requestPath) const
        {
            if (!pattern.pattern().isEmpty())
                return pattern.match(requestPath).hasMatch();
            return path == requestPath;
        }
        bool serves(const WebRequest& request) const
        {
            // HEAD asks for what GET answers, without its body.
            const QString asked = request.method == QStringLiteral("HEAD") ? QStringLiteral("GET") : request.method;
            return matches(request.path()) && (method.isEmpty() || method == asked);
        }
    };
    struct Connection;
    // One answer's body on its way out, read by the server as its connection takes it.
    struct Transmission {
        Impl* fixture = nullptr;
        std::weak_ptr<Transmission> self;
        WebReply reply;
        // Null once its connection is gone.
        Connection* connection = nullptr;
        // The length its head gives (none: chunked, or until the connection closes).
        std::optional<qint64> length;
        qint64 sent = 0;
        bool stalled = false;
        // Its head is held back too (WebReply::stallBeforeHead) until released.
        bool headHeld = false;
        // Dropped with its connection: the server ends it as failed.
        bool cut = false;
        WebClock::time_point nextPiece{};
        int sourceReadyCalls = 0;
    };
    // One request on a connection, from its target to its answer.
    struct Exchange {
        Connection* connection = nullptr;
        QByteArray target;
        WebRequest request;
        bool begun = false;
        bool completed = false;
        bool dropped = false;
        std::shared_ptr<WebBodySink> sink;
        std::optional<WebReply> reply;
        std::shared_ptr<Transmission> transmission;
        std::unique_ptr<RawAnswerWriter> raw;
        bool rawWritten = false;
    };
    struct Connection {
        MHD_Connection* mhd = nullptr;
        int descriptor = -1;
        // Numbered once it carried a request.
        int number = 0;
        bool suspended = false;
        // Its client sent its last byte in the middle of a request's body.
        bool cut = false;
        // Since when it waits for a request's head (none while a request is served).
        std::optional<WebClock::time_point> waitingSince;
        std::shared_ptr<Exchange> current;
    };

    WebServiceLimits limits;
    bool secure = false;
    // The certificate chain and key the server shows, in PEM; they live as long as the daemon.
    QByteArray certificatePem;
    QByteArray keyPem;
    MHD_Daemon* daemon = nullptr;
    std::unique_ptr<HttpDaemonLoop> loop;
    QTimer headWatch;
    // What piece timers run on: gone with the fixture.
    QObject timers;
    quint16 port = 0;
    QList<Route> routes;
    QList<Route> bodyRoutes;
    QList<WebRequest> received;
    bool record = true;
    bool closing = false;
    std::vector<Connection*> open;
    QList<std::weak_ptr<Transmission>> transmissions;
    // How many connections carried a request so far.
    int connections = 0;
    qint64 bodyBytes = 0;
    // Gone with the fixture: an answer given later to a fixture no longer there is dropped.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    ~Impl()
    {
        if (!daemon)
            return;
        closing = true;
        // The server may be stopped only with no connection suspended.
        for (Connection* connection : open)
            resume(*connection);
        loop.reset();
        MHD_stop_daemon(daemon);
    }

    bool start(quint16 wanted)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(wanted);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<MHD_OptionItem> tls;
        if (secure) {
            tls.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, keyPem.data()});
            tls.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, certificatePem.data()});
        }
        tls.push_back({MHD_OPTION_END, 0, nullptr});
        const unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_SUPPRESS_DATE_NO_CLOCK | (secure ? MHD_USE_TLS : 0);
        daemon = MHD_start_daemon(
            flags, wanted, nullptr, nullptr, &Impl::onRequest, this, MHD_OPTION_SOCK_ADDR, &address,
            MHD_OPTION_URI_LOG_CALLBACK, &Impl::onTarget, this, MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection,
            this, MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, this, MHD_OPTION_CONNECTION_TIMEOUT,
            unsigned(limits.idle.count()), MHD_OPTION_CONNECTION_LIMIT, unsigned(limits.connections),
            MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_ARRAY, tls.data(), MHD_OPTION_END);
        if (!daemon)
            return false;
        const MHD_DaemonInfo* bound = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
        port = bound ? bound->port : 0;
        loop = std::make_unique<HttpDaemonLoop>(daemon);
        loop->afterRun = [this] { watchConnections(); };
        headWatch.setSingleShot(true);
        QObject::connect(&headWatch, &QTimer::timeout, &timers, [this] { closeLateHeads(); });
        return true;
    }

    static Connection* connectionOf(MHD_Connection* mhd)
    {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Connection*>(info->socket_context) : nullptr;
    }

    static void onConnection(void* cls, MHD_Connection* mhd, void** context, MHD_ConnectionNotificationCode code)
    {
        auto* self = static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* connection = new Connection;
            connection->mhd = mhd;
            const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CONNECTION_FD);
            connection->descriptor = info ? info->connect_fd : -1;
            connection->waitingSince = WebClock::now();
            self->open.push_back(connection);
            *context = connection;
            return;
        }
        auto* connection = static_cast<Connection*>(*context);
        if (!connection)
            return;
        self->detach(*connection);
        self->open.erase(std::remove(self->open.begin(), self->open.end(), connection), self->open.end());
        delete connection;
        *context = nullptr;
        // A server at its limit of connections listens again only in a run after one closed.
        if (self->loop)
            self->loop->runSoon();
    }

    // A request's target came: everything about the request hangs on from here.
    static void* onTarget(void* cls, const char* uri, MHD_Connection* mhd)
    {
        Q_UNUSED(cls);
        Connection* connection = connectionOf(mhd);
        if (!connection)
            return nullptr;
        connection->current = std::make_shared<Exchange>();
        connection->current->connection = connection;
        connection->current->target = QByteArray(uri);
        return connection->current.get();
    }

    static void onCompleted(void* cls, MHD_Connection* mhd, void** context, MHD_RequestTerminationCode code)
    {
        auto* self = static_cast<Impl*>(cls);
        Connection* connection = connectionOf(mhd);
        *context = nullptr;
        if (!connection)
            return;
        self->detach(*connection);
        // A body cut short goes with its exchange: its sink keeps nothing of it.
        connection->current.reset();
        if (code == MHD_REQUEST_TERMINATED_COMPLETED_OK)
            connection->waitingSince = WebClock::now();
    }

    // The answer on its way out is no longer the connection's.
    void detach(Connection& connection)
    {
        if (!connection.current || !connection.current->transmission)
            return;
        Transmission& t = *connection.current->transmission;
        t.connection = nullptr;
        if (t.reply.source)
            t.reply.source->ready = nullptr;
    }

    void suspend(Connection& connection)
    {
        if (std::exchange(connection.suspended, true))
            return;
        MHD_suspend_connection(connection.mhd);
    }

    void resume(Connection& connection)
    {
        if (!std::exchange(connection.suspended, false))
            return;
        MHD_resume_connection(connection.mhd);
        if (loop)
            loop->runSoon();
    }

    // Called for a request's head, for each piece of its body, and then until it is answered.
    static MHD_Result onRequest(void* cls, MHD_Connection* mhd, const char*, const char* method, const char* version,
                                const char* data, size_t* size, void** context)
    {
        auto* self = static_cast<Impl*>(cls);
        auto* exchange = static_cast<Exchange*>(*context);
        if (!exchange || exchange->dropped || self->closing)
            return MHD_NO;
        if (!exchange->begun)
            return self->begin(*exchange, mhd, method, version);
        if (*size > 0) {
            const QByteArray piece(data, qsizetype(*size));
            *size = 0;
            return self->take(*exchange, piece);
        }
        if (!exchange->completed)
            self->complete(*exchange);
        return self->answer(*exchange, mhd);
    }

    static MHD_Result refuse(MHD_Connection* mhd, unsigned status)
    {
        MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        MHD_add_response_header(response, "Connection", "close");
        const MHD_Result queued = MHD_queue_response(mhd, status, response);
        MHD_destroy_response(response);
        return queued;
    }

    MHD_Result begin(Exchange& x, MHD_Connection* mhd, const char* method, const char* version)
    {
        x.begun = true;
        Connection& connection = *x.connection;
        connection.waitingSince.reset();
        WebRequest& request = x.request;
        request.method = QString::fromLatin1(method);
        MHD_get_connection_values_n(mhd, MHD_HEADER_KIND, &collectHeader, &request.headers);
        const auto hosts = std::count_if(request.headers.cbegin(), request.headers.cend(), [](const auto& field) {
            return field.first.compare("Host", Qt::CaseInsensitive) == 0;
        });
        // Which host is meant is unknown: none named where the version asks for one, or two.
        if (hosts > 1 || (hosts == 0 && qstrcmp(version, MHD_HTTP_VERSION_1_0) != 0))
            return refuse(mhd, MHD_HTTP_BAD_REQUEST);
        request.url = urlOf(x.target, request.header("Host"));
        // Kept on the connection itself: a later socket at a freed address is another connection.
        if (connection.number == 0)
            connection.number = ++connections;
        request.connection = connection.number;
        bool lengthKnown = false;
        request.bodyLength = request.header("Content-Length").toLongLong(&lengthKnown);
        const bool chunked = request.hasHeader("Transfer-Encoding");
        // Answered on the server's next call: an answer queued with the head would end the
        // connection after it.
        if (!chunked && (!lengthKnown || request.bodyLength == 0)) {
            complete(x);
            return MHD_YES;
        }
        const auto taker = std::find_if(bodyRoutes.crbegin(), bodyRoutes.crend(),
                                        [&](const Route& route) { return route.serves(request); });
        if (taker != bodyRoutes.crend())
            x.sink = taker->take(request);
        if (x.sink && x.sink->answeredAtHead()) {
            // The library closes the connection after an answer queued before the body.
            complete(x);
            return answer(x, mhd);
        }
        if (x.sink) {
            const std::weak_ptr<Exchange> weak = connection.current;
            x.sink->ready = [this, weak] {
                if (const auto strong = weak.lock())
                    resume(*strong->connection);
            };
        } else if (request.bodyLength > limits.mostBodyInMemory) {
            return refuse(mhd, MHD_HTTP_CONTENT_TOO_LARGE);
        } else {
            request.body.reserve(request.bodyLength);
        }
        if (chunked)
            request.bodyLength = 0;
        return MHD_YES;
    }

    QUrl urlOf(const QByteArray& target, const QByteArray& host) const
    {
        QByteArray pathAndQuery = target;
        QUrl url;
        url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
        url.setAuthority(QString::fromLatin1(host));
        // The absolute form ("http://host/path"), as a proxy is sent it.
        if (!target.startsWith('/') && target.contains("://")) {
            const QUrl absolute(QString::fromLatin1(target));
            url.setAuthority(absolute.authority());
            pathAndQuery = absolute.path(QUrl::FullyEncoded).toLatin1();
            if (absolute.hasQuery())
                pathAndQuery += '?' + absolute.query(QUrl::FullyEncoded).toLatin1();
        }
        const qsizetype mark = pathAndQuery.indexOf('?');
        url.setPath(QString::fromUtf8(mark < 0 ? pathAndQuery : pathAndQuery.left(mark)), QUrl::TolerantMode);
        if (mark >= 0)
            url.setQuery(QString::fromUtf8(pathAndQuery.mid(mark + 1)), QUrl::TolerantMode);
        return url;
    }

    MHD_Result take(Exchange& x, const QByteArray& piece)
    {
        if (x.request.hasHeader("Transfer-Encoding"))
            x.request.bodyLength += piece.size();
        if (!x.sink) {
            // A body in chunks says nothing of its length up front: it is cut off at the bound.
            if (x.request.body.size() + piece.size() > limits.mostBodyInMemory)
                return MHD_NO;
            x.request.body += piece;
            return MHD_YES;
        }
        x.sink->write(piece);
        // The connection reads no more until the sink takes more: the client sends no faster
        // than the body is put away.
        if (x.sink->full())
            suspend(*x.connection);
        return MHD_YES;
    }

    void complete(Exchange& x)
    {
        x.completed = true;
        if (x.sink) {
            x.sink->ready = nullptr;
            x.sink->finish();
            x.request.bodySink = std::exchange(x.sink, nullptr);
        }
        if (record) {
            received.append(x.request);
            received.back().bodySink = nullptr;
        }
        WebReply reply = WebReply::text(404, "not found");
        const auto route = std::find_if(routes.crbegin(), routes.crend(), [&](const Route& r) { return r.serves(x.request); });
        if (route != routes.crend())
            reply = route->handler(x.request);
        // The sink is the route's to keep; the exchange holds it no longer than the route did.
        x.request.bodySink = nullptr;
        if (!reply.later) {
            x.reply = std::move(reply);
            return;
        }
        const std::weak_ptr<int> living = alive;
        const std::weak_ptr<Exchange> weak = x.connection->current;
        reply.later([this, living, weak](WebReply answer) {
            const auto strong = weak.lock();
            if (living.expired() || !strong || answer.later || strong->reply)
                return;
            strong->reply = std::move(answer);
            resume(*strong->connection);
        });
    }

    // Queues the exchange's answer once it is known and not held back; until then the
    // connection waits, suspended.
    MHD_Result answer(Exchange& x, MHD_Connection* mhd)
    {
        if (!x.reply) {
            suspend(*x.connection);
            return MHD_YES;
        }
        if (x.reply->framing == WebReply::Framing::Raw)
            return answerRaw(x, mhd);
        if (!x.transmission) {
            x.transmission = std::make_shared<Transmission>();
            x.transmission->fixture = this;
            x.transmission->self = x.transmission;
            x.transmission->connection = x.connection;
            x.transmission->reply = std::move(*x.reply);
            x.transmission->headHeld = x.transmission->stalled = x.transmission->reply.stallBeforeHead;
            transmissions.append(x.transmission);
        }
        if (x.transmission->headHeld) {
            suspend(*x.connection);
            return MHD_YES;
        }
        MHD_Response* response = responseFor(x.transmission);
        const MHD_Result queued = MHD_queue_response(mhd, unsigned(x.transmission->reply.status), response);
        MHD_destroy_response(response);
        return queued;
    }

    // Written past the server, then the connection closed.
    MHD_Result answerRaw(Exchange& x, MHD_Connection* mhd)
    {
        const QByteArray& bytes = x.reply->body;
        if (bytes.isEmpty() || x.rawWritten)
            return MHD_NO;
        if (!x.raw) {
            const MHD_ConnectionInfo* tls =
                secure ? MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_GNUTLS_SESSION) : nullptr;
            x.raw = std::make_unique<RawAnswerWriter>(x.connection->descriptor, tls ? tls->tls_session : nullptr, bytes);
            bodyBytes += bytes.size();
        }
        const std::weak_ptr<Exchange> weak = x.connection->current;
        if (x.raw->write([this, weak] {
                if (const auto strong = weak.lock()) {
                    strong->rawWritten = true;
                    resume(*strong->connection);
                }
            }))
            return MHD_NO;
        suspend(*x.connection);
        return MHD_YES;
    }

    MHD_Response* responseFor(const std::shared_ptr<Transmission>& t)
    {
        const WebReply& reply = t->reply;
        const std::optional<qint64> declared = declaredLength(reply);
        const qint64 available = reply.source ? reply.source->size() : qint64(reply.body.size());
        switch (reply.framing) {
        case WebReply::Framing::Length:
            t->length = declared.value_or(available);
            break;
        case WebReply::Framing::Close:
            t->length = declared;
            break;
        case WebReply::Framing::Chunked:
        case WebReply::Framing::Raw:
            break;
        }
        if (reply.source) {
            const std::weak_ptr<Transmission> weak = t;
            reply.source->ready = [this, weak] {
                const auto strong = weak.lock();
                if (!strong)
                    return;
                ++strong->sourceReadyCalls;
                if (strong->connection)
                    resume(*strong->connection);
            };
        }
        MHD_Response* response = MHD_create_response_from_callback(
            t->length ? uint64_t(*t->length) : MHD_SIZE_UNKNOWN, kAnswerPiece, &Impl::onAnswerWanted,
            new std::shared_ptr<Transmission>(t), [](void* cls) { delete static_cast<std::shared_ptr<Transmission>*>(cls); });
        for (const auto& [name, value] : reply.headers) {
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 || name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
                continue;
            MHD_add_response_header(response, name.constData(), value.constData());
        }
        if (reply.framing == WebReply::Framing::Close) {
            MHD_set_response_options(response, MHD_RF_HTTP_VERSION_1_0_ONLY, MHD_RO_END);
            MHD_add_response_header(response, "Connection", "close");
        }
        return response;
    }

    static ssize_t onAnswerWanted(void* cls, uint64_t, char* buffer, size_t most)
    {
        Transmission& t = **static_cast<std::shared_ptr<Transmission>*>(cls);
        return t.fixture->produce(t, buffer, most);
    }

    // The next bytes of an answer's body, asked for as its connection takes them: what is not
    // ready yet (a slow piece, a stall, a source waiting for its file) keeps the connection
    // suspended until it is.
    ssize_t produce(Transmission& t, char* buffer, size_t most)
    {
        Connection* connection = t.connection;
        if (t.cut || !connection)
            return MHD_CONTENT_READER_END_WITH_ERROR;
        const WebReply& reply = t.reply;
        const qint64 available = reply.source ? reply.source->size() : qint64(reply.body.size());
        if (t.sent >= available) {
            // A body short of the length its head gave ends with its connection.
            if (t.length && t.sent < *t.length)
                return MHD_CONTENT_READER_END_WITH_ERROR;
            return MHD_CONTENT_READER_END_OF_STREAM;
        }
        if (reply.stallAfter >= 0 && t.sent >= reply.stallAfter) {
            t.stalled = true;
            suspend(*connection);
            return 0;
        }
        const auto now = WebClock::now();
        if (reply.pieceSize > 0 && t.sent > 0 && now < t.nextPiece) {
            suspend(*connection);
            const std::weak_ptr<Transmission> weak = t.self;
            QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(t.nextPiece - now), &timers, [this, weak] {
                if (const auto strong = weak.lock(); strong && strong->connection)
                    resume(*strong->connection);
            });
            return 0;
        }
        qint64 size = std::min(qint64(most), available - t.sent);
        if (reply.pieceSize > 0)
            size = std::min(size, qint64(reply.pieceSize));
        if (reply.stallAfter >= 0)
            size = std::min(size, qint64(reply.stallAfter) - t.sent);
        if (t.length)
            size = std::min(size, *t.length - t.sent);
        if (size <= 0)
            return MHD_CONTENT_READER_END_OF_STREAM;
        if (reply.source) {
            const int told = t.sourceReadyCalls;
            const QByteArray piece = reply.source->read(size);
            if (reply.source->failed())
                return MHD_CONTENT_READER_END_WITH_ERROR;
            if (piece.isEmpty()) {
                // Unless the source said meanwhile that it has more, it says so later.
                if (t.sourceReadyCalls == told)
                    suspend(*connection);
                return 0;
            }
            size = piece.size();
            std::memcpy(buffer, piece.constData(), size_t(size));
        } else {
            std::memcpy(buffer, reply.body.constData() + t.sent, size_t(size));
        }
        t.sent += size;
        bodyBytes += size;
        if (reply.pieceSize > 0)
            t.nextPiece = now + reply.interval;
        return ssize_t(size);
    }

    void releaseStalled()
    {
        for (const auto& weak : std::as_const(transmissions)) {
            const auto t = weak.lock();
            if (!t)
                continue;
            t->reply.stallAfter = -1;
            if (std::exchange(t->stalled, false)) {
                t->headHeld = false;
                if (t->connection)
                    resume(*t->connection);
            }
        }
        prune();
    }

    void prune()
    {
        transmissions.removeIf([](const std::weak_ptr<Transmission>& t) { return t.expired(); });
    }

    void dropConnections()
    {
        for (Connection* connection : open) {
            if (const auto& x = connection->current) {
                x->dropped = true;
                if (x->transmission) {
                    x->transmission->cut = true;
                    x->transmission->stalled = false;
                }
            }
            detach(*connection);
            ::shutdown(connection->descriptor, SHUT_RDWR);
            resume(*connection);
        }
        if (loop)
            loop->runSoon();
    }

    // Arms the watch for the first head that may come too late, and gives a body whose client
    // has stopped sending for good a moment to end: the server does not see the end of a
    // connection cut inside an encrypted record, and would hold it for its whole idle time.
    void watchConnections()
    {
        std::optional<WebClock::time_point> first;
        for (Connection* connection : open) {
            const Exchange* x = connection->current.get();
            if (x && x->begun && !x->completed && !connection->suspended && !connection->cut && clientEnded(*connection)) {
                connection->cut = true;
                MHD_set_connection_option(connection->mhd, MHD_CONNECTION_OPTION_TIMEOUT, 1u);
            }
        }
        for (const Connection* connection : open)
            if (connection->waitingSince && (!first || *connection->waitingSince < *first))
                first = connection->waitingSince;
        if (!first) {
            headWatch.stop();
            return;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*first + limits.head - WebClock::now());
        headWatch.start(std::max(left, std::chrono::milliseconds(0)));
    }

    // Whether the client ended its side of the connection (closed or reset it).
    static bool clientEnded(const Connection& connection)
    {
        pollfd state{connection.descriptor, POLLRDHUP, 0};
        return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }

    // A connection whose request's head did not come within the bound (a head sent a byte at a
    // time, a kept-alive connection nobody uses) is closed: the server sees it end and lets go.
    void closeLateHeads()
    {
        const auto now = WebClock::now();
        for (Connection* connection : open) {
            if (connection->waitingSince && *connection->waitingSince + limits.head <= now) {
                connection->waitingSince.reset();
                ::shutdown(connection->descriptor, SHUT_RDWR);
            }
        }
        if (loop)
            loop->run();
    }
};

std::unique_ptr<WebServiceFixture> WebServiceFixture::https()
{
    return https(TestCertificateAuthority::shared());
}

std::unique_ptr<WebServiceFixture> WebServiceFixture::https(const TestCertificateAuthority& authority,
                                                            const WebServiceLimits& limits)
{
    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
    impl->secure = true;
    // The chain as the handshake shows it: the server's certificate, then the authority's.
    impl->certificatePem = authority.serverCertificate().toPem() + authority.caCertificate().toPem();
    impl->keyPem = authority.serverKey().toPem();
    return std::unique_ptr<WebServiceFixture>(new WebServiceFixture(std::move(impl)));
}

std::unique_ptr<WebServiceFixture> WebServiceFixture::http(const WebServiceLimits& limits)
{
    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
    return std::unique_ptr<WebServiceFixture>(new WebServiceFixture(std::move(impl)));
}

WebServiceFixture::WebServiceFixture(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
    Impl* state = impl_.get();
    ListenPorts::listenPlanned([state](quint16 port) { return state->start(port); }, [state] { return state->port; });
}

WebServiceFixture::~WebServiceFixture() = default;

QUrl WebServiceFixture::baseURL() const
{
    return baseURLWithHost(QStringLiteral("127.0.0.1"));
}

QUrl WebServiceFixture::baseURLWithHost(const QString& host) const
{
    QUrl url;
    url.setScheme(impl_->secure ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(host);
    url.setPort(impl_->port);
    return url;
}

QUrl WebServiceFixture::url(const QString& pathAndQuery) const
{
    return QUrl(baseURL().toString() + pathAndQuery);
}

quint16 WebServiceFixture::port() const
{
    return impl_->port;
}

void WebServiceFixture::route(const QString& method, const QString& path, Handler handler)
{
    impl_->routes.append({method, path, std::move(handler)});
}

void WebServiceFixture::routeMatching(const QString& method, const QString& pathPattern, Handler handler)
{
    impl_->routes.append({method, QString(), std::move(handler),
                          QRegularExpression(QRegularExpression::anchoredPattern(pathPattern))});
}

void WebServiceFixture::streamBodies(const QString& method, const QString& pathPattern, BodyTaker take)
{
    impl_->bodyRoutes.append({method, QString(), {}, QRegularExpression(QRegularExpression::anchoredPattern(pathPattern)),
                              std::move(take)});
}

void WebServiceFixture::route(const QString& method, const QString& path, const WebReply& reply)
{
    route(method, path, [reply](const WebRequest&) { return reply; });
}

QList<WebRequest> WebServiceFixture::requests() const
{
    return impl_->received;
}

QList<WebRequest> WebServiceFixture::requestsForPath(const QString& path) const
{
    QList<WebRequest> matching;
    for (const auto& request : impl_->received)
        if (request.path() == path)
            matching.append(request);
    return matching;
}

void WebServiceFixture::clearRequests()
{
    impl_->received.clear();
}

void WebServiceFixture::recordRequests(bool record)
{
    impl_->record = record;
    if (!record)
        impl_->received.clear();
}

int WebServiceFixture::stalledAnswers() const
{
    impl_->prune();
    return int(std::count_if(impl_->transmissions.cbegin(), impl_->transmissions.cend(), [](const auto& weak) {
        const auto t = weak.lock();
        return t && t->stalled;
    }));
}

void WebServiceFixture::releaseStalled()
{
    impl_->releaseStalled();
}

void WebServiceFixture::dropConnections()
{
    impl_->dropConnections();
}

qint64 WebServiceFixture::bodyBytesWritten() const
{
    return impl_->bodyBytes;
}

WebReply WebServiceFixture::unauthorized()
{
    return WebReply::text(401, "missing or wrong token");
}

WebServiceFixture::Handler WebServiceFixture::requiringToken(const QString& token, Handler handler)
{
    const QByteArray expected = "IMToken " + token.toUtf8();
    return [expected, handler = std::move(handler)](const WebRequest& request) {
        return request.header("Authorization") == expected ? handler(request) : unauthorized();
    };
}

} // namespace peer
