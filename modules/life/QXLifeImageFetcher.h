#pragma once

#include "modules/life/QXLifeImageFetcherDelegate.h"

#include "platform/net/HttpConnectionDelegate.h"
#include "platform/ui/Image.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class QXLifeURLConnection;

// A small serial picture downloader: one download at a time, in the order asked, each with a
// 15-second time-out; pictures are kept by tag for the fetcher's life. Main thread only.
class QXLifeImageFetcher : public net::HttpConnectionDelegate, public std::enable_shared_from_this<QXLifeImageFetcher> {
public:
    static constexpr double kTimeoutSeconds = 15.0;

    ~QXLifeImageFetcher() override;

    // The cached picture of the tag at once (nothing is started), else a null image and the
    // download queued.
    ui::Image getImageForURLDelegateTag(const QUrl& url, std::weak_ptr<QXLifeImageFetcherDelegate> delegate, const QString& tag);
    ui::Image cachedImageForKey(const QString& tag) const { return cachedImages_.value(tag); }
    void cacheImageForKey(const ui::Image& image, const QString& tag) { cachedImages_.insert(tag, image); }
    void cancelAllConnections();

    bool isCurrentlyFetching() const { return currentlyFetching_; }
    qsizetype queuedRequests() const { return queuedRequests_.size(); }

    void connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection& connection) override;
    void connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error& error) override;

private:
    void startNext();
    // The running download leaves the queue and the next one starts.
    void finishRunning(const QString& tag);

    QList<std::shared_ptr<QXLifeURLConnection>> queuedRequests_;
    QHash<QString, QByteArray> connectionDataDictionary_;
    QHash<QString, ui::Image> cachedImages_;
    bool currentlyFetching_ = false;
};
