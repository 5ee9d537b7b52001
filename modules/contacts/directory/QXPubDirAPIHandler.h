#pragma once

#include "modules/contacts/directory/QXPubDirAPIResult.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandler.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

class QXContextMutable;
struct QXContextMemberMakers;

// Request types of the public directory (the type texts are the names).
inline const QString kQXPubDirAPIGetUserData = QStringLiteral("kQXPubDirAPIGetUserData");
inline const QString kQXPubDirAPISearchUserData = QStringLiteral("kQXPubDirAPISearchUserData");
inline const QString kQXPubDirAPIPutUserData = QStringLiteral("kQXPubDirAPIPutUserData");

// Request parameters: the person's number (text or number); the search criteria (a
// QXPubDirQuery); data to write (only checked for presence).
inline const QString kQXPubDirAPIUserIdParam = QStringLiteral("userId");
inline const QString kQXPubDirAPISearchDataParam = QStringLiteral("kQXPubDirAPISearchDataParam");
inline const QString kQXPubDirAPIUserDataParam = QStringLiteral("kQXPubDirAPIUserDataParam");

// Search criteria: query key ("any", "uin", "label", "city", "gender", "ageFrom", "ageTo",
// "offset") to text value.
using QXPubDirQuery = QMap<QString, QString>;

// The public directory's requests, one handler per request: a person by number
// ("<base>/persons/<number>.json") and a search page ("<base>/persons.json?key=value&…"), both
// GET on the configured directory service. The result of both is a QXPubDirAPIResult.
class QXPubDirAPIHandler : public QXAPIHandler {
public:
    // Answers are read up to this size; a longer body counts as no answer.
    static constexpr qsizetype kMaxAnswerBytes = 1 << 20;
    // At most this many persons are read from one answer.
    static constexpr int kMaxPersonsPerAnswer = 500;

    explicit QXPubDirAPIHandler(std::shared_ptr<QXContext> context);

    // The three types, in the order get, put, search.
    static const QStringList& requestTypes();
    static void registerRequestsInAPIDataEngine(QXAPIDataEngine& engine);
    // Enters the class in the process's handler registry and registers its types in the
    // context's engine: every requester calls it before its first request.
    static void registerInContext(const std::shared_ptr<QXContextMutable>& context);
    // Gives the profile (below this subsystem) the directory for its own data: the request
    // types for its context's engine and the reading of a finished request's first person.
    static void registerMemberMaker(QXContextMemberMakers& makers);

    bool validateDataRequest(QXAPIDataRequest& request) override;
    std::optional<net::HttpRequest> prepareURLRequestForDataRequest(QXAPIDataRequest& request) override;
    std::any handleResponseForDataRequestWithHttpResponseWithErr(const std::optional<QByteArray>& data,
                                                                 QXAPIDataRequest& request,
                                                                 const std::optional<net::HttpResponse>& response,
                                                                 std::optional<fnd::Error>& error) override;

    // The URLs on the directory at `base`.
    static QUrl getUserDataURL(const QString& base, const QString& userId);
    static QUrl searchUserDataURL(const QString& base, const QXPubDirQuery& criteria);

    // A whole answer body of a get (`search` false) or a search.
    static QXPubDirAPIResult resultForAnswer(QByteArrayView body, bool search);
    static QXPubDirAPIResult parseSearchUserDataResults(const QJsonValue& result);
    static QXPubDirAPIResult parseGetUserDataResults(const QJsonValue& result);
    static QList<QXPubDirAPIContact> parseSearchUserDataUsers(const QJsonArray& users);
    static QList<QXPubDirAPIContact> parseGetUserDataUsers(const QJsonArray& users);

    // A field of a person object, plain or wrapped in {"_content", "_priv"}; undefined when
    // absent or hidden (privacy level outside 0–4). The object field is read only wrapped.
    static QJsonValue getDataForContentPrivStringFieldKey(const QString& key, const QJsonObject& user);
    static QJsonValue getDataForContentPrivNumberFieldKey(const QString& key, const QJsonObject& user);
    static QJsonValue getDataForContentPrivDictionaryFieldKey(const QString& key, const QJsonObject& user);

private:
    QString baseURL() const;
};
