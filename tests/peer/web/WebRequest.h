#pragma once

#include "tests/peer/web/WebBodySink.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <utility>

namespace peer {

// One request as a web-service fixture received it.
struct WebRequest {
    QString method;    // "GET", "POST", …
    QUrl url;          // path and query as sent
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The body's bytes, also when they went to a sink rather than into `body`.
    qint64 bodyLength = 0;
    // The sink a streaming route gave the body to (see WebServiceFixture::streamBodies); its
    // body is then not in `body`.
    std::shared_ptr<WebBodySink> bodySink;
    // Which connection carried it: connections are numbered from 1 in the order their first
    // request came.
    int connection = 0;

    QString path() const { return url.path(); }
    QUrlQuery query() const { return QUrlQuery(url); }
    // The first header field of that name (without regard to case); null when absent.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    bool hasHeader(const QByteArray& name) const
    {
        for (const auto& field : headers)
            if (field.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    // The form fields of an "application/x-www-form-urlencoded" body, still percent-encoded.
    QUrlQuery formFields() const { return QUrlQuery(QString::fromUtf8(body)); }
};

} // namespace peer
