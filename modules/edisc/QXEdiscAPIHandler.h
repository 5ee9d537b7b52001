#pragma once

#include "modules/edisc/QXEdiscAPIResult.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandler.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

class QXContextMutable;
class QXEdiscPath;

// The e-disc's REST requests, one handler per request: the session (sign-in, sign-out), the
// quota, folders and files (list, metadata, create, read, rename, move or copy, delete), send
// tickets, shares and public links. Every request but the sign-in carries the session (the
// "rID" and "sessionId" cookies and the security token) from kQXEdiscAPISessionData, and only
// in its own "Cookie" field: the shared cookie store is left out. The result of each is a
// QXEdiscAPIResult, except for the receive-file decision, which gives none.
class QXEdiscAPIHandler : public QXAPIHandler {
public:
    explicit QXEdiscAPIHandler(std::shared_ptr<QXContext> context);
    ~QXEdiscAPIHandler() override;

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
    // This installation's device identifier: 32 lower-case hexadecimal digits of random bits,
    // made on first use and kept in the settings.
    static QString deviceIdentifier();
    // The entry metadata of an answer's "X-Qxed-Metadata" header ("+" as a blank, escapes
    // decoded, JSON); none when the header is missing or is not a JSON object.
    static std::optional<QVariantMap> metadata(const net::HttpResponse& response);

private:
    using Response = std::optional<net::HttpResponse>;
    using Body = std::optional<QByteArray>;

    QString ediskURLWithOperation(const QString& operation) const;
    net::HttpRequest authorizedRequestWithDataRequestUsingMethod(const QString& url, const QXAPIDataRequest& request,
                                                                const QString& method) const;
    net::HttpRequest authorizedRequestDataRequestPathMethodUseActionURL(const QXAPIDataRequest& request,
                                                                       const QXEdiscPath& path, const QString& method,
                                                                       bool useActionURL) const;

    net::HttpRequest prepareLoginRequest(const QXAPIDataRequest& request) const;
    net::HttpRequest prepareLogoutRequest(const QXAPIDataRequest& request) const;
    net::HttpRequest prepareQuotaRequest(const QXAPIDataRequest& request) const;
    net::HttpRequest prepareFileList(const QXAPIDataRequest& request) const;
    net::HttpRequest prepareGetFileMetadata(const QXAPIDataRequest& request) const;
    net::HttpRequest prepareCreateFolder(const QXAPIDataRequest& request) const;
    std::optional<net::HttpRequest> prepareCreateFile(const QXAPIDataRequest& request) const;
    net::HttpRequest prepareGetFileRequest(const QXAPIDataRequest& request) const;
    net::HttpRequest prepareRenameRequest(const QXAPIDataRequest& request) const;
    net::HttpRequest prepareDeleteRequest(const QXAPIDataRequest& request) const;
    net::HttpRequest prepareCreateTicketRequest(const QXAPIDataRequest& request) const;
    std::optional<net::HttpRequest> prepareGetTicketRequest(const QXAPIDataRequest& request) const;
    std::optional<net::HttpRequest> prepareReceiveFileDecisionRequest(const QXAPIDataRequest& request) const;
    std::optional<net::HttpRequest> prepareGetShareRequest(const QXAPIDataRequest& request) const;
    std::optional<net::HttpRequest> prepareAcceptShareRequest(const QXAPIDataRequest& request) const;
    std::optional<net::HttpRequest> prepareRejectShareRequest(const QXAPIDataRequest& request) const;
    net::HttpRequest prepareCreatePublinkRequest(const QXAPIDataRequest& request) const;
    // "send_ticket/<id>" or "share/invitation/<id>" with the id as one escaped path segment;
    // none for an id that could only name another resource.
    std::optional<net::HttpRequest> requestForIdentifier(const QXAPIDataRequest& request, const QString& resource,
                                                         const QString& key, const QString& method) const;

    static QVariant handleSignInResponse(const Body& data, const Response& response);
    static QVariant handleQuotaResponse(const Body& data, const Response& response);
    static QVariant handleFileListResponse(const Body& data, const Response& response);
    static QVariant handleFileMetadataResponse(const Body& data, const Response& response);
    // Folder create, rename and move/copy.
    static QVariant handleCreateFolderResponse(const Body& data, const Response& response);
    static QVariant handleCreateFileResponse(const Body& data, const Response& response);
    static QVariant handleGetFileResponse(const Body& data, const Response& response);
    static QVariant handleDeleteResponse(const Body& data, const Response& response);
    // Create and get ticket.
    static QVariant handleCreateTicketResponse(const Body& data, const Response& response);
    // Share get, accept and reject.
    static QVariant handleShareGetResponse(const Body& data, const Response& response);
    static QVariant handleCreatePublinkesponse(const Body& data, const Response& response);

    void setIndicatorVisible(bool visible);
    bool indicatorShown_ = false;
};
