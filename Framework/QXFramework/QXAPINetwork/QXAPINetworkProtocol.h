#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A cookie-based web client: logs in to a web site and sends requests as the logged-in user.
// Every operation blocks its caller for the whole load.
class QXAPINetworkProtocol {
public:
    virtual ~QXAPINetworkProtocol() = default;

    virtual bool isAuthenticate() = 0;
    // The body, or none on failure (then `error`, when given, says why). `response`, when
    // given, receives the answer's head.
    virtual std::optional<QByteArray> sendSynchronousRequestWithResponseWithErr(
        net::HttpRequest request, std::optional<net::HttpResponse>* response, std::optional<fnd::Error>* error) = 0;
    // None when logged in, else the reason.
    virtual std::optional<fnd::Error> authenticateUserWithPass(const QString& user, const QString& password) = 0;
};
