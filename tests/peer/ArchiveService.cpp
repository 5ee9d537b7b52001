#include "tests/peer/ArchiveService.h"

#include <QJsonObject>

namespace peer {

namespace {

WebReply status(int value)
{
    return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), value}}}}));
}

} // namespace

ArchiveService::ArchiveService(const QString& number, const QString& token)
    : fixture_(WebServiceFixture::https()), token_(token)
{
    const QString user = QStringLiteral("/user,") + number;
    const auto add = [this, user](const QString& method, const QString& path, Step step) {
        fixture_->route(method, path + user,
                        WebServiceFixture::requiringToken(token_, [this, step](const WebRequest& request) {
                            return answer(step, request);
                        }));
    };
    add(QStringLiteral("GET"), QStringLiteral("/exportBegin"), Step::Begin);
    add(QStringLiteral("POST"), QStringLiteral("/exportData"), Step::Data);
    add(QStringLiteral("GET"), QStringLiteral("/exportFinish"), Step::Finish);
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
    case Fault::None:
        break;
    }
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
