#pragma once

#include "modules/edisc/QXEdiscAPIResult.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandler.h"

#include <QStringList>
#include <QVariantMap>

class QXContextMutable;

// The e-disc's REST requests, one handler per request: the sign-in and sign-out, the send
// ticket and the upload of a file. Every request but the sign-in carries the session (the
// "rID" and "sessionId" cookies and the security token) from kQXEdiscAPISessionData. The
// result of each is a QXEdiscAPIResult.
class QXEdiscAPIHandler : public QXAPIHandler {
public:
    explicit QXEdiscAPIHandler(std::shared_ptr<QXContext> context);

    static const QStringList& requestTypes();
    static void registerRequestsInAPIDataEngine(QXAPIDataEngine& engine);
    // Enters the class in the handler registry and registers its types in the context's engine.
    static void registerInContext(const std::shared_ptr<QXContextMutable>& context);

    bool validateDataRequest(QXAPIDataRequest&) override { return false; }
    std::optional<net::HttpRequest> prepareURLRequestForDataRequest(QXAPIDataRequest& request) override;
    std::any handleResponseForDataRequestWithHttpResponseWithErr(const std::optional<QByteArray>& data,
                                                                 QXAPIDataRequest& request,
                                                                 const std::optional<net::HttpResponse>& response,
                                                                 std::optional<fnd::Error>& error) override;

    // The sign-in's "X-qxed-client-metadata" before escaping.
    static QByteArray clientMetadata();
    // The entry metadata of an answer's "X-Qxed-Metadata" header; empty when there is none.
    static QVariantMap metadata(const net::HttpResponse& response);

private:
    QString ediskURLWithOperation(const QString& operation) const;
    net::HttpRequest authorizedRequest(const QString& url, const QXAPIDataRequest& request, const QString& method) const;
    std::optional<net::HttpRequest> prepareCreateFileRequest(const QXAPIDataRequest& request) const;
};
