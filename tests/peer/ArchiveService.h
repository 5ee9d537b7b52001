#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace peer {

// The loopback online archive's export routes for one user and token:
// - GET "/exportBegin/user,<number>": {"result": {"x-export-ticket": "<ticket>"}}, a new ticket
//   each time;
// - POST "/exportData/user,<number>" with "X-export-ticket" of a ticket it gave: keeps the JSON
//   document and answers {"result": {"status": 0}}; an unknown ticket gets status 1;
// - GET "/exportFinish/user,<number>" with the ticket: {"result": {"status": 0}}.
// Requests without "Authorization: IMToken <token>" get 401. Each step can be made to fail.
class ArchiveService {
public:
    enum class Step { Begin, Data, Finish };
    enum class Fault { None, ServerError, NotJson, FailureStatus };

    ArchiveService(const QString& number, const QString& token);
    ~ArchiveService();
    ArchiveService(const ArchiveService&) = delete;
    ArchiveService& operator=(const ArchiveService&) = delete;

    QUrl baseURL() const { return fixture_->baseURL(); }
    WebServiceFixture& fixture() { return *fixture_; }
    // The next answer of that step gets the fault instead.
    void setFault(Step step, Fault fault) { faults_[int(step)] = fault; }
    // The documents received, in order.
    const QList<QByteArray>& documents() const { return documents_; }
    int finishedExports() const { return finished_; }

private:
    WebReply answer(Step step, const WebRequest& request);
    std::unique_ptr<WebServiceFixture> fixture_;
    QString token_;
    Fault faults_[3] = {Fault::None, Fault::None, Fault::None};
    QList<QByteArray> documents_;
    QList<QByteArray> tickets_;
    int finished_ = 0;
};

} // namespace peer
