/*
 * Keeps one user's list of conversations in memory and answers the HTTP requests that read it or
 * delete from it. Both routes go through answer(), which takes the fault set for that route and
 * then lets list() or remove() make the normal reply. Tests change the same entries directly
 * through touch() and setConversations(), so the next list request already shows their changes.
 */
#include "tests/peer/LastConversationsService.h"

#include "tests/peer/TestCertificateAuthority.h"

#include <QJsonArray>
#include <QJsonObject>

namespace peer {

namespace {

WebReply removalStatus(int value)
{
    return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), value}}}}));
}

} // namespace

LastConversationsService::LastConversationsService(const QString& number, const QString& token)
    : LastConversationsService(number, token, TestCertificateAuthority::shared())
{
}

LastConversationsService::LastConversationsService(const QString& number, const QString& token,
                                                   const TestCertificateAuthority& authority)
    : fixture_(WebServiceFixture::https(authority)), number_(number)
{
    // The handlers capture this, so the service must stay at the address where it was built; being
    // non-copyable guarantees that.
    fixture_->route(QStringLiteral("GET"), QStringLiteral("/lastConversations/user,") + number,
                    WebServiceFixture::requiringToken(token, [this](const WebRequest& request) { return answer(Step::List, request); }));
    fixture_->route(QStringLiteral("DELETE"), QStringLiteral("/lastConversation/user,") + number,
                    WebServiceFixture::requiringToken(token, [this](const WebRequest& request) { return answer(Step::Delete, request); }));
}

LastConversationsService::~LastConversationsService() = default;

void LastConversationsService::touch(int interlocutorType, const QString& interlocutorId, qint64 time)
{
    // Removing before prepending leaves one entry for this type and id. The new entry goes first
    // whatever its time, since times are not compared.
    entries_.removeIf([&](const Entry& e) { return e.interlocutorType == interlocutorType && e.interlocutorId == interlocutorId; });
    entries_.prepend({interlocutorType, interlocutorId, time});
    if (onChange)
        onChange();
}

QList<WebRequest> LastConversationsService::listRequests() const
{
    return fixture_->requestsForPath(QStringLiteral("/lastConversations/user,") + number_);
}

QList<WebRequest> LastConversationsService::deleteRequests() const
{
    return fixture_->requestsForPath(QStringLiteral("/lastConversation/user,") + number_);
}

WebReply LastConversationsService::answer(Step step, const WebRequest& request)
{
    const Fault fault = faults_[int(step)];
    // Cleared before the reply is made, so a fault spoils one request of its own route and leaves
    // the other route's fault waiting.
    faults_[int(step)] = Fault::None;
    switch (fault) {
    // These cases do the real work first: a delete answered with NoContent, Slow or Stalled still
    // removes its entry. The faults under default leave the entries untouched.
    case Fault::None:
    case Fault::NoContent:
    case Fault::Slow:
    case Fault::Stalled:
        return replyWithFault(fault, step == Step::List ? list() : remove(request));
    default:
        return replyWithFault(fault, WebReply());
    }
}

WebReply LastConversationsService::list() const
{
    QJsonArray conversations;
    for (const Entry& e : entries_)
        conversations.append(QJsonObject{{QStringLiteral("interlocutorType"), e.interlocutorType},
                                         {QStringLiteral("interlocutorID"), e.interlocutorId},
                                         {QStringLiteral("lastMessageTime"), e.lastMessageTime}});
    return WebReply::json(QJsonDocument(QJsonObject{
        {QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), listStatus_}, {QStringLiteral("conversations"), conversations}}}}));
}

WebReply LastConversationsService::remove(const WebRequest& request)
{
    const QUrlQuery query = request.query();
    const int type = query.queryItemValue(QStringLiteral("interlocutorType")).toInt();
    const QString id = query.queryItemValue(QStringLiteral("interlocutorID"), QUrl::FullyDecoded);
    const qsizetype removed =
        entries_.removeIf([&](const Entry& e) { return e.interlocutorType == type && e.interlocutorId == id; });
    // A delete that matches nothing changes nothing, so onChange is not told; repeating a
    // successful delete gives status 1.
    if (removed > 0 && onChange)
        onChange();
    return removalStatus(removed > 0 ? 0 : 1);
}

} // namespace peer
