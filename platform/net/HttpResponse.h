#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <utility>

namespace net {

// The head of an HTTP answer: the final URL (after redirects), status code and header fields
// in the order received (names compared without case).
class HttpResponse {
public:
    HttpResponse() = default;
    HttpResponse(QUrl url, int statusCode, QList<std::pair<QString, QString>> headerFields)
        : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headerFields)) {}

    const QUrl& URL() const { return url_; }
    int statusCode() const { return statusCode_; }
    const QList<std::pair<QString, QString>>& allHeaderFields() const { return headers_; }
    // Fields of the same name joined with ", " ("Set-Cookie" lines with "\n", as they
    // cannot be joined with commas); empty when absent.
    QString valueForHTTPHeaderField(const QString& field) const;
    // "Content-Length" as a number, -1 when absent or not a number.
    std::int64_t expectedContentLength() const;

private:
    QUrl url_;
    int statusCode_ = 0;
    QList<std::pair<QString, QString>> headers_;
};

} // namespace net
