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
// URLErrorTimedOut; it runs on fnd::Clock. The URL goes out in its encoded form as it stands
// (escapes are neither decoded nor re-encoded); a URL the transport would rewrite (dot segments
// such as "/a/../b", escapes of unreserved characters) fails with URLErrorBadURL instead of
// reaching another resource.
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
    // Setting a body drops a body stream.
    const std::optional<QByteArray>& HTTPBody() const { return body_; }
    void setHTTPBody(std::optional<QByteArray> body)
    {
        body_ = std::move(body);
        if (body_)
            bodyStreamFile_.clear();
    }

    // A body read from this file while it is sent, for uploads too large to hold in memory
    // (upload progress as with any body); its length is the file's size when the load starts.
    // A file that cannot be opened then fails the load with URLErrorCannotOpenFile. Setting a
    // stream drops a body; an empty path means none.
    const QString& HTTPBodyStreamFile() const { return bodyStreamFile_; }
    void setHTTPBodyStreamFile(QString path)
    {
        bodyStreamFile_ = std::move(path);
        if (!bodyStreamFile_.isEmpty())
            body_.reset();
    }

    // Seconds, as the system states time-outs.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

    // Whether the shared cookie store adds its cookies and keeps the ones the answer sets.
    bool HTTPShouldHandleCookies() const { return handlesCookies_; }
    void setHTTPShouldHandleCookies(bool handles) { handlesCookies_ = handles; }

    // Whether the request does something on the server beyond reading it: then it reaches the
    // server at most once, and a connection closed before its answer fails it with
    // URLErrorNetworkConnectionLost rather than sending it again. Every method but GET and HEAD
    // has effects; a GET or HEAD has them when its caller says so (a counter it raises, a step
    // of a job it starts).
    bool hasServerEffects() const;
    void setHasServerEffects(bool effects) { serverEffects_ = effects; }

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
    QString bodyStreamFile_;
    double timeoutInterval_ = kDefaultTimeoutInterval;
    bool handlesCookies_ = true;
    bool serverEffects_ = false;
};

} // namespace net
