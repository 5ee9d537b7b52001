#pragma once

#include "tests/peer/web/WebReply.h"
#include "tests/peer/web/WebRequest.h"
#include "tests/peer/web/WebServiceLimits.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace peer {

class TestCertificateAuthority;

// A loopback web service for end-to-end tests of the web clients: HTTPS with a certificate of
// a test CA (or plain HTTP), on an ephemeral port of 127.0.0.1, on the main thread's event
// loop. Routes answer with any status, with or without a length, in slow, chunked or stalled
// pieces; requests are recorded. Each web service of the system adds its routes here.
// HTTP itself (requests one after another on a connection, answered in order, HEAD,
// "Connection: close", "100 Continue", bounds of time and memory) is libmicrohttpd's.
class WebServiceFixture {
public:
    using Handler = std::function<WebReply(const WebRequest& request)>;

    // HTTPS with a server certificate signed by `authority` (the shared test CA by default).
    static std::unique_ptr<WebServiceFixture> https();
    static std::unique_ptr<WebServiceFixture> https(const TestCertificateAuthority& authority,
                                                    const WebServiceLimits& limits = WebServiceLimits());
    static std::unique_ptr<WebServiceFixture> http(const WebServiceLimits& limits = WebServiceLimits());

    ~WebServiceFixture();
    WebServiceFixture(const WebServiceFixture&) = delete;
    WebServiceFixture& operator=(const WebServiceFixture&) = delete;

    // "https://127.0.0.1:<port>" (or http). The certificate also names "localhost": a URL with
    // that host reaches the same service as another origin for cookies and tokens.
    QUrl baseURL() const;
    QUrl baseURLWithHost(const QString& host) const;
    // baseURL() with `pathAndQuery` ("/a/b?c=d") appended.
    QUrl url(const QString& pathAndQuery) const;
    quint16 port() const;

    // Answers requests for exactly `path` (and `method`, unless it is empty). A later route for
    // the same method and path replaces the earlier one. Unrouted requests get 404.
    void route(const QString& method, const QString& path, Handler handler);
    // Answers requests whose whole path matches the regular expression (for paths that carry
    // values, such as "/12345/s,80x80"). Routes added later win over earlier ones of either kind.
    void routeMatching(const QString& method, const QString& pathPattern, Handler handler);
    // Convenience: a fixed answer.
    void route(const QString& method, const QString& path, const WebReply& reply);
    // Bodies of requests whose whole path matches go, as they come, to the sink `take` gives for
    // the request's head (without its body); none from it: the body comes in memory as for any
    // route (within WebServiceLimits::mostBodyInMemory). The request is then answered by its
    // route as usual, its body in `bodySink`. Later ones win over earlier ones. A HEAD request is
    // served by the routes of GET, and its answer goes without its body.
    using BodyTaker = std::function<std::shared_ptr<WebBodySink>(const WebRequest& head)>;
    void streamBodies(const QString& method, const QString& pathPattern, BodyTaker take);

    // Everything received, in order; and the requests for one path.
    QList<WebRequest> requests() const;
    QList<WebRequest> requestsForPath(const QString& path) const;
    void clearRequests();
    // Whether requests are recorded for the calls above (they are unless told otherwise). A
    // server that runs for hours and never reads them back records none: every head and body
    // would stay in memory for as long as it runs. Routes get every request either way.
    void recordRequests(bool record);

    // Answers held back at their stall point, and sending the rest of every one of them.
    int stalledAnswers() const;
    void releaseStalled();
    // Drops every open connection at once (the client sees the connection lost).
    void dropConnections();
    // Bytes of bodies handed to connections so far (for checks on slow and stalled answers): an
    // answer's body is handed over as its connection takes it.
    qint64 bodyBytesWritten() const;

    // 401, the answer of a service to a request without its token.
    static WebReply unauthorized();
    // `handler`'s answer when the request carries "Authorization: IMToken <token>", else
    // unauthorized().
    static Handler requiringToken(const QString& token, Handler handler);

private:
    struct Impl;
    explicit WebServiceFixture(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace peer
