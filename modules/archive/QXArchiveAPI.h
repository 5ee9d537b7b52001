#pragma once

#include "modules/archive/QXArchiveAPIDelegate.h"

#include "modules/archive/QXUserServiceConnection.h"
#include "platform/net/HttpConnectionDelegate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class QJsonObject;
class QXContextMutable;
namespace net {
class HttpConnection;
class HttpRequest;
}

// The client of the online-archive web service, one request at a time, on its own HTTP
// connection; the outcome goes to its delegate on the main thread. A new request cancels the
// one still running, so a late answer of the earlier one never reaches the delegate. Hold it
// in a std::shared_ptr (initWithContextAndDelegate).
//
// Export of stored chats: begin (the service gives a ticket), data (the document, with the
// ticket) and finish (with the ticket), each answered by the export callbacks.
class QXArchiveAPI : public net::HttpConnectionDelegate, public std::enable_shared_from_this<QXArchiveAPI> {
public:
    enum Action : qint32 {
        kExportBegin = 0,
        kExportData = 1,
        kExportFinish = 2,
        kDelete = 3,
        kSearch = 4,
        kFetch = 5,
        // The list a deletion whose answer was lost is looked for in.
        kDeletionCheck = 6,
    };
    // Answers are read up to this size; a longer one counts as a failure. A search of an
    // archive of 100,000 texts for a common word answers some 4 MB, for a single letter (every
    // text) some 11 MB.
    static constexpr qsizetype kMaxAnswerBytes = 32 << 20;
    static inline const QString kTicketHeader = QStringLiteral("X-export-ticket");

    static std::shared_ptr<QXArchiveAPI> initWithContextAndDelegate(const std::shared_ptr<QXContextMutable>& context,
                                                                    std::weak_ptr<QXArchiveAPIDelegate> delegate);
    ~QXArchiveAPI() override;
    QXArchiveAPI(const QXArchiveAPI&) = delete;
    QXArchiveAPI& operator=(const QXArchiveAPI&) = delete;

    std::shared_ptr<QXArchiveAPIDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXArchiveAPIDelegate> delegate) { delegate_ = std::move(delegate); }
    // Stops the running request; nothing is reported for it.
    void cancelConnection();

    // The fetches, each answered by AOLDataReceived (then read with the parse operation named)
    // or AOLDataNotReceived. An identifier of the service ("interlocutorID", "conversationID")
    // goes into the query escaped, so that it is only ever one value.
    // Read with interlocutors.
    void interlocutorsRequest();
    // One interlocutor's conversations (type 1 a person, 2 a conference in hexadecimal, 3 as the
    // list gives it); read with conversations.
    void conversationsRequestWithInterlocutorIDAndInterlocutorType(const QString& interlocutorId, int interlocutorType);
    // Read with messages.
    void messagesRequestWithConversationsID(const QString& conversationId);
    // Read with attachments.
    void attachmentsRequestWithConversationsID(const QString& conversationId);
    // Deletions, answered by AOLDataDeleted or AOLDataNotDeleted. A deletion whose connection
    // closed before its answer may have been done all the same: the list it was in (the
    // interlocutors; the conversations of the interlocutor given with a conversation) is asked for
    // and tells which of the two is answered. Without the interlocutor a lost answer is a failure.
    void deleteRequestWithInterlocutorIDAndInterlocutorType(const QString& interlocutorId, int interlocutorType);
    void deleteRequestWithConversationsID(const QString& conversationId, const QString& interlocutorId = QString(),
                                          int interlocutorType = 0);
    // Searches the messages (within one interlocutor's when given); answered by
    // searchInAOLFinishedWithData or searchInAOLFailed. A pattern with an odd number of double
    // quotes is refused with an alert, nothing is sent and the answer is false. "/" and "\"
    // are dropped from the pattern before it is sent.
    bool searchRequestWithPatternAndInterlocutorIDAndInterlocutorType(const QString& pattern,
                                                                     const std::optional<QString>& interlocutorId,
                                                                     std::optional<int> interlocutorType);
    static inline const QString kSearchRefusedText = QStringLiteral("Nie można wyszukać takiego wyrażenia.");

    // The last `count` messages of one interlocutor (type 1 a person, 2 a conference whose
    // identifier may come in decimal), older than the reference when both reference ids are
    // given; answered by AOLDataReceived, then read with lastMessages.
    void lastMessagesRequestWithInterlocutorIDAndInterlocutorTypeAndNumberOfMessagesAndReferenceQxMessageIdAndReferenceConversationID(
        const QString& interlocutorId, int interlocutorType, int count, const QString& referenceMessageId,
        const QString& referenceConversationId);
    // The last fetch answer as two lists: the messages, newest first ("qxMessageID",
    // "content", "sentTime", "sender", "senderName", "senderID", "conversationID"), and the
    // attachments ("qxMessageID", "content").
    QVariantList lastMessages() const;
    // The parse operations of the other fetches, on the last answer (empty lists when it holds
    // none):
    // "interlocutorID", "lastConversationEndTime", "interlocutorType", "participants" of the
    // interlocutors of types 1 to 3;
    QVariantList interlocutors() const;
    // "conversationID", "endTime", "contentPreview" ("<Konferencja>" or "<Rozmowa>" when the
    // service gives none);
    QVariantList conversations() const;
    // "messageType", "qxMessageID", "sentTime", "content" (a file's link for type 6), "sender"
    // ("me" or "he"), "viaSMS" (type 3), "senderName", "senderID";
    QVariantList messages() const;
    // "qxMessageID", "content" (a file's link when the attachment is a file).
    QVariantList attachments() const;

    // Who the parse operations take as the user: the own number and name, the display name
    // of any other number, and the name of a conference's member (empty when unknown: the
    // member is then the generic conference participant).
    struct Reader {
        QString ownId;
        QString ownName;
        std::function<QString(qint64)> nameOfNumber;
        std::function<QString(qint64)> nameOfMember{};
    };
    // Names the members of conferences whom the contact list does not name (the conferences the
    // chats know); without it such a member is the generic participant.
    void setNameOfConferenceMember(std::function<QString(qint64)> names) { nameOfConferenceMember_ = std::move(names); }
    static QVariantList lastMessagesFromData(QByteArrayView body, const Reader& reader);
    static QVariantList interlocutorsFromData(QByteArrayView body);
    static QVariantList conversationsFromData(QByteArrayView body);
    static QVariantList messagesFromData(QByteArrayView body, const Reader& reader);
    static QVariantList attachmentsFromData(QByteArrayView body);
    static QVariantList attachmentsFromResult(const QJsonObject& result);
    // "qx-archiveedisc://fileName=…&fileSize=…&fileUrl=…", each value escaped.
    static QString archivedFileLink(const QString& fileName, qint32 fileSize, const QString& fileUrl);
    // A number in the automatic base ("0x…" hexadecimal, a leading 0 octal, else decimal); 0
    // when it is none.
    static quint64 numberWithAutomaticBase(const QString& text);
    // The display name of a number: any one listed contact's show name, else the number.
    static QString interlocutorNameWithIdAndContext(qint64 number, QXContextMutable& context);
    // Any one listed contact's show name, else an empty text.
    static QString contactNameWithIdAndContext(qint64 number, QXContextMutable& context);
    // The screens' own copy of a pattern and of a text, for finding where a hit lies: the
    // pattern without the search operators ( ) | ! @ ~ " ^ $ < and backslash; the text in
    // lower case with the Polish letters written without their marks.
    static QString simplifyPattern(const QString& pattern);
    static QString simplifyText(const QString& text);
    // A value as the service's queries carry it: everything but letters, digits and "-._~"
    // percent-encoded, by its UTF-8 bytes.
    static QString escapedQueryValue(const QString& value);

    void startExportToAOL();
    void exportToAOLWithTicket(const QByteArray& json, const QString& ticket);
    void finishExportToAOLWithTicket(const QString& ticket);

    // What an export or deletion answer says: the ticket of a begin, or success of data,
    // finish and deletion; none
    // when it is a failure (not JSON, no "result", no ticket, a "status" other than 0).
    static std::optional<QString> exportAnswerForAction(Action action, QByteArrayView body);

    qint32 archiveAPIAction() const { return archiveAPIAction_; }

    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse&) override;
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection&) override;
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error&) override;

private:
    QXArchiveAPI(const std::shared_ptr<QXContextMutable>& context, std::weak_ptr<QXArchiveAPIDelegate> delegate);
    // "<base>/<path>/user,<number>", or none without a configured service.
    std::optional<QUrl> urlForPath(const QString& path) const;
    // The fetch of `path` with `query`, or its failure when no service is configured.
    void startFetch(const QString& path, const QString& query);
    void startRequest(Action action, net::HttpRequest request);
    // What a deletion removes and where the service lists it.
    struct Deletion {
        QString listPath; // empty: nowhere to ask
        QString listQuery;
        QString key; // "interlocutorID" or "conversationID"
        QString id;
        std::optional<int> interlocutorType;
    };
    void startDeletion(QUrl url, Deletion deletion);
    // After a deletion's answer was lost: asks for its list; false when there is none to ask.
    bool askAboutLostDeletion();
    // Whether the list answered holds the deleted entry no more; none when it is no list.
    std::optional<bool> deletionIsListedDone() const;
    bool answeredSuccessfully() const { return connection_.statusCode() >= 200 && connection_.statusCode() < 300; }
    void reportFailure(Action action);
    void tellFailure(qint32 action);
    Reader reader() const;

    std::weak_ptr<QXContextMutable> context_;
    std::function<QString(qint64)> nameOfConferenceMember_;
    std::weak_ptr<QXArchiveAPIDelegate> delegate_;
    QXUserServiceConnection connection_{kMaxAnswerBytes};
    qint32 archiveAPIAction_ = -1;
    std::optional<Deletion> deletion_; // of the running deletion or its check
};
