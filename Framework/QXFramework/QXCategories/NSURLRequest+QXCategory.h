#pragma once

#include "platform/net/HttpRequest.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Request builders: every web request of the system carries its user agent; form and JSON
// requests carry their content type.

// The bundle version this build was made with, "N.R" (from the project's version).
QString qxBundleVersion();
// "N.R" (the application's bundle version: QCoreApplication::applicationVersion() when the
// application set one, else qxBundleVersion()) as "%d.%d.%d.%d": N / 10000, N / 100 % 100,
// N % 100, then R (0 without a point). The application delegate's version-and-revision text
// is this.
QString qxAppVersionDotRevision();
QString qxAppVersionDotRevision(const QString& bundleVersion);

// "mqx<version.revision>/iOS<system version>/Apple/<machine>", built on the first call and
// kept for the life of the process.
QString qxUserAgent();

// `method`; with a body, the body and "Content-Length"; "Content-Type" form-encoded for
// exactly "POST" and "PUT"; "User-Agent". Default time-out.
net::HttpRequest qxRequestWithURLMethodBody(const QUrl& url, const QString& method,
                                            const std::optional<QByteArray>& body);
// The same with "Content-Type" and "Accept" set to "application/json".
net::HttpRequest qxJSONRequestWithURLMethodBody(const QUrl& url, const QString& method,
                                                const std::optional<QByteArray>& body);

net::HttpRequest qxGetRequestWithURL(const QUrl& url);
net::HttpRequest qxPostRequestWithURL(const QUrl& url);
net::HttpRequest qxPostRequestWithURLBody(const QUrl& url, const QByteArray& body);
net::HttpRequest qxPutRequestWithURLBody(const QUrl& url, const QByteArray& body);
net::HttpRequest qxDeleteRequestWithURL(const QUrl& url);
net::HttpRequest qxJSONGetRequestWithURL(const QUrl& url);
net::HttpRequest qxJSONPostRequestWithURL(const QUrl& url);
net::HttpRequest qxJSONPostRequestWithURLBody(const QUrl& url, const QByteArray& body);
net::HttpRequest qxJSONPutRequestWithURLBody(const QUrl& url, const QByteArray& body);
net::HttpRequest qxJSONDeleteRequestWithURL(const QUrl& url);
net::HttpRequest qxJSONDeleteRequestWithURLBody(const QUrl& url, const QByteArray& body);

// The request's debug text: URL, method, headers, the body (as text when it is UTF-8, else
// its length) and the time-out. Values of "Authorization", "Proxy-Authorization" and
// "Cookie" are shown redacted: this text goes to logs.
QString debugDescription(const net::HttpRequest& request);
