#pragma once

#include "platform/net/HttpResponse.h"

#include <QList>
#include <QNetworkCookie>
#include <QVariant>

#include <optional>

// The outcome of one e-disc request: what the answer parser made of the body or headers, the
// cookies the answer set and a status made from the HTTP code.
class QXEdiscAPIResult {
public:
    enum Status : int {
        Success = 0,
        Unauthorized = 1,
        NotSent = 2,
        Forbidden = 3,
        BadRequest = 4,
        NotFound = 5,
        Conflict = 6,
        ConnectionFailed = 8,
        DiscFull = 9,
        Other = 11,
    };

    QXEdiscAPIResult() = default;
    QXEdiscAPIResult(QVariant result, const std::optional<net::HttpResponse>& response);

    static int statusForHTTPCode(int code);

    const QVariant& result() const { return result_; }
    int status() const { return status_; }
    void setStatus(int status) { status_ = status; }
    const QList<QNetworkCookie>& cookies() const { return cookies_; }
    // Whether the service answered at all (its status is then the answer's).
    bool answered() const { return answered_; }
    std::optional<QNetworkCookie> cookieForName(const QString& name) const;

private:
    QVariant result_;
    int status_ = Other;
    bool answered_ = false;
    QList<QNetworkCookie> cookies_;
};
