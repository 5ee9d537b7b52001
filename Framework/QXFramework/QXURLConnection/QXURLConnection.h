#pragma once

#include "Framework/QXFramework/QXURLConnection/QXURLConnectionDelegate.h"
#include "platform/net/HttpConnection.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// A small HTTP client with an integer tag, for the web requests outside the REST engine (the
// IM load balancer among them). One asynchronous load at a time: cancel a running load before
// starting another. Asynchronous loads answer on the main thread; the synchronous forms block
// the calling thread for the whole load. Hold it in a std::shared_ptr: the running load
// reports to it through a weak reference.
class QXURLConnection : public net::HttpConnectionDelegate,
                        public std::enable_shared_from_this<QXURLConnection> {
public:
    static constexpr double kDefaultTimeoutInSeconds = 8.0;

    // initWithDelegate:andUserAgent:
    QXURLConnection(std::weak_ptr<QXURLConnectionDelegate> delegate, QString userAgent);
    // initWithDelegate: the system's user agent (qxUserAgent).
    explicit QXURLConnection(std::weak_ptr<QXURLConnectionDelegate> delegate);
    ~QXURLConnection() override;
    QXURLConnection(const QXURLConnection&) = delete;
    QXURLConnection& operator=(const QXURLConnection&) = delete;

    // Requests built from a URL: the time-out is timeoutInSeconds, and they carry "Host",
    // "Accept: */*", "User-Agent" and "Pragma: no-cache"; a POST carries the form content type
    // and "Content-Length" (of the body's bytes, "0" without a body).
    void sendAsyncRequestByGETWithURLAndTag(const QUrl& url, qint32 tag);
    void sendAsyncRequestByPOSTWithURLAndTagAndData(const QUrl& url, qint32 tag,
                                                    const std::optional<QString>& data);
    bool sendSyncRequestByGETWithURLAndTag(const QUrl& url, qint32 tag);
    bool sendSyncRequestByPOSTWithURLAndTagAndData(const QUrl& url, qint32 tag,
                                                   const std::optional<QString>& data);

    // A prepared request, sent unchanged.
    void sendAsyncRequestAndTag(const net::HttpRequest& request, qint32 tag);
    // True for a 2xx answer.
    bool sendSyncRequest(const net::HttpRequest& request);

    // Stops the running asynchronous load; the delegate is not told.
    void cancel();

    std::weak_ptr<QXURLConnectionDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QXURLConnectionDelegate> delegate) { delegate_ = std::move(delegate); }
    qint32 tag() const { return tag_; }
    double timeoutInSeconds() const { return timeoutInSeconds_; }
    void setTimeoutInSeconds(double seconds) { timeoutInSeconds_ = seconds; }
    // The answer being reported (asynchronous: the last one, until the next begins).
    const std::optional<net::HttpResponse>& httpResponse() const { return httpResponse_; }
    qint32 responseCode() const { return responseCode_; }
    const QString& userAgent() const { return userAgent_; }

    // Events of the running load.
    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse&) override;
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection&) override;
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error& error) override;

private:
    net::HttpRequest requestWithURL(const QUrl& url, qint32 tag, bool post,
                                    const std::optional<QString>& data);

    std::weak_ptr<QXURLConnectionDelegate> delegate_;
    QString userAgent_;
    QByteArray receivedData_;
    qint32 responseCode_ = 0;
    qint32 tag_ = 0;
    std::shared_ptr<net::HttpConnection> asyncConnection_;
    std::optional<net::HttpResponse> httpResponse_;
    double timeoutInSeconds_ = kDefaultTimeoutInSeconds;
};
