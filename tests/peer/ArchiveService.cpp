#include "tests/peer/ArchiveService.h"

#include <QJsonArray>
#include <QJsonObject>

namespace peer {

namespace {

WebReply status(int value)
{
    return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), value}}}}));
}

} // namespace

ArchiveService::ArchiveService(const QString& number, const QString& token)
    : fixture_(WebServiceFixture::https()), token_(token), user_(QStringLiteral("/user,") + number)
{
    const QString user = user_;
    const auto add = [this, user](const QString& method, const QString& path, Step step) {
        fixture_->route(method, path + user,
                        WebServiceFixture::requiringToken(token_, [this, step](const WebRequest& request) {
                            return answer(step, request);
                        }));
    };
    add(QStringLiteral("GET"), QStringLiteral("/exportBegin"), Step::Begin);
    add(QStringLiteral("POST"), QStringLiteral("/exportData"), Step::Data);
    add(QStringLiteral("GET"), QStringLiteral("/exportFinish"), Step::Finish);
    add(QStringLiteral("GET"), QStringLiteral("/lastMessages"), Step::LastMessages);
}

QList<WebRequest> ArchiveService::lastMessagesRequests() const
{
    return fixture_->requestsForPath(QStringLiteral("/lastMessages") + user_);
}

WebReply ArchiveService::lastMessages(const WebRequest& request) const
{
    const QUrlQuery query = request.query();
    const QList<ArchivedMessage> history = histories_.value(query.queryItemValue(QStringLiteral("interlocutorID")));
    qsizetype end = history.size();
    if (query.hasQueryItem(QStringLiteral("referenceQxMessageID"))) {
        const quint64 reference = query.queryItemValue(QStringLiteral("referenceQxMessageID")).toULongLong(nullptr, 16);
        end = 0;
        while (end < history.size() && history.at(end).id != reference)
            ++end;
    }
    const qsizetype count = query.queryItemValue(QStringLiteral("maxCount")).toLongLong();
    const qsizetype begin = std::max<qsizetype>(0, end - count);
    QJsonArray conversations;
    QJsonArray messages;
    quint64 conversation = 0;
    const auto close = [&] {
        if (!messages.isEmpty())
            conversations.append(QJsonObject{{QStringLiteral("conversationID"), QString::number(conversation, 16)},
                                             {QStringLiteral("messages"), messages}});
        messages = QJsonArray();
    };
    for (qsizetype i = begin; i < end; ++i) {
        const ArchivedMessage& m = history.at(i);
        if (m.conversation != conversation)
            close();
        conversation = m.conversation;
        QJsonObject entry{{QStringLiteral("qxMessageID"), QString::number(m.id, 16)},
                          {QStringLiteral("sentTime"), m.sentTime},
                          {QStringLiteral("senderID"), m.senderId},
                          {QStringLiteral("senderType"), 1},
                          {QStringLiteral("messageType"), m.messageType},
                          {QStringLiteral("content"), m.content}};
        if (m.messageType == 6) {
            entry.insert(QStringLiteral("fileName"), m.fileName);
            entry.insert(QStringLiteral("fileSize"), m.fileSize);
            entry.insert(QStringLiteral("fileUrl"), m.fileUrl);
        }
        messages.append(entry);
    }
    close();
    QJsonArray attachments;
    for (const auto& [id, content] : attachments_)
        attachments.append(QJsonObject{{QStringLiteral("qxMessageID"), id}, {QStringLiteral("content"), content}});
    return WebReply::json(QJsonDocument(QJsonObject{
        {QStringLiteral("result"), QJsonObject{{QStringLiteral("conversations"), conversations},
                                               {QStringLiteral("attachments"), attachments}}}}));
}

ArchiveService::~ArchiveService() = default;

WebReply ArchiveService::answer(Step step, const WebRequest& request)
{
    const Fault fault = faults_[int(step)];
    faults_[int(step)] = Fault::None;
    switch (fault) {
    case Fault::ServerError:
        return WebReply::text(500, "Internal Server Error");
    case Fault::NotJson:
        return WebReply::text(200, "<html>maintenance</html>", "text/html");
    case Fault::FailureStatus:
        return status(7);
    case Fault::Stalled: {
        WebReply held = step == Step::LastMessages ? lastMessages(request) : status(0);
        // A few bytes out first: a connection dropped before any answer is retried by the
        // client's network stack, one dropped mid-answer is a failure.
        held.stallAfter = 5;
        return held;
    }
    case Fault::None:
        break;
    }
    if (step == Step::LastMessages)
        return lastMessages(request);
    if (step == Step::Begin) {
        const QByteArray ticket = "ticket-" + QByteArray::number(tickets_.size() + 1);
        tickets_ << ticket;
        return WebReply::json(QJsonDocument(
            QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("x-export-ticket"), QString::fromLatin1(ticket)}}}}));
    }
    if (!tickets_.contains(request.header("X-export-ticket")))
        return status(1);
    if (step == Step::Data)
        documents_ << request.body;
    else
        ++finished_;
    return status(0);
}

} // namespace peer
