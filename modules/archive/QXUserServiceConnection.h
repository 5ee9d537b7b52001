#pragma once

#include "accounts/QXSessionRequests.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpRequest.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QXContextMutable;

namespace net {
class HttpConnectionDelegate;
class HttpResponse;
}

// The one running request of a client of the web services that keep the user's history (the
// online archive, the last conversations): the user's path under the service's base, the
// access token, the answer collected up to a cap, and the application's network indicator held
// exactly while the request runs. Its owner is the connection's delegate and hands the
// connection's events on here.
class QXUserServiceConnection {
public:
    explicit QXUserServiceConnection(qsizetype maxAnswerBytes) : maxAnswerBytes_(maxAnswerBytes) {}
    ~QXUserServiceConnection() { cancel(); }
    QXUserServiceConnection(const QXUserServiceConnection&) = delete;
    QXUserServiceConnection& operator=(const QXUserServiceConnection&) = delete;

    // "<base>/<path>/user,<own number>", or none without a base or a profile.
    static std::optional<QUrl> urlForPath(const std::shared_ptr<QXContextMutable>& context, const QString& base,
                                          const QString& path);

    // Stops the running request, then starts this one with the profile's token. The request
    // belongs to the session: when the session ends first it is cancelled, and then
    // `sessionEnded` (if any) lets the owner drop what it waited for.
    void start(net::HttpRequest request, const std::shared_ptr<QXContextMutable>& context,
               std::weak_ptr<net::HttpConnectionDelegate> delegate, std::function<void()> sessionEnded = {});
    // Stops the running request; nothing more is heard of it.
    void cancel();

    void didReceiveResponse(const net::HttpResponse& response);
    void didReceiveData(const QByteArray& chunk);
    void didFinish();
    void didFail();

    const QByteArray& data() const { return receivedData_; }
    // More than the cap arrived: the answer is not to be read.
    bool overflowed() const { return overflowed_; }
    // The HTTP status of the current answer; 0 before it begins.
    int statusCode() const { return statusCode_; }

private:
    void setIndicatorVisible(bool visible);
    void leaveSession();

    qsizetype maxAnswerBytes_;
    std::shared_ptr<net::HttpConnection> urlConnection_;
    QByteArray receivedData_;
    bool overflowed_ = false;
    int statusCode_ = 0;
    bool indicatorShown_ = false;
    std::weak_ptr<QXContextMutable> context_;
    QXSessionRequests::Key sessionKey_ = 0;
};
