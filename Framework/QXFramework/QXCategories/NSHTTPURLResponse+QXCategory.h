#pragma once

#include "platform/net/HttpResponse.h"

#include <QString>

// The value of the answer's header field whose name equals `field` without regard to case
// (repeated fields joined as the response joins them); a null QString when there is none.
QString objectForHeaderField(const net::HttpResponse& response, const QString& field);
