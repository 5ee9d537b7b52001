#pragma once

#include "platform/net/HttpResponse.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// The answer a synchronous e-disc transfer hands back when the connection produced none: it
// has a status code (-2, which reads as a failed connection) but no header fields, whatever it
// was made with.
class QXEdiscDummyURLResponse {
public:
    using HeaderFields = QList<std::pair<QString, QString>>;

    QXEdiscDummyURLResponse(QUrl url, int statusCode, QString httpVersion, HeaderFields headerFields);

    const QUrl& URL() const { return url_; }
    const HeaderFields& headerFields() const { return headerFields_; }
    int statusCode() const { return statusCode_; }
    const QString& httpVersion() const { return httpVersion_; }

    // Always empty.
    HeaderFields allHeaderFields() const { return {}; }
    // Always none.
    std::optional<QString> objectForHeaderField(const QString& field) const;
    QString debugDescriptionWithData() const { return QStringLiteral("QXEdiscDummyURLResponse"); }

    // The same answer as the HTTP layer's head, as the e-disc results read it (no fields).
    net::HttpResponse httpResponse() const { return net::HttpResponse(url_, statusCode_, {}); }

private:
    QUrl url_;
    HeaderFields headerFields_;
    int statusCode_ = 0;
    QString httpVersion_;
};

#include <variant>

// What a synchronous e-disc transfer gives as its answer: the server's head, or the stand-in.
using QXEdiscURLResponse = std::variant<net::HttpResponse, QXEdiscDummyURLResponse>;
