#pragma once

// The pieces every HTTP load shares, whichever thread and network access manager run it.
// Internal to platform/net.

#include "platform/foundation/Error.h"
#include "platform/net/ContentDecoder.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/URLError.h"

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkReply;

namespace net::access {

// The one manager of the main thread, for requests without effects on the server.
QNetworkAccessManager& sharedManager();
// A manager of the calling thread with the shared cookie store. A request with effects on the
// server (HttpRequest::hasServerEffects) goes out on a manager of its own, so that it opens a
// connection of its own: handed to a kept one the server may already have closed, it would fail
// unsent, and the manager hands a request to a closing connection by sending it "again" once the
// close is through, which such a request refuses.
std::unique_ptr<QNetworkAccessManager> newManager();
// A jar that reads and writes whatever CookieStore is shared at the time of each call.
QNetworkCookieJar* newSharedStoreCookieJar();

// Redirects followed by one load at most.
inline constexpr int kMaximumRedirects = 20;

// Sends `request` on `manager` (the manager's thread): verified TLS, no cache, the body from
// memory or streamed from its file. A request with effects on the server goes out so that the
// manager cannot send it twice (see newManager for where to send it). The manager follows no
// redirect: every load follows its own, hop by hop through redirectStep, so that credentials
// stay on their origin and no hop leaves once the load has decided to stop (the manager would
// send the next hop from its own queue, beside the load's decision). Nothing is sent, and
// `refusal` says why, when the transport would rewrite the URL's path or the body's file
// cannot be opened.
QNetworkReply* send(QNetworkAccessManager& manager, const HttpRequest& request, std::optional<fnd::Error>& refusal);
// Why the URL cannot go out byte for byte: the transport resolves dot segments (and takes a
// segment that merely begins with a dot for one), which would reach another resource.
std::optional<fnd::Error> rewrittenURLError(const QUrl& url);

// Where a load goes next after `reply`, the answer to
// `current` after `hops` redirects: nothing when the answer is not a redirect; otherwise the
// next request (credentials dropped when it leaves the origin, the method and body as the
// status asks) or the failure that ends the load (too many hops, https to http).
struct RedirectStep {
    HttpRequest next;
    std::optional<fnd::Error> error;
};
std::optional<RedirectStep> redirectStep(const QNetworkReply& reply, const HttpRequest& current, int hops);

bool isSameOrigin(const QUrl& a, const QUrl& b);

// The time-out a request asks for, with a sane value when it asks for none.
double effectiveTimeout(const HttpRequest& request);

bool hasResponse(const QNetworkReply& reply);
// Whether `reply`, which asked for `request`, may be sent once more as it is: a request without
// effects on the server (HttpRequest::hasServerEffects) whose connection closed before any byte
// of the answer came. That is how a kept-alive connection the server has already closed looks
// when a request is handed to it before its close is noticed; the request never reached the
// server.
bool isResendable(const QNetworkReply& reply, const HttpRequest& request);
// Whether `reply`'s connection closed before its answer.
bool isClosedUnanswered(const QNetworkReply& reply);
// After `reply`'s connection closed unanswered: makes the manager forget its kept-alive
// connections, so that the next request is not handed to the closed one before the manager has
// heard all of its close. The manager forgets them only by ending its network thread, and every
// load still on that thread would end unheard with it: they are forgotten only while `reply` is
// the manager's one load in flight.
void forgetKeptConnectionsAfterClose(QNetworkReply& reply);
// A head that is neither informational (1xx) nor a redirect about to be followed (a
// redirect's head is shown only when the load ends on it).
bool isFinalResponse(const QNetworkReply& reply);
HttpResponse responseOf(const QNetworkReply& reply);
// A failure of the transport or of the body's decoding, or none when the server answered
// (whatever the status).
std::optional<fnd::Error> transportError(const QNetworkReply& reply, bool timedOut,
                                         bool certificateRefused);
// Why a load the transport completed still brought no answer: it ended on an informational
// head, or its body fell short of its declared length, or that length cannot be read.
// `bodyBytes` is how much body came, as sent (before decoding).
std::optional<fnd::Error> answerError(const QNetworkReply& reply, const HttpRequest& request, qint64 bodyBytes);
// The decoder of the answer's body, nothing when it came as it is.
std::unique_ptr<ContentDecoder> decoderFor(const QNetworkReply& reply);
fnd::Error undecodableError(const ContentDecoder& decoder);
fnd::Error urlError(URLErrorCode code, const QString& detail = {});

} // namespace net::access
