#pragma once

#include "modules/archive/QXArchiveAPIDelegate.h"

#include "platform/net/HttpConnectionDelegate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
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
    };
    // Answers are read up to this size; a longer one counts as a failure.
    static constexpr qsizetype kMaxAnswerBytes = 1 << 20;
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

    // Who the parse operations take as the user: the own number and name, and the display name
    // of any other number.
    struct Reader {
        QString ownId;
        QString ownName;
        std::function<QString(qint64)> nameOfNumber;
    };
    static QVariantList lastMessagesFromData(QByteArrayView body, const Reader& reader);
    static QVariantList attachmentsFromResult(const QJsonObject& result);
    // "qx-archiveedisc://fileName=…&fileSize=…&fileUrl=…", each value escaped.
    static QString archivedFileLink(const QString& fileName, qint32 fileSize, const QString& fileUrl);
    // A number in the automatic base ("0x…" hexadecimal, a leading 0 octal, else decimal); 0
    // when it is none.
    static quint64 numberWithAutomaticBase(const QString& text);
    // The display name of a number: any one listed contact's show name, else the number.
    static QString interlocutorNameWithIdAndContext(qint64 number, QXContextMutable& context);

    void startExportToAOL();
    void exportToAOLWithTicket(const QByteArray& json, const QString& ticket);
    void finishExportToAOLWithTicket(const QString& ticket);

    // What an export answer says: the ticket of a begin, or success of data and finish; none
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
    void startRequest(Action action, net::HttpRequest request);
    void reportFailure(Action action);
    void tellFailure(qint32 action);
    Reader reader() const;
    void setIndicatorVisible(bool visible);

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXArchiveAPIDelegate> delegate_;
    QByteArray receivedData_;
    bool overflowed_ = false;
    std::shared_ptr<net::HttpConnection> urlConnection_;
    qint32 archiveAPIAction_ = -1;
};
