#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QByteArray>
#include <QHash>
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
// - GET "/lastMessages/user,<number>?interlocutorType=&interlocutorID=&maxCount=…": the last
//   maxCount messages of the interlocutor's history (all of them when fewer), or those before
//   "referenceQxMessageID" (hexadecimal) when it is given, grouped by conversation, ids in
//   hexadecimal: {"result": {"conversations": [{"conversationID", "messages": [...]}],
//   "attachments": [...]}}.
// Requests without "Authorization: IMToken <token>" get 401. Each step can be made to fail.
class ArchiveService {
public:
    enum class Step { Begin, Data, Finish, LastMessages };
    // Stalled: the answer stops after its head and a few bytes until fixture().releaseStalled().
    enum class Fault { None, ServerError, NotJson, FailureStatus, Stalled };

    // One archived message; a file (type 6) carries its name, size and address.
    struct ArchivedMessage {
        quint64 id = 0;
        quint64 conversation = 0;
        qint64 sentTime = 0;
        QString senderId;
        QString content;
        int messageType = 1;
        QString fileName;
        qint64 fileSize = 0;
        QString fileUrl;
    };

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
    // The history of one interlocutor (its identifier as requests carry it), oldest first.
    void setHistory(const QString& interlocutorId, QList<ArchivedMessage> messages) { histories_[interlocutorId] = std::move(messages); }
    // Attachments answered with every last-messages page: message id (hexadecimal) and content.
    void setAttachments(QList<std::pair<QString, QString>> attachments) { attachments_ = std::move(attachments); }
    QList<WebRequest> lastMessagesRequests() const;

private:
    WebReply answer(Step step, const WebRequest& request);
    WebReply lastMessages(const WebRequest& request) const;
    std::unique_ptr<WebServiceFixture> fixture_;
    QString token_;
    QString user_;
    Fault faults_[4] = {Fault::None, Fault::None, Fault::None, Fault::None};
    QHash<QString, QList<ArchivedMessage>> histories_;
    QList<std::pair<QString, QString>> attachments_;
    QList<QByteArray> documents_;
    QList<QByteArray> tickets_;
    int finished_ = 0;
};

} // namespace peer
