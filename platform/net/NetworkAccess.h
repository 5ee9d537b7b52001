#pragma once

// The pieces every HTTP load shares, whichever thread and network access manager run it.
// Internal to platform/net.

#include "platform/foundation/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/URLError.h"

#include <optional>

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkReply;

namespace net::access {

// The one manager of the main thread.
QNetworkAccessManager& sharedManager();
// A jar that reads and writes whatever CookieStore is shared at the time of each call.
QNetworkCookieJar* newSharedStoreCookieJar();

// Sends `request` on `manager` (the manager's thread): verified TLS, redirects followed
// unless they go from https to http, no cache.
QNetworkReply* send(QNetworkAccessManager& manager, const HttpRequest& request);

// Whether the caller set an Authorization or Cookie header itself.
bool carriesCredentials(const HttpRequest& request);
bool isSameOrigin(const QUrl& a, const QUrl& b);

// The time-out a request asks for, with a sane value when it asks for none.
double effectiveTimeout(const HttpRequest& request);

bool hasResponse(const QNetworkReply& reply);
// A head that is not a redirect about to be followed (a redirect's head is shown only when
// the load ends on it).
bool isFinalResponse(const QNetworkReply& reply);
HttpResponse responseOf(const QNetworkReply& reply);
// A failure of the transport, or none when the server answered (whatever the status).
std::optional<fnd::Error> transportError(const QNetworkReply& reply, bool timedOut,
                                         bool certificateRefused);
fnd::Error urlError(URLErrorCode code, const QString& detail = {});

} // namespace net::access
