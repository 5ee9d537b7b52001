#pragma once

#include "platform/foundation/Clock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace net {

// What to load: URL, method, header fields (names compared without case, order kept), an
// optional body and the time-out. The time-out is the longest wait without any progress
// (no answer, no body bytes, no upload progress) before the load fails with
// URLErrorTimedOut; it runs on fnd::Clock.
class HttpRequest {
public:
    static constexpr double kDefaultTimeoutInterval = 60.0;

    HttpRequest() = default;
    explicit HttpRequest(QUrl url, double timeoutInterval = kDefaultTimeoutInterval);

    const QUrl& URL() const { return url_; }
    void setURL(QUrl url) { url_ = std::move(url); }

    const QString& HTTPMethod() const { return method_; }
    void setHTTPMethod(QString method) { method_ = std::move(method); }

    // Absent (no body) differs from an empty body: an empty body still goes out as one.
    const std::optional<QByteArray>& HTTPBody() const { return body_; }
    void setHTTPBody(std::optional<QByteArray> body) { body_ = std::move(body); }

    // Seconds, as the system states time-outs.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

    // Whether the shared cookie store adds its cookies and keeps the ones the answer sets.
    bool HTTPShouldHandleCookies() const { return handlesCookies_; }
    void setHTTPShouldHandleCookies(bool handles) { handlesCookies_ = handles; }

    // Header fields. Setting replaces every field of that name (an empty value removes it);
    // adding appends ", value" to an existing one.
    QString valueForHTTPHeaderField(const QString& field) const;
    void setValueForHTTPHeaderField(const QString& value, const QString& field);
    void addValueForHTTPHeaderField(const QString& value, const QString& field);
    const QList<std::pair<QString, QString>>& allHTTPHeaderFields() const { return headers_; }
    void setAllHTTPHeaderFields(const QList<std::pair<QString, QString>>& fields);

private:
    QUrl url_;
    QString method_ = QStringLiteral("GET");
    QList<std::pair<QString, QString>> headers_;
    std::optional<QByteArray> body_;
    double timeoutInterval_ = kDefaultTimeoutInterval;
    bool handlesCookies_ = true;
};

} // namespace net
