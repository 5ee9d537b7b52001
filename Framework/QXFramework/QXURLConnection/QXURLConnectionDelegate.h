#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>

#include <optional>

class QXURLConnection;

// What a QXURLConnection tells its caller. Every operation is optional.
class QXURLConnectionDelegate {
public:
    virtual ~QXURLConnectionDelegate() = default;
    // The answer, whatever its status code (asynchronous loads), or a 2xx answer (synchronous).
    virtual void qxConnectionWithTagDidReceiveResponseCodeAndData(QXURLConnection&, qint32 /*tag*/,
                                                                  qint32 /*responseCode*/,
                                                                  const QByteArray& /*data*/) {}
    // A transport failure; no error object for a synchronous load answered with a non-2xx status.
    virtual void qxConnectionWithTagDidFailWithError(QXURLConnection&, qint32 /*tag*/,
                                                     const std::optional<fnd::Error>& /*error*/) {}
    // No connection could be made at all.
    virtual void qxConnectionDidConnectionFailedWithTag(QXURLConnection&, qint32 /*tag*/) {}
};
