#pragma once

#include "modules/life/QXLifeAPI.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandler.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <any>

class QXContextMutable;

// The life feed's REST handler, one instance per request, on the configuration's life service:
// the rank channel (the feed's pages), one event, its comments and like counters, and posting a
// status, a comment or a like. Every request carries "Authorization: IMToken <token>" and holds
// the application's network indicator on from its building until its answer is handled.
class QXLifeAPIHandler : public QXAPIHandler {
public:
    // Answers are read up to this size; a longer body counts as no answer.
    static constexpr qsizetype kMaxAnswerBytes = 4 << 20;

    explicit QXLifeAPIHandler(std::shared_ptr<QXContext> context);
    ~QXLifeAPIHandler() override;

    static const QStringList& requestTypes();
    static void registerRequestsInAPIDataEngine(QXAPIDataEngine& engine);
    // Enters the class in the process's handler registry and registers its types in the
    // context's engine.
    static void registerInContext(const std::shared_ptr<QXContextMutable>& context);

    bool validateDataRequest(QXAPIDataRequest& request) override;
    std::optional<net::HttpRequest> prepareURLRequestForDataRequest(QXAPIDataRequest& request) override;
    std::any handleResponseForDataRequestWithHttpResponseWithErr(const std::optional<QByteArray>& data,
                                                                 QXAPIDataRequest& request,
                                                                 const std::optional<net::HttpResponse>& response,
                                                                 std::optional<fnd::Error>& error) override;

    // The result of an answer body for a request type and its event id (likes are picked by
    // it); what handleResponse hands back.
    static std::any resultForAnswer(const QByteArray& body, const QString& requestType, const QString& eventId);
    static QXLifeEventsResult parseRankChannelDataResults(const QJsonValue& result);
    static QXLifeEventPtr parseEventDataResults(const QJsonValue& result);
    static QXLifeCommentsResult parseCommentsDataResults(const QJsonValue& result);
    // Given the statistics object of the requested event.
    static QXLifeLikesResult parseLikesDataResults(const QJsonValue& statistics);

private:
    QString baseURL() const;
    void setIndicatorVisible(bool visible);
    bool indicatorShown_ = false;
};
