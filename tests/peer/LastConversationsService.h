#pragma once

#include "tests/peer/web/ServiceFaults.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace peer {

class TestCertificateAuthority;

// The loopback list of a user's last conversations. Routes need "Authorization: IMToken
// <token>" (else 401) and the user's own segment (another one is not routed: 404):
// - GET "/lastConversations/user,<number>": {"result": {"status": <status>, "conversations":
//   [{"interlocutorType", "interlocutorID", "lastMessageTime"}]}}, newest first;
// - DELETE "/lastConversation/user,<number>?interlocutorType=&interlocutorID=": removes that
//   entry, {"result": {"status": 0}}; status 1 when there is none.
// Each route can be made to fail once (setFault).
class LastConversationsService {
public:
    enum class Step { List, Delete, Count };
    using Fault = ServiceFault;

    // A person (type 1) by its number in decimal, a conference (type 2) by its id in hexadecimal.
    struct Entry {
        int interlocutorType = 1;
        QString interlocutorId;
        qint64 lastMessageTime = 0;
    };

    LastConversationsService(const QString& number, const QString& token);
    LastConversationsService(const QString& number, const QString& token, const TestCertificateAuthority& authority);
    ~LastConversationsService();
    LastConversationsService(const LastConversationsService&) = delete;
    LastConversationsService& operator=(const LastConversationsService&) = delete;

    QUrl baseURL() const { return fixture_->baseURL(); }
    WebServiceFixture& fixture() { return *fixture_; }
    void setFault(Step step, Fault fault) { faults_[int(step)] = fault; }
    // The list's "status" beside the conversations (0 unless set).
    void setListStatus(int status) { listStatus_ = status; }
    void setConversations(QList<Entry> entries) { entries_ = std::move(entries); }
    // Puts the conversation at the top (replacing its earlier entry).
    void touch(int interlocutorType, const QString& interlocutorId, qint64 time);
    const QList<Entry>& conversations() const { return entries_; }
    // Told after a conversation was put at the top or removed (not after setConversations).
    std::function<void()> onChange;
    QList<WebRequest> listRequests() const;
    QList<WebRequest> deleteRequests() const;

private:
    WebReply answer(Step step, const WebRequest& request);
    WebReply list() const;
    WebReply remove(const WebRequest& request);

    std::unique_ptr<WebServiceFixture> fixture_;
    QString number_;
    Fault faults_[int(Step::Count)] = {};
    int listStatus_ = 0;
    QList<Entry> entries_;
};

} // namespace peer
