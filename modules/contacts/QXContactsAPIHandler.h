#pragma once

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandler.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <utility>

// Request types of the contact-list service (the type texts are the names).
inline const QString kQXContactsImport = QStringLiteral("kQXContactsImport");
inline const QString kQXContactsExportCreateUpdate = QStringLiteral("kQXContactsExportCreateUpdate");
inline const QString kQXContactsExportDelete = QStringLiteral("kQXContactsExportDelete");
inline const QString kQXContactsExportRemoveFromBlocked = QStringLiteral("kQXContactsExportRemoveFromBlocked");
inline const QString kQXContactsExportRemoveFromFavorite = QStringLiteral("kQXContactsExportRemoveFromFavorite");
inline const QString kQXContactsExportRemoveFromBots = QStringLiteral("kQXContactsExportRemoveFromBots");

// Request parameters: the own number text for the import, the contact's cid for a group
// removal; the group id text; the list version (a number); the changes of an export (a
// QJsonObject).
inline const QString kQXContactsAPIUser = QStringLiteral("kQXContactsAPIUser");
inline const QString kQXContactsAPIGroupId = QStringLiteral("kQXContactsAPIGroupId");
inline const QString kQXContactsAPIListVersion = QStringLiteral("kQXContactsAPIListVersion");
inline const QString kQXContactsAPIChanges = QStringLiteral("kQXContactsAPIChanges");

// The result of every request: a QVariantMap with the HTTP status (an int; 0 without an
// answer) and, when the body is JSON, the parsed JSON (a QJsonValue holding an object or an
// array).
inline const QString kQXContactsAPIStatus = QStringLiteral("kQXContactsAPIStatus");
inline const QString kQXContactsAPIResult = QStringLiteral("kQXContactsAPIResult");

// The contact-list service's requests, one handler instance per request. Every request
// carries "X-Contactlist-Version" and goes with the profile's access token (the engine adds
// "Authorization" and sends the token only to the configured services). The application's
// network-activity indicator is on from the building of a request until its answer is handled.
class QXContactsAPIHandler : public QXAPIHandler {
public:
    explicit QXContactsAPIHandler(std::shared_ptr<QXContext> context);
    ~QXContactsAPIHandler() override;

    // The six request types, in the order they are registered.
    static const QStringList& requestTypes();
    static void registerRequestsInAPIDataEngine(QXAPIDataEngine& engine);

    bool validateDataRequest(QXAPIDataRequest& request) override;
    std::optional<net::HttpRequest> prepareURLRequestForDataRequest(QXAPIDataRequest& request) override;
    std::any handleResponseForDataRequestWithHttpResponseWithErr(const std::optional<QByteArray>& data,
                                                                 QXAPIDataRequest& request,
                                                                 const std::optional<net::HttpResponse>& response,
                                                                 std::optional<fnd::Error>& error) override;

    // "<base>/<action>/user,<own number>" and, with parameters, "?key=value&…".
    QUrl contacterURLWithActionParams(const QString& action, const QList<std::pair<QString, QString>>& params) const;

    // The result of an answer: the status and, when the bytes are a UTF-8 JSON object or
    // array, its value. Reads nothing beyond the bytes.
    static QVariantMap resultForStatusBody(int status, QByteArrayView body);

private:
    QString baseURL() const;
    QString ownNumber() const;
    void setIndicatorVisible(bool visible);

    bool indicatorShown_ = false;
};
