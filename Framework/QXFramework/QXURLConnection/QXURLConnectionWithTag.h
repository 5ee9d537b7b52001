#pragma once

#include "platform/net/HttpConnection.h"

#include <QString>

#include <memory>

// A platform HTTP connection with a text tag, so that one delegate can tell apart the
// connections it serves (the delegate gets the connection and asks for its tag).
class QXURLConnectionWithTag : public net::HttpConnection {
public:
    // Makes a connection with the tag and starts it at once.
    static std::shared_ptr<QXURLConnectionWithTag> connectionWithRequestDelegateTag(
        const net::HttpRequest& request, std::weak_ptr<net::HttpConnectionDelegate> delegate, const QString& tag);

    QXURLConnectionWithTag(net::HttpRequest request, std::weak_ptr<net::HttpConnectionDelegate> delegate,
                           QString tag = QString())
        : net::HttpConnection(std::move(request), std::move(delegate)), tag_(std::move(tag))
    {
    }

    const QString& tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // The tag of a connection that is a QXURLConnectionWithTag; null for any other.
    static QString tagOf(const net::HttpConnection& connection);

private:
    QString tag_;
};
