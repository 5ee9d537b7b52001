/*
 * Builds HTTP requests with the client's usual headers and describes them for logs. The short
 * builders fix a method and pass on to one of two general ones; the JSON builder starts from the
 * form builder and then sets its own content types. Each request carries the user agent, whose
 * version part comes from the application's version or, when none is set, from the build's. The
 * user agent is formed once, so the application version must be set before the first request is
 * built.
 */
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"

#include "platform/foundation/Log.h"

#include "QXBundleVersion.h"

#include <QCoreApplication>
#include <QStringConverter>
#include <QSysInfo>

#include <climits>

namespace {

const QString kFormURLEncodedContentType = QStringLiteral("application/x-www-form-urlencoded");
const QString kJSONRequestContentType = QStringLiteral("application/json");

// Header names ignore case in HTTP, so "cookie" must match as well as "Cookie". debugDescription
// asks this for each header before it writes the value.
bool isSecretRequestHeader(const QString& field)
{
    return field.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("Proxy-Authorization"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0;
}

// The leading decimal value of `text` (0 when it begins with no digit), as a C reader would.
int bundleVersionLeadingInt(QStringView text)
{
    long long value = 0;
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Stopping at the first value past INT_MAX keeps the 64-bit sum from overflowing on long
        // digit runs; the result is clamped to the int range.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace

QString qxAppVersionDotRevision(const QString& bundleVersion)
{
    const qsizetype dot = bundleVersion.indexOf(u'.');
    const int n = bundleVersionLeadingInt(dot < 0 ? QStringView(bundleVersion) : QStringView(bundleVersion).left(dot));
    const int r = dot < 0 ? 0 : bundleVersionLeadingInt(QStringView(bundleVersion).mid(dot + 1));
    return QStringLiteral("%1.%2.%3.%4").arg(n / 10000).arg(n / 100 % 100).arg(n % 100).arg(r);
}

QString qxBundleVersion()
{
    return QStringLiteral(QX_BUNDLE_VERSION);
}

QString qxAppVersionDotRevision()
{
    const QString set = QCoreApplication::applicationVersion();
    return qxAppVersionDotRevision(set.isEmpty() ? qxBundleVersion() : set);
}

QString qxUserAgent()
{
    // A function-local static: the first call fixes the text, and C++ lets just one thread
    // initialize it.
    static const QString agent = QStringLiteral("mqx%1/iOS%2/Apple/%3")
                                     .arg(qxAppVersionDotRevision(), QSysInfo::productVersion(),
                                          QSysInfo::currentCpuArchitecture());
    return agent;
}

net::HttpRequest qxRequestWithURLMethodBody(const QUrl& url, const QString& method,
                                            const std::optional<QByteArray>& body)
{
    net::HttpRequest request(url);
    request.setHTTPMethod(method);
    // An empty body is still a body and gets "Content-Length" 0; only std::nullopt leaves both the
    // body and the length out.
    if (body) {
        request.setHTTPBody(*body);
        request.setValueForHTTPHeaderField(QString::number(body->size()), QStringLiteral("Content-Length"));
    }
    // The comparison is case-sensitive and does not look at the body, so a POST without one is
    // still marked as form data, while "post" is not.
    if (method == QLatin1String("POST") || method == QLatin1String("PUT"))
        request.setValueForHTTPHeaderField(kFormURLEncodedContentType, QStringLiteral("Content-Type"));
    request.setValueForHTTPHeaderField(qxUserAgent(), QStringLiteral("User-Agent"));
    return request;
}

net::HttpRequest qxJSONRequestWithURLMethodBody(const QUrl& url, const QString& method,
                                                const std::optional<QByteArray>& body)
{
    net::HttpRequest request = qxRequestWithURLMethodBody(url, method, body);
    // Must follow the general builder, which for POST and PUT has already put the form type in
    // this same field.
    request.setValueForHTTPHeaderField(kJSONRequestContentType, QStringLiteral("Content-Type"));
    request.setValueForHTTPHeaderField(kJSONRequestContentType, QStringLiteral("Accept"));
    return request;
}

net::HttpRequest qxGetRequestWithURL(const QUrl& url)
{
    return qxRequestWithURLMethodBody(url, QStringLiteral("GET"), std::nullopt);
}

net::HttpRequest qxPostRequestWithURL(const QUrl& url)
{
    return qxRequestWithURLMethodBody(url, QStringLiteral("POST"), std::nullopt);
}

net::HttpRequest qxPostRequestWithURLBody(const QUrl& url, const QByteArray& body)
{
    return qxRequestWithURLMethodBody(url, QStringLiteral("POST"), body);
}

net::HttpRequest qxPutRequestWithURLBody(const QUrl& url, const QByteArray& body)
{
    return qxRequestWithURLMethodBody(url, QStringLiteral("PUT"), body);
}

// Carries no "Content-Type", since the general builder sets one for POST and PUT only.
net::HttpRequest qxDeleteRequestWithURL(const QUrl& url)
{
    return qxRequestWithURLMethodBody(url, QStringLiteral("DELETE"), std::nullopt);
}

net::HttpRequest qxJSONGetRequestWithURL(const QUrl& url)
{
    return qxJSONRequestWithURLMethodBody(url, QStringLiteral("GET"), std::nullopt);
}

net::HttpRequest qxJSONPostRequestWithURL(const QUrl& url)
{
    return qxJSONRequestWithURLMethodBody(url, QStringLiteral("POST"), std::nullopt);
}

net::HttpRequest qxJSONPostRequestWithURLBody(const QUrl& url, const QByteArray& body)
{
    return qxJSONRequestWithURLMethodBody(url, QStringLiteral("POST"), body);
}

net::HttpRequest qxJSONPutRequestWithURLBody(const QUrl& url, const QByteArray& body)
{
    return qxJSONRequestWithURLMethodBody(url, QStringLiteral("PUT"), body);
}

// Unlike the plain DELETE, this one names JSON in "Content-Type" even without a body.
net::HttpRequest qxJSONDeleteRequestWithURL(const QUrl& url)
{
    return qxJSONRequestWithURLMethodBody(url, QStringLiteral("DELETE"), std::nullopt);
}

net::HttpRequest qxJSONDeleteRequestWithURLBody(const QUrl& url, const QByteArray& body)
{
    return qxJSONRequestWithURLMethodBody(url, QStringLiteral("DELETE"), body);
}

QString debugDescription(const net::HttpRequest& request)
{
    QStringList headers;
    for (const auto& [field, value] : request.allHTTPHeaderFields())
        headers << QStringLiteral("%1 = %2;").arg(field, isSecretRequestHeader(field) ? fnd::redacted(value) : value);
    const QString headerText = QStringLiteral("{ %1 }").arg(headers.join(u' '));
    const QString url = request.URL().toString();
    // "%f" writes six decimals, so 60 seconds read "60.000000".
    const QString timeout = QString::asprintf("%f", request.timeoutInterval());

    // The values go into one arg() call here and below, which fills all places in a single pass.
    // Chained calls would take a "%20" in the URL or a "%1" in the body for a place to fill.
    if (!request.HTTPBody())
        return QStringLiteral("\n\tREQUEST = %1\n\tREQUEST METHOD = %2\n\tREQUEST HEADERS = %3\n\tTIMEOUT = %4\n\t")
            .arg(url, request.HTTPMethod(), headerText, timeout);
    const QByteArray& body = *request.HTTPBody();
    // With Stateless, a body that ends in the middle of a character counts as an error and is
    // described by its length instead.
    auto toUtf16 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = toUtf16(body);
    if (!toUtf16.hasError())
        return QStringLiteral("\n\tREQUEST = %1\n\tREQUEST METHOD = %2\n\tREQUEST HEADERS = %3\n\tREQUEST BODY = %4\n\tTIMEOUT = %5\n\t")
            .arg(url, request.HTTPMethod(), headerText, text, timeout);
    return QStringLiteral("\n\tREQUEST = %1\n\tREQUEST METHOD = %2\n\tREQUEST HEADERS = %3\n\tREQUEST BODY = <binary:len=%4>\n\tTIMEOUT = %5\n\t")
        .arg(url, request.HTTPMethod(), headerText, QString::number(body.size()), timeout);
}
