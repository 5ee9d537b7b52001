/*
 * Turns one HTTP answer into what callers read: the parsed result, a status made from the code,
 * and the cookies of its Set-Cookie header.
 */
#include "modules/edisc/QXEdiscAPIResult.h"

// With no response the code counts as 0, which has no case in statusForHTTPCode, so the status is
// Other; only -1 and -2 give ConnectionFailed.
QXEdiscAPIResult::QXEdiscAPIResult(QVariant result, const std::optional<net::HttpResponse>& response)
    : result_(std::move(result)), status_(statusForHTTPCode(response ? response->statusCode() : 0)), answered_(response.has_value())
{
    if (response)
        cookies_ = QNetworkCookie::parseCookies(response->valueForHTTPHeaderField(QStringLiteral("Set-Cookie")).toUtf8());
}

int QXEdiscAPIResult::statusForHTTPCode(int code)
{
    switch (code) {
    case -1:
    case -2: return ConnectionFailed;
    case 200:
    case 201:
    case 204: return Success;
    case 400: return BadRequest;
    case 401: return Unauthorized;
    case 403: return Forbidden;
    case 404: return NotFound;
    case 409: return Conflict;
    case 507: return DiscFull;
    default: return Other;
    }
}

std::optional<QNetworkCookie> QXEdiscAPIResult::cookieForName(const QString& name) const
{
    for (const QNetworkCookie& cookie : cookies_)
        if (QString::fromUtf8(cookie.name()) == name)
            return cookie;
    return std::nullopt;
}
