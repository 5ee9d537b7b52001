/*
 * Names the request types and the parameter keys of the e-disc service, and the type that shares
 * the session between requests. A request pairs one type with a map of parameters: the type
 * selects how the HTTP request is built and how its answer is read, and the keys find the values
 * both need. The session values sit one level deeper, in the map stored under
 * kQXEdiscAPISessionData.
 */
#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

// Request types of the e-disc web service; each text is its own name.
inline const QString kQXEdiscSignIn = QStringLiteral("kQXEdiscSignIn");
inline const QString kQXEdiscSignOut = QStringLiteral("kQXEdiscSignOut");
// Quota, file list and file content are fetched by the same GET on the path's URL; the type makes
// the difference when the answer is read.
inline const QString kQXEdiscQuota = QStringLiteral("kQXEdiscQuota");
inline const QString kQXEdiscFileList = QStringLiteral("kQXEdiscFileList");
inline const QString kQXEdiscFileMetadata = QStringLiteral("kQXEdiscFileMetadata");
inline const QString kQXEdiscFolderCreate = QStringLiteral("kQXEdiscFolderCreate");
inline const QString kQXEdiscFileCreate = QStringLiteral("kQXEdiscFileCreate");
inline const QString kQXEdiscFileGet = QStringLiteral("kQXEdiscFileGet");
inline const QString kQXEdiscRename = QStringLiteral("kQXEdiscRename");
// Built and answered in the same way as a rename, with the new path in the URL and the old one in
// a header.
inline const QString kQXEdiscMoveCopy = QStringLiteral("kQXEdiscMoveCopy");
inline const QString kQXEdiscDelete = QStringLiteral("kQXEdiscDelete");
inline const QString kQXEdiscCreateTicket = QStringLiteral("kQXEdiscCreateTicket");
inline const QString kQXEdiscGetTicket = QStringLiteral("kQXEdiscGetTicket");
// Its answer yields an empty result, so a receiver learns nothing from the result itself.
inline const QString kQXEdiscReceiveFileDecision = QStringLiteral("kQXEdiscReceiveFileDecision");
inline const QString kQXEdiscCreatePublink = QStringLiteral("kQXEdiscCreatePublink");
inline const QString kQXEdiscShareReject = QStringLiteral("kQXEdiscShareReject");
inline const QString kQXEdiscShareAccept = QStringLiteral("kQXEdiscShareAccept");
inline const QString kQXEdiscShareGet = QStringLiteral("kQXEdiscShareGet");

// Request parameters (mind the spelling: these names are also the keys).
inline const QString kQXEdiscAPISessionData = QStringLiteral("kQXEdiscAPISessionData");
// This key, the session id and the security token are looked up in the session map, not among the
// request's own parameters.
inline const QString kQXEdiscAPIRId = QStringLiteral("kQXEdiscAPIRId");
inline const QString kQXEdiscAPISessionId = QStringLiteral("kQXEdiscAPISessionId");
inline const QString kQXEdiscAPISecurityToken = QStringLiteral("kQXEdiscAPISecurityToken");
inline const QString kQXEdiscAPIUser = QStringLiteral("kQXEdiscAPIUser");
inline const QString kQXEdiscAPITrial = QStringLiteral("kQXEdiscAPITrial");
// Begins with a capital K, unlike its neighbours; it holds a QXEdiscPath, not a text.
inline const QString KQXEdiscAPIPath = QStringLiteral("KQXEdiscAPIPath");
inline const QString kQXEdiscAPINewPath = QStringLiteral("kQXEdiscAPINewPath");
inline const QString kQXEdiscAPIMetadata = QStringLiteral("kQXEdiscAPIMetadata");
inline const QString kQXEdiscAPIDictionary = QStringLiteral("kQXEdiscAPIDictionary");
// The path of a local file to upload; when it is not empty, kQXEdiscAPIFileData is ignored.
inline const QString kQXEDiscAPIReadFromCache = QStringLiteral("kQXEDiscAPIReadFromCache");
inline const QString kQXEdiscAPIFileData = QStringLiteral("kQXEdiscAPIFileData");
inline const QString kQXEdiscAPITicket = QStringLiteral("kQXEdiscAPITicket");
inline const QString kQXEdiscAPITemporaryTicket = QStringLiteral("kQXEdiscAPITemporaryTicket");
inline const QString kQXEdiscAPISlot = QStringLiteral("kQXEdiscAPISlot");
inline const QString kQXEdiscAPICopyOperation = QStringLiteral("kQXEdiscAPICopyOperation");
inline const QString kQXEdiscAPITicketId = QStringLiteral("kQXEdiscAPITicketId");
// True accepts the file; false or a missing value sends a rejection.
inline const QString kQXEdiscAPIReceiveFileDecision = QStringLiteral("kQXEdiscAPIReceiveFileDecision");
inline const QString kQXEdiscAPIShouldOpen = QStringLiteral("kQXEdiscAPIShouldOpen");
inline const QString kQXEDiscAPIShouldCreateMessage = QStringLiteral("kQXEDiscAPIShouldCreateMessage");
inline const QString kQXEdiscAPIShareInvitationId = QStringLiteral("kQXEdiscAPIShareInvitationId");

// The session as every request reads it when it is built: one map for the manager's life, so a
// value stored after a request was queued is still the one that request sends.
using QXEdiscSessionData = std::shared_ptr<QVariantMap>;
