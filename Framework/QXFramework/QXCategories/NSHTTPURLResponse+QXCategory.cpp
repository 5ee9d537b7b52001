/*
 * Reads header fields from an HTTP response and renders the response as text for diagnostics. The
 * variants with a body or an error append to the basic description, so URL, status and headers
 * look the same in all of them. Header values pass the secret-name test before they are written
 * out.
 */
#include "Framework/QXFramework/QXCategories/NSHTTPURLResponse+QXCategory.h"

#include "platform/foundation/Log.h"

#include <QStringList>

namespace {

bool isSecretResponseHeader(const QString& field)
{
    // Names are compared whole, ignoring case. A further header whose value must stay out of the
    // text has to be added to this list.
    for (const char* secret : {"Set-Cookie", "Cookie", "Authorization", "X-qxed-security-token"})
        if (field.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString objectForHeaderField(const net::HttpResponse& response, const QString& field)
{
    // The loop only establishes that the field is present; the value comes from the response,
    // which does the joining.
    for (const auto& [name, value] : response.allHeaderFields()) {
        if (name.compare(field, Qt::CaseInsensitive) == 0) {
            QString joined = response.valueForHTTPHeaderField(field);
            // A field that is present but has no text becomes empty rather than null, so that a
            // null result means only that the field is absent.
            if (joined.isNull())
                joined = QLatin1StringView("");
            return joined;
        }
    }
    return {};
}

QString statusCodeDescription(const net::HttpResponse& response)
{
    const int code = response.statusCode();
    const char* reason = nullptr;
    switch (code) {
    case 200: reason = "OK"; break;
    case 204: reason = "No response. No content."; break;
    case 304: reason = "Not Modified"; break;
    case 400: reason = "Bad Request"; break;
    case 401: reason = "Unauthorized"; break;
    case 403: reason = "Forbidden"; break;
    case 404: reason = "Not Found"; break;
    case 409: reason = "Conflict"; break;
    case 500: reason = "Internal Server Error"; break;
    // Codes without a reason return here, so reason is never null when the text below is built.
    default: return QString::number(code);
    }
    return QStringLiteral("%1 - %2").arg(code).arg(QLatin1String(reason));
}

QString debugDescription(const net::HttpResponse& response)
{
    QStringList headers;
    for (const auto& [field, value] : response.allHeaderFields())
        headers << QStringLiteral("%1 = %2;").arg(field, isSecretResponseHeader(field) ? fnd::redacted(value) : value);
    // The arguments go in through one arg call, which substitutes them in a single pass: a "%2"
    // inside the URL or a header value stays as it is. RemoveUserInfo drops a user name and
    // password from the URL.
    return QStringLiteral("\n\tRESPONSE = %1\n\tRESPONSE STATUS CODE = %2\n\tRESPONSE HEADERS = { %3 }\n\t")
        .arg(response.URL().toString(QUrl::RemoveUserInfo), statusCodeDescription(response), headers.join(u' '));
}

QString debugDescriptionWithData(const net::HttpResponse& response, const std::optional<QByteArray>& data)
{
    // An absent body and a zero-length one are reported alike.
    if (!data || data->isEmpty())
        return QStringLiteral("%1RESPONSE DATA = empty data [length = 0]\n\t").arg(debugDescription(response));
    // Bytes that are not valid UTF-8 show up as replacement characters, so a binary body does not
    // read back exactly.
    return QStringLiteral("%1RESPONSE DATA = %2\n\t").arg(debugDescription(response), QString::fromUtf8(*data));
}

QString debugDescriptionWithError(const net::HttpResponse& response, const fnd::Error& error)
{
    return QStringLiteral("%1\n\tRESPONSE ERROR = %2\n\t").arg(debugDescription(response), error.debugDescription());
}
