#include "tests/peer/web/WebServiceFixture.h"

#include "tests/peer/ListenPorts.h"

#include "tests/peer/TestCertificateAuthority.h"

#include "tests/peer/web/HttpRequestReader.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace peer {

namespace {

QByteArray webFixtureReason(int status)
{
    static const QHash<int, QByteArray> reasons = {
        {100, "Continue"},          {200, "OK"},
        {201, "Created"},           {204, "No Content"},
        {301, "Moved Permanently"}, {302, "Found"},
        {304, "Not Modified"},      {400, "Bad Request"},
        {401, "Unauthorized"},      {403, "Forbidden"},
        {404, "Not Found"},         {413, "Content Too Large"},
        {431, "Request Header Fields Too Large"}, {500, "Internal Server Error"},
        {501, "Not Implemented"},   {502, "Bad Gateway"},
        {503, "Service Unavailable"},
    };
    return reasons.value(status, "Status");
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
            return matches(request.path()) && (method.isEmpty() || method == request.method);
        }
    };
    // One answer on its way out.
    struct Transmission {
        QPointer<QTcpSocket> socket;
        WebReply reply;
        qsizetype sent = 0;
        bool stalled = false;
        QByteArray heldHead;
        // A body read from its source: what the socket's signals ask for more of it.
        QList<QMetaObject::Connection> pumps;
    };
    // A streamed body is read ahead of the connection by this much at most, in pieces of
    // kStreamPiece: enough to keep a fast reader busy, little enough to hold.
    static constexpr qint64 kStreamWindow = 1 << 20;
    static constexpr qint64 kStreamPiece = 256 * 1024;

    // One client's connection: its requests read as they come.
    struct Connection {
        QPointer<QTcpSocket> socket;
        HttpRequestReader reader;
        // The request whose body is coming, and the sink it goes to (else into its `body`).
        std::optional<WebRequest> incoming;
        std::shared_ptr<WebBodySink> sink;
        // Numbered once it carried a request.
        int number = 0;
        // Its last answer said it ends: whatever else comes is not read.
        bool ending = false;
    };
    // Bytes read from a connection at once, and held by the socket at most while a request's
    // body waits for its sink: a client sends no faster than the body is put away.
    static constexpr qint64 kReadPiece = 256 * 1024;

    // The HTTPS listener is made here with the test CA's setup: a listener of the toolkit's own
    // would give a client's TLS handshake five seconds of real time.
    std::unique_ptr<QTcpServer> listener;
    bool secure = false;
    quint16 port = 0;
    QList<Route> routes;
    QList<Route> bodyRoutes;
    QList<WebRequest> received;
    bool keepBodies = true;
    QList<std::shared_ptr<Transmission>> transmissions;
    QList<std::shared_ptr<Connection>> open;
    // How many connections carried a request so far.
    int connections = 0;
    qint64 bodyBytes = 0;
    // Gone with the fixture: an answer given later to a fixture no longer there is dropped.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    void accept()
    {
        while (QTcpSocket* socket = listener->nextPendingConnection()) {
            auto connection = std::make_shared<Connection>();
            connection->socket = socket;
            socket->setReadBufferSize(kReadPiece);
            open.append(connection);
            const std::weak_ptr<Connection> weak = connection;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, weak] {
                if (const auto strong = weak.lock())
                    readFrom(strong);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, weak, socket] {
                // A body cut short goes with its connection: its sink keeps nothing of it.
                if (const auto strong = weak.lock())
                    open.removeAll(strong);
                socket->deleteLater();
            });
            // A client gone before its connection was taken told nobody of it: let go here.
            readFrom(connection);
            if (socket->state() == QAbstractSocket::UnconnectedState) {
                open.removeAll(connection);
                socket->deleteLater();
            }
        }
    }

    // Everything the connection holds, request by request, until it needs more bytes or the
    // sink of a body is full.
    void readFrom(const std::shared_ptr<Connection>& c)
    {
        while (c->socket && !c->ending) {
            HttpRequestReader& reader = c->reader;
            if (!c->incoming) {
                if (std::optional<HttpRequestReader::Head> head = reader.takeHead()) {
                    begin(c, *head);
                    continue;
                }
                if (reader.fault() != HttpRequestReader::Fault::None) {
                    refuse(c, int(reader.fault()));
                    return;
                }
            } else if (reader.bodyLeft() == 0) {
                complete(c);
                continue;
            } else if (c->sink && c->sink->full()) {
                return;
            } else if (reader.hasBuffered()) {
                const QByteArray piece = reader.takeBody(kReadPiece);
                if (c->sink)
                    c->sink->write(piece);
                else
                    c->incoming->body += piece;
                continue;
            }
            const QByteArray more = c->socket->read(kReadPiece);
            if (more.isEmpty())
                return;
            reader.add(more);
        }
    }

    void begin(const std::shared_ptr<Connection>& c, const HttpRequestReader::Head& head)
    {
        WebRequest request;
        request.method = QString::fromLatin1(head.method);
        request.headers = head.headers;
        QUrl url;
        url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
        url.setAuthority(QString::fromLatin1(request.header("Host")));
        const qsizetype mark = head.target.indexOf('?');
        url.setPath(QString::fromUtf8(mark < 0 ? head.target : head.target.left(mark)), QUrl::TolerantMode);
        if (mark >= 0)
            url.setQuery(QString::fromUtf8(head.target.mid(mark + 1)), QUrl::TolerantMode);
        request.url = url;
        request.bodyLength = head.bodyLength;
        // Kept on the connection itself: a later socket at a freed address is another connection.
        if (c->number == 0)
            c->number = ++connections;
        request.connection = c->number;
        if (head.bodyLength > 0) {
            const auto taker = std::find_if(bodyRoutes.crbegin(), bodyRoutes.crend(),
                                            [&](const Route& route) { return route.serves(request); });
            if (taker != bodyRoutes.crend())
                c->sink = taker->take(request);
            if (!c->sink && head.bodyLength > kMostBodyInMemory) {
                refuse(c, 413);
                return;
            }
            if (c->sink) {
                const std::weak_ptr<Connection> weak = c;
                c->sink->ready = [this, weak] {
                    if (const auto strong = weak.lock())
                        readFrom(strong);
                };
            } else {
                request.body.reserve(head.bodyLength);
            }
            if (head.expectsContinue)
                c->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        c->incoming = std::move(request);
    }

    void complete(const std::shared_ptr<Connection>& c)
    {
        WebRequest request = std::move(*c->incoming);
        c->incoming.reset();
        if (c->sink) {
            c->sink->ready = nullptr;
            c->sink->finish();
            request.bodySink = std::exchange(c->sink, nullptr);
        }
        received.append(request);
        received.back().bodySink = nullptr;
        if (!keepBodies)
            received.back().body = QByteArray();
        handle(request, c->socket);
    }

    // An answer to what cannot be read on, and the connection closed after it.
    void refuse(const std::shared_ptr<Connection>& c, int status)
    {
        c->ending = true;
        c->sink.reset();
        c->incoming.reset();
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + webFixtureReason(status)
                            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        c->socket->write(answer);
        c->socket->disconnectFromHost();
    }

    void handle(const WebRequest& request, QTcpSocket* socket)
    {
        WebReply reply = WebReply::text(404, "not found");
        const auto route = std::find_if(routes.crbegin(), routes.crend(), [&](const Route& r) { return r.serves(request); });
        if (route != routes.crend())
            reply = route->handler(request);
        send(socket, std::move(reply));
    }

    void send(QTcpSocket* socket, WebReply reply)
    {
        if (reply.later) {
            const std::weak_ptr<int> living = alive;
            QPointer<QTcpSocket> connection = socket;
            reply.later([this, living, connection](WebReply answer) {
                if (!living.expired() && connection && !answer.later)
                    send(connection, std::move(answer));
            });
            return;
        }
        if (reply.framing == WebReply::Framing::Raw) {
            socket->write(reply.body);
            bodyBytes += reply.body.size();
            socket->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + webFixtureReason(reply.status) + "\r\n";
        bool explicitLength = false;
        for (const auto& [name, value] : reply.headers) {
            head += name + ": " + value + "\r\n";
            explicitLength = explicitLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        }
        switch (reply.framing) {
        case WebReply::Framing::Length:
            if (!explicitLength)
                head += "Content-Length: "
                        + QByteArray::number(reply.source ? reply.source->size() : qint64(reply.body.size())) + "\r\n";
            break;
        case WebReply::Framing::Chunked:
            head += "Transfer-Encoding: chunked\r\n";
            break;
        case WebReply::Framing::Close:
            head += "Connection: close\r\n";
            break;
        case WebReply::Framing::Raw:
            break;
        }
        head += "\r\n";

        auto transmission = std::make_shared<Transmission>();
        transmission->socket = socket;
        transmission->reply = std::move(reply);
        transmissions.append(transmission);
        if (transmission->reply.stallBeforeHead) {
            transmission->heldHead = head;
            transmission->stalled = true;
            return;
        }
        socket->write(head);
        if (transmission->reply.source)
            startStream(transmission);
        else
            sendNextPiece(transmission);
    }

    static qint64 unsent(QTcpSocket* socket)
    {
        const auto* secure = qobject_cast<QSslSocket*>(socket);
        return socket->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
    }

    // More of the body each time the socket took some: the file is read as fast as the reader
    // reads, and the event loop serves everybody else between two pieces.
    void startStream(const std::shared_ptr<Transmission>& t)
    {
        const std::weak_ptr<Transmission> weak = t;
        const auto more = [this, weak] {
            if (const auto strong = weak.lock())
                pump(strong);
        };
        t->reply.source->ready = more;
        // A reader gone mid-body reads no more: its stream ends with it, and the source's file
        // is closed then, not when the run ends.
        t->pumps.append(QObject::connect(t->socket, &QTcpSocket::disconnected, t->socket, [this, weak] {
            if (const auto strong = weak.lock())
                endStream(strong);
        }));
        t->pumps.append(QObject::connect(t->socket, &QTcpSocket::bytesWritten, t->socket, more));
        if (auto* secure = qobject_cast<QSslSocket*>(t->socket.data()))
            t->pumps.append(QObject::connect(secure, &QSslSocket::encryptedBytesWritten, secure, more));
        pump(t);
    }

    void endStream(const std::shared_ptr<Transmission>& t)
    {
        for (const auto& connection : std::as_const(t->pumps))
            QObject::disconnect(connection);
        t->pumps.clear();
        t->reply.source->ready = nullptr;
        transmissions.removeAll(t);
    }

    void pump(const std::shared_ptr<Transmission>& t)
    {
        QTcpSocket* socket = t->socket;
        WebBodySource& source = *t->reply.source;
        // Gone before its stream began (an answer given later), or since.
        if (!socket || socket->state() == QAbstractSocket::UnconnectedState) {
            endStream(t);
            return;
        }
        while (t->sent < source.size() && unsent(socket) < kStreamWindow) {
            const QByteArray piece = source.read(std::min(kStreamPiece, source.size() - t->sent));
            if (source.failed()) {
                endStream(t);
                // Closed short of its length once what went is written: the reader sees a body
                // cut short. Not aborted here, inside the socket's own signal, which would tear
                // its encryption down under the write it is making.
                socket->disconnectFromHost();
                return;
            }
            if (piece.isEmpty())
                return;
            socket->write(piece);
            t->sent += piece.size();
            bodyBytes += piece.size();
        }
        if (t->sent >= source.size())
            endStream(t);
    }

    void sendNextPiece(const std::shared_ptr<Transmission>& t)
    {
        QTcpSocket* socket = t->socket;
        if (!socket) {
            transmissions.removeAll(t);
            return;
        }
        const WebReply& reply = t->reply;
        const qsizetype total = reply.body.size();
        if (reply.stallAfter >= 0 && t->sent >= reply.stallAfter && t->sent < total) {
            // What went before the stall is on its way before a test drops the link: an abort
            // discards what the socket still buffers, and a client that then heard nothing
            // would send its request again.
            socket->flush();
            t->stalled = true;
            return;
        }
        if (t->sent < total) {
            qsizetype size = reply.pieceSize > 0 ? reply.pieceSize : total - t->sent;
            if (reply.stallAfter >= 0 && t->sent < reply.stallAfter)
                size = std::min(size, reply.stallAfter - t->sent);
            size = std::min(size, total - t->sent);
            const QByteArray piece = reply.body.mid(t->sent, size);
            if (reply.framing == WebReply::Framing::Chunked)
                socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            else
                socket->write(piece);
            t->sent += size;
            bodyBytes += size;
            if (t->sent < total) {
                const auto delay = reply.pieceSize > 0 ? reply.interval : std::chrono::milliseconds(0);
                std::weak_ptr<Transmission> weak = t;
                QTimer::singleShot(delay, listener.get(), [this, weak] {
                    if (const auto strong = weak.lock())
                        sendNextPiece(strong);
                });
                return;
            }
        }
        if (reply.framing == WebReply::Framing::Chunked)
            socket->write("0\r\n\r\n");
        else if (reply.framing == WebReply::Framing::Close)
            socket->disconnectFromHost();
        transmissions.removeAll(t);
    }
};

std::unique_ptr<WebServiceFixture> WebServiceFixture::https()
{
    return https(TestCertificateAuthority::shared());
}

std::unique_ptr<WebServiceFixture> WebServiceFixture::https(const TestCertificateAuthority& authority)
{
    auto impl = std::make_unique<Impl>();
    impl->secure = true;
    auto tls = std::make_unique<QSslServer>();
    authority.serveOver(*tls);
    impl->listener = std::move(tls);
    return std::unique_ptr<WebServiceFixture>(new WebServiceFixture(std::move(impl)));
}

std::unique_ptr<WebServiceFixture> WebServiceFixture::http()
{
    auto impl = std::make_unique<Impl>();
    impl->listener = std::make_unique<QTcpServer>();
    return std::unique_ptr<WebServiceFixture>(new WebServiceFixture(std::move(impl)));
}

WebServiceFixture::WebServiceFixture(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
    Impl* state = impl_.get();
    // A TLS listener tells of a connection once its handshake is over.
    QObject::connect(state->listener.get(), &QTcpServer::pendingConnectionAvailable, state->listener.get(),
                     [state] { state->accept(); });
    ListenPorts::listenPlanned(
        [state](quint16 port) {
            state->port = state->listener->listen(QHostAddress::LocalHost, port) ? state->listener->serverPort() : 0;
            return state->port != 0;
        },
        [state] { return state->port; });
}

WebServiceFixture::~WebServiceFixture()
{
    dropConnections();
}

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

void WebServiceFixture::keepRequestBodies(bool keep)
{
    impl_->keepBodies = keep;
}

int WebServiceFixture::stalledAnswers() const
{
    return int(std::count_if(impl_->transmissions.cbegin(), impl_->transmissions.cend(),
                             [](const auto& t) { return t->stalled; }));
}

void WebServiceFixture::releaseStalled()
{
    const auto pending = impl_->transmissions;
    for (const auto& t : pending) {
        t->reply.stallAfter = -1;
        if (t->stalled) {
            t->stalled = false;
            if (!t->heldHead.isEmpty() && t->socket)
                t->socket->write(std::exchange(t->heldHead, QByteArray()));
            if (t->reply.source)
                impl_->startStream(t);
            else
                impl_->sendNextPiece(t);
        }
    }
}

void WebServiceFixture::dropConnections()
{
    for (const auto& t : std::as_const(impl_->transmissions))
        if (t->reply.source)
            t->reply.source->ready = nullptr;
    impl_->transmissions.clear();
    // Each abort takes its connection off the list.
    for (const auto& connection : std::exchange(impl_->open, {}))
        if (connection->socket)
            connection->socket->abort();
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
