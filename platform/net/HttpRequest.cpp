/*
 * Keeps header fields as an ordered list searched without regard to case, and tells whether a
 * request counts as changing the server. Setting leaves at most one field of a name, while adding
 * extends the first match.
 */
#include "platform/net/HttpRequest.h"

#include <algorithm>

namespace net {

HttpRequest::HttpRequest(QUrl url, double timeoutInterval)
    : url_(std::move(url)), timeoutInterval_(timeoutInterval)
{
}

bool HttpRequest::hasServerEffects() const
{
    const bool read = method_.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0 ||
                      method_.compare(QLatin1String("HEAD"), Qt::CaseInsensitive) == 0;
    // The flag can only add effects: a POST counts even when it is false.
    return serverEffects_ || !read;
}

QString HttpRequest::valueForHTTPHeaderField(const QString& field) const
{
    for (const auto& [name, value] : headers_)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

void HttpRequest::setValueForHTTPHeaderField(const QString& value, const QString& field)
{
    auto it = std::find_if(headers_.begin(), headers_.end(), [&](const auto& h) {
        return h.first.compare(field, Qt::CaseInsensitive) == 0;
    });
    if (value.isEmpty()) {
        headers_.removeIf([&](const auto& h) { return h.first.compare(field, Qt::CaseInsensitive) == 0; });
        return;
    }
    if (it == headers_.end()) {
        headers_.append({field, value});
        return;
    }
    // The first match keeps its place and its spelling of the name; only its value changes.
    it->second = value;
    const qsizetype keep = it - headers_.begin();
    // Backwards, since removeAt shifts later entries down and a forward pass would skip one.
    for (qsizetype i = headers_.size() - 1; i > keep; --i)
        if (headers_[i].first.compare(field, Qt::CaseInsensitive) == 0)
            headers_.removeAt(i);
}

void HttpRequest::addValueForHTTPHeaderField(const QString& value, const QString& field)
{
    for (auto& [name, existing] : headers_) {
        if (name.compare(field, Qt::CaseInsensitive) == 0) {
            existing += QStringLiteral(", ") + value;
            return;
        }
    }
    headers_.append({field, value});
}

void HttpRequest::setAllHTTPHeaderFields(const QList<std::pair<QString, QString>>& fields)
{
    headers_.clear();
    // Repeated names collapse into one field: A=1, then a=2 leaves A=2.
    for (const auto& [name, value] : fields)
        setValueForHTTPHeaderField(value, name);
}

} // namespace net
