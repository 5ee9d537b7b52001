#pragma once

#include "modules/life/QXLifeImageFetcherDelegate.h"

#include "platform/net/HttpConnection.h"

#include <QString>

#include <memory>

// One queued download of the life image fetcher: made without starting, with the tag its
// picture is cached under and the delegate to tell.
class QXLifeURLConnection : public net::HttpConnection {
public:
    using net::HttpConnection::HttpConnection;

    std::shared_ptr<QXLifeImageFetcherDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXLifeImageFetcherDelegate> delegate) { delegate_ = std::move(delegate); }
    const QString& tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

private:
    std::weak_ptr<QXLifeImageFetcherDelegate> delegate_;
    QString tag_;
};
