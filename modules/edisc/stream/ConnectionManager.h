#pragma once

#include "platform/net/HttpConnectionDelegate.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

class QXConnectionManagerDelegate;
class QXStreamManager;
class QXURLConnectionWithTag;

// The one sender of the video-stream signalling requests. Each request is a POST on a tagged
// connection; its kind, told by its URL, chooses which operation of its delegate gets the
// answer. It holds each request's delegate until the request has finished or failed, which keeps
// a stream manager alive through its exchange; a failure tells nobody. One receive buffer: one
// request at a time. Main thread only.
class ConnectionManager : public net::HttpConnectionDelegate, public std::enable_shared_from_this<ConnectionManager> {
public:
    enum RequestKind : int { Unknown = -1, Invite = 0, Upload = 1, Bye = 2 };

    // The one instance, made on first use and never released.
    static std::shared_ptr<ConnectionManager> sharedManager();
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // Whose stream description gives the upload's token and chunk number.
    std::shared_ptr<QXStreamManager> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXStreamManager> delegate) { delegate_ = std::move(delegate); }

    // POSTs `body` to `url` with "Content-Type" `contentType` and its "Content-Length"; a
    // "video/raw" body also carries "X-Stream-Token" and "X-Chunk-number" of the delegate's
    // stream description. An address that is not an http or https URL sends nothing.
    void sendToURLDataViaPostWithContentTypeDelegate(const QString& url, const QByteArray& body,
                                                     const QString& contentType,
                                                     const std::shared_ptr<QXConnectionManagerDelegate>& delegate);

    // The kind of a request by its URL: "invite", then "/stream/", then "/bye", a later match
    // replacing an earlier one.
    static RequestKind requestKindForURL(const QString& url);
    // A new request tag: 10 letters or digits picked at random.
    static QString newTag();

    // Requests sent and not yet finished or failed.
    qsizetype pendingRequests() const { return kinds_.size(); }

    // An answer longer than this is not read: the request is dropped.
    static constexpr qsizetype kMaximumAnswerBytes = 1024 * 1024;

    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse&) override;
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection&) override;
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error&) override;

private:
    ConnectionManager() = default;
    // Forgets everything of the request `tag`.
    void forget(const QString& tag);

    std::weak_ptr<QXStreamManager> delegate_;
    QHash<QString, RequestKind> kinds_;
    QHash<QString, std::shared_ptr<QXConnectionManagerDelegate>> delegates_;
    QHash<QString, std::shared_ptr<QXURLConnectionWithTag>> connections_;
    QByteArray receivedData_;
};
