#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/HttpResponse.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The value of the answer's header field whose name equals `field` without regard to case
// (repeated fields joined as the response joins them); a null QString when there is none.
QString objectForHeaderField(const net::HttpResponse& response, const QString& field);

// "<code> - <reason>" for the codes a web client meets most ("200 - OK", "404 - Not Found"),
// the bare code for the others.
QString statusCodeDescription(const net::HttpResponse& response);

// Diagnostic texts of an answer for logs: its URL, status and header fields (the values of
// cookies, credentials and security tokens redacted), then its body as UTF-8 text or its error.
QString debugDescription(const net::HttpResponse& response);
QString debugDescriptionWithData(const net::HttpResponse& response, const std::optional<QByteArray>& data);
QString debugDescriptionWithError(const net::HttpResponse& response, const fnd::Error& error);
