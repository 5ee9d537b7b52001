#include "tests/peer/web/WebServiceFixture.h"

#include "tests/peer/ListenPorts.h"

#include "tests/peer/TestCertificateAuthority.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QRegularExpression>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace peer {

namespace detail {

// Hands every parsed request to the fixture, which writes its answer on the raw socket so that
// it controls the framing, the pace and the status line exactly.
class WebFixtureHttpServer : public QAbstractHttpServer {
public:
    std::function<void(const QHttpServerRequest&, QTcpSocket*)> onRequest;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        onRequest(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}
};

} // namespace detail

namespace {

QByteArray webFixtureReason(int status)
{
    static const QHash<int, QByteArray> reasons = {
        {200, "OK"},           {201, "Created"},      {204, "No Content"},        {301, "Moved Permanently"},
        {302, "Found"},        {304, "Not Modified"}, {400, "Bad Request"},       {401, "Unauthorized"},
        {403, "Forbidden"},    {404, "Not Found"},    {500, "Internal Server Error"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"},
    };
    return reasons.value(status, "Status");
}

QString webFixtureMethodName(QHttpServerRequest::Method method)
{
    const QMetaEnum meta = QMetaEnum::fromType<QHttpServerRequest::Method>();
    return QString::fromLatin1(meta.valueToKey(int(method))).toUpper();
}

} // namespace

struct WebServiceFixture::Impl {
    struct Route {
        QString method;
        QString path;
        Handler handler;
        QRegularExpression pattern{}; // used instead of `path` when valid and not empty

        bool matches(const QString& requestPath) const
        {
            if (!pattern.pattern().isEmpty())
                return pattern.match(requestPath).hasMatch();
            return path == requestPath;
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

    detail::WebFixtureHttpServer server;
    // The HTTPS listener, made here rather than by the server: the server's own would give a
    // client's TLS handshake the toolkit's five seconds of real time.
    QSslServer* tls = nullptr;
    bool secure = false;
    quint16 port = 0;
    QList<Route> routes;
    QList<WebRequest> received;
    bool keepBodies = true;
    QList<std::shared_ptr<Transmission>> transmissions;
    QList<QPointer<QTcpSocket>> sockets;
    // How many connections carried a request so far.
    int connections = 0;
    static constexpr const char* kConnectionProperty = "webFixtureConnection";
    qint64 bodyBytes = 0;
    // Gone with the fixture: an answer given later to a fixture no longer there is dropped.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    void handle(const QHttpServerRequest& request, QTcpSocket* socket)
    {
        WebRequest recorded;
        recorded.method = webFixtureMethodName(request.method());
        recorded.url = request.url();
        for (const auto& field : request.headers())
            recorded.headers.append({field.first, field.second});
        recorded.body = request.body();
        // Kept on the socket itself: a later socket at a freed address is another connection.
        if (!socket->property(kConnectionProperty).isValid())
            socket->setProperty(kConnectionProperty, ++connections);
        recorded.connection = socket->property(kConnectionProperty).toInt();
        received.append(recorded);
        if (!keepBodies)
            received.back().body = QByteArray();
        if (!sockets.contains(socket))
            sockets.append(socket);

        WebReply reply = WebReply::text(404, "not found");
        for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
            if (it->matches(recorded.path()) && (it->method.isEmpty() || it->method == recorded.method)) {
                reply = it->handler(recorded);
                break;
            }
        }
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
                QTimer::singleShot(delay, &server, [this, weak] {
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
    impl->tls = new QSslServer(&impl->server);
    authority.serveOver(*impl->tls);
    return std::unique_ptr<WebServiceFixture>(new WebServiceFixture(std::move(impl)));
}

std::unique_ptr<WebServiceFixture> WebServiceFixture::http()
{
    return std::unique_ptr<WebServiceFixture>(new WebServiceFixture(std::make_unique<Impl>()));
}

WebServiceFixture::WebServiceFixture(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
    Impl* state = impl_.get();
    state->server.onRequest = [state](const QHttpServerRequest& request, QTcpSocket* socket) {
        state->handle(request, socket);
    };
    ListenPorts::listenPlanned(
        [state](quint16 port) {
            if (state->tls)
                state->port = state->tls->listen(QHostAddress::LocalHost, port) ? state->tls->serverPort() : 0;
            else
                state->port = state->server.listen(QHostAddress::LocalHost, port);
            return state->port != 0;
        },
        [state] { return state->port; });
    if (state->tls)
        state->server.bind(state->tls);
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
    for (const auto& socket : std::as_const(impl_->sockets))
        if (socket)
            socket->abort();
    impl_->sockets.clear();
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
