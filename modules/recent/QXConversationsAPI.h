#pragma once

#include "modules/recent/QXConversationsAPIDelegate.h"

#include "modules/archive/QXUserServiceConnection.h"
#include "platform/net/HttpConnectionDelegate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariantList>

#include <deque>
#include <memory>
#include <optional>

class QXContextMutable;
class QUrl;
namespace net {
class HttpConnection;
}

// The client of the server's list of last conversations: the list, and the removal of one
// conversation from it. One request at a time on its own HTTP connection; a request asked for
// while another runs waits for it, so neither a removal nor a fetch is ever dropped. Removals
// go first: one asked for during a fetch stops the fetch, runs, and the fetch runs again after
// it. Every request ends with exactly one callback (when the delegate has it), removals in the
// order asked, fetches in the order asked, and turns the activity indicator off as often as it
// turned it on. Hold it in a std::shared_ptr (initWithContextAndDelegate).
class QXConversationsAPI : public net::HttpConnectionDelegate,
                           public std::enable_shared_from_this<QXConversationsAPI> {
public:
    enum Action : qint32 {
        kList = 0,
        kDelete = 1,
    };
    // Answers are read up to this size; a longer one counts as a failure.
    static constexpr qsizetype kMaxAnswerBytes = 1 << 20;

    static std::shared_ptr<QXConversationsAPI> initWithContextAndDelegate(const std::shared_ptr<QXContextMutable>& context,
                                                                          std::weak_ptr<QXConversationsAPIDelegate> delegate);
    ~QXConversationsAPI() override;
    QXConversationsAPI(const QXConversationsAPI&) = delete;
    QXConversationsAPI& operator=(const QXConversationsAPI&) = delete;

    std::shared_ptr<QXConversationsAPIDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXConversationsAPIDelegate> delegate) { delegate_ = std::move(delegate); }

    // Answered by conversationsDataReceived with a non-empty list, else
    // conversationsDataNotReceived.
    void lastConversationsRequest();
    // Type 1 a person (its number in decimal), 2 a conference (its id in hexadecimal); answered
    // by conversationsDataDeleted or conversationsDataNotDeleted.
    void deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(const QString& interlocutorId,
                                                                         int interlocutorType);
    // Stops the running request and drops the waiting ones; nothing is reported for them (for
    // an owner that goes away).
    void cancelConnection();
    // Requests asked for and not yet answered, the running one included.
    qsizetype pendingRequests() const { return qsizetype(waiting_.size()) + (running_ ? 1 : 0); }

    // What an answer of status `statusCode` says: the list (none unless it is exactly 200 with
    // a non-empty "conversations" under "result") and whether a removal was done (exactly 200
    // with "status" 0 under "result").
    static std::optional<QVariantList> conversationsFromAnswer(int statusCode, QByteArrayView body);
    static bool deletionSucceededInAnswer(int statusCode, QByteArrayView body);

    qint32 conversationsAPIAction() const { return current_ ? qint32(current_->action) : -1; }
    int httpResponseStatusCode() const { return connection_.statusCode(); }

    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse& response) override;
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection&) override;
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error&) override;

private:
    QXConversationsAPI(const std::shared_ptr<QXContextMutable>& context, std::weak_ptr<QXConversationsAPIDelegate> delegate);
    // "<base>/<path>/user,<number>", or none without a configured service.
    std::optional<QUrl> urlForPath(const QString& path) const;
    struct Request {
        Action action;
        std::optional<QUrl> url;
        QString method;
    };
    // Runs the request now when the client is idle, else after those asked for before it; a
    // removal goes ahead of the fetches, stopping a running one.
    void start(Action action, const std::optional<QUrl>& url, const QString& method);
    void run(const Request& request);
    // The request of `generation` has been told to the delegate (or to nobody): the next one
    // starts.
    void finishedRequest(quint64 generation);
    void reportFailure(Action action);
    void tellFailure(qint32 action);

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXConversationsAPIDelegate> delegate_;
    QXUserServiceConnection connection_{kMaxAnswerBytes};
    bool running_ = false;
    quint64 generation_ = 0; // counts the requests run and the cancellations
    std::optional<Request> current_; // the last request run: the running one while running_
    std::deque<Request> waiting_;
};
