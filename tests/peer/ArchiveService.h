#pragma once

#include "tests/peer/web/ServiceFaults.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace peer {

class TestCertificateAuthority;

// The loopback online archive for one user and token. Every route is "/<route>/user,<number>"
// and needs "Authorization: IMToken <token>" (else 401); another user's segment is not routed
// (404). Conversation and message ids travel in hexadecimal; a person is named by its number,
// a conference by its id in hexadecimal.
// Export:
// - GET "exportBegin": {"result": {"x-export-ticket": "<ticket>"}}, a new ticket each time;
// - POST "exportData" with "X-export-ticket" of a ticket it gave: keeps the JSON document and
//   answers {"result": {"status": 0}}; an unknown ticket gets status 1;
// - GET "exportFinish" with the ticket: {"result": {"status": 0}}.
// History (each interlocutor's messages, oldest first, in conversations):
// - GET "lastMessages?interlocutorType=&interlocutorID=&maxCount=…": the last maxCount messages
//   of the interlocutor (all when fewer), or those before "referenceQxMessageID" when given,
//   grouped by conversation: {"result": {"conversations": [{"conversationID", "messages"}],
//   "attachments": [...]}}, the attachments set for every page and those of the page's messages;
// - GET "interlocutors": {"result": {"interlocutors": [{"interlocutorID", "interlocutorType",
//   "lastConversationEndTime", "participants" (conferences)}]}}, the newest conversation first
//   (as registered when they ended together);
// - GET "conversationsInfo?interlocutorType=&interlocutorID=": {"result": {"conversationsInfo":
//   [{"interlocutorType", "interlocutorID", "conversations": [{"conversationID", "endTime",
//   "contentPreview" (when one was set)}]}]}}, newest first; no element for an unknown one;
// - GET "conversations?conversationID=": {"result": {"conversations": [{"conversationID",
//   "messages"}]}}; a message has "qxMessageID", "messageType", "sentTime", "senderID",
//   "senderType", "content", and for type 6 "fileName", "fileSize", "fileUrl";
// - GET "attachments?conversationID=": {"result": {"attachments": [{"qxMessageID", "content",
//   and for a file "fileName", "fileSize"}]}};
// - DELETE "interlocutors?interlocutorType=&interlocutorID=" and "conversations?conversationID=":
//   {"result": {"status": 0}}, status 1 when there is no such one;
// - GET "search?messages=true&pattern=…[&interlocutorID=&interlocutorType=]": the messages whose
//   content holds the pattern (quotes dropped, any case) and the attachments whose content or
//   file name does, grouped by conversation, newest first: {"result": {"conversations":
//   [{"conversationID", "interlocutorID", "interlocutorType", "endTime", "messages": [...]}],
//   "attachments": [the same with the attachments as "messages"]}}; the raw query of each is kept.
// Each route can be made to fail once (setFault) or until told otherwise (setLastingFault).
class ArchiveService {
public:
    enum class Step {
        Begin,
        Data,
        Finish,
        LastMessages,
        Interlocutors,
        ConversationsInfo,
        Conversations,
        Attachments,
        DeleteInterlocutor,
        DeleteConversation,
        Search,
        Count,
    };
    using Fault = ServiceFault;

    // One archived message; a file (type 6) carries its name, size and address.
    struct ArchivedMessage {
        quint64 id = 0;
        quint64 conversation = 0;
        qint64 sentTime = 0;
        QString senderId;
        QString content;
        int messageType = 1;
        QString fileName{};
        qint64 fileSize = 0;
        QString fileUrl{};
        int senderType = 1;
    };
    // An attachment of a conversation: a link (content only) or a file (name, size, address).
    struct Attachment {
        quint64 messageId = 0;
        QString content;
        QString fileName;
        qint64 fileSize = 0;
    };

    ArchiveService(const QString& number, const QString& token);
    ArchiveService(const QString& number, const QString& token, const TestCertificateAuthority& authority);
    ~ArchiveService();
    ArchiveService(const ArchiveService&) = delete;
    ArchiveService& operator=(const ArchiveService&) = delete;

    QUrl baseURL() const { return fixture_->baseURL(); }
    WebServiceFixture& fixture() { return *fixture_; }
    // The next answer of that step gets the fault instead.
    void setFault(Step step, Fault fault)
    {
        faults_[int(step)] = fault;
        lasting_[int(step)] = false;
    }
    // Every answer of that step gets the fault instead, until a fault is set again (None ends it):
    // a service that is down.
    void setLastingFault(Step step, Fault fault)
    {
        faults_[int(step)] = fault;
        lasting_[int(step)] = true;
    }
    // The documents received, in order.
    const QList<QByteArray>& documents() const { return documents_; }
    int finishedExports() const { return finished_; }

    // Lists an interlocutor (type 1 a person, 2 a conference, 3 and others as the service has
    // them) with its conference members' numbers, once; a history alone does not list it.
    void addInterlocutor(const QString& interlocutorId, int type, const QString& participants = QString());
    // The history of one interlocutor (its identifier as requests carry it), oldest first.
    void setHistory(const QString& interlocutorId, QList<ArchivedMessage> messages) { histories_[interlocutorId] = std::move(messages); }
    void appendToHistory(const QString& interlocutorId, const ArchivedMessage& message) { histories_[interlocutorId] << message; }
    const QList<ArchivedMessage> history(const QString& interlocutorId) const { return histories_.value(interlocutorId); }
    // Attachments answered with every last-messages page: message id (hexadecimal) and content.
    void setAttachments(QList<std::pair<QString, QString>> attachments) { attachments_ = std::move(attachments); }
    void setConversationAttachments(quint64 conversation, QList<Attachment> attachments)
    {
        conversationAttachments_[conversation] = std::move(attachments);
    }
    void addConversationAttachment(quint64 conversation, const Attachment& attachment)
    {
        conversationAttachments_[conversation] << attachment;
    }
    void setContentPreview(quint64 conversation, const QString& preview) { previews_[conversation] = preview; }
    bool hasContentPreview(quint64 conversation) const { return previews_.contains(conversation); }

    // What the two deletions do, for a record of them replayed: whether there was such a one.
    bool removeInterlocutor(const QString& interlocutorId, int type);
    bool removeConversation(quint64 conversation);
    // Told after a client's request deleted an interlocutor (its id and type) or a conversation.
    std::function<void(const QString&, int)> onInterlocutorDeleted;
    std::function<void(quint64)> onConversationDeleted;

    QList<WebRequest> lastMessagesRequests() const;
    QList<WebRequest> requestsForRoute(const QString& route) const;
    // The queries of the searches as they arrived, still percent-encoded.
    const QStringList& searchQueries() const { return searchQueries_; }

private:
    WebReply answer(Step step, const WebRequest& request);
    WebReply serviceAnswer(Step step, const WebRequest& request);
    WebReply exportAnswer(Step step, const WebRequest& request);
    WebReply lastMessages(const WebRequest& request) const;
    WebReply interlocutors() const;
    WebReply conversationsInfo(const WebRequest& request) const;
    WebReply conversation(const WebRequest& request) const;
    WebReply attachments(const WebRequest& request) const;
    WebReply deleteInterlocutor(const WebRequest& request);
    WebReply deleteConversation(const WebRequest& request);
    WebReply search(const WebRequest& request);
    // The interlocutor whose history holds the conversation, or null.
    QString interlocutorOfConversation(quint64 conversation) const;

    struct Listed {
        QString id;
        int type = 1;
        QString participants;
    };

    std::unique_ptr<WebServiceFixture> fixture_;
    QString token_;
    QString user_;
    Fault faults_[int(Step::Count)] = {};
    bool lasting_[int(Step::Count)] = {};
    QList<Listed> listed_;
    QHash<QString, QList<ArchivedMessage>> histories_;
    QList<std::pair<QString, QString>> attachments_;
    QHash<quint64, QList<Attachment>> conversationAttachments_;
    QHash<quint64, QString> previews_;
    QStringList searchQueries_;
    QList<QByteArray> documents_;
    QList<QByteArray> tickets_;
    int finished_ = 0;
};

} // namespace peer
