/*
 * Looks up header fields of a received answer, joining repeated ones, and reads the body's length
 * from that joined text.
 */
#include "platform/net/HttpResponse.h"

namespace net {

QString HttpResponse::valueForHTTPHeaderField(const QString& field) const
{
    const QString separator = field.compare(QStringLiteral("Set-Cookie"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("\n")
                                  : QStringLiteral(", ");
    QString joined;
    // Not joined.isEmpty(): an empty first value still gets its separator, so "" and "b" give ",
    // b".
    bool found = false;
    for (const auto& [name, value] : headers_) {
        if (name.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            joined += separator;
        joined += value;
        found = true;
    }
    return joined;
}

std::int64_t HttpResponse::expectedContentLength() const
{
    bool ok = false;
    const qint64 length = valueForHTTPHeaderField(QStringLiteral("Content-Length")).trimmed().toLongLong(&ok);
    // A repeated length joins to "5, 5", which does not parse and gives -1.
    return ok && length >= 0 ? length : -1;
}

} // namespace net
