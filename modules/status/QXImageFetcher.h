#pragma once

#include "Framework/QXFramework/QXAvatarView/QXImageFetcherInterface.h"
#include "platform/foundation/NotificationCenter.h"

#include <QCache>
#include <QList>
#include <QUrl>

#include <memory>

class QXImageDownload;

// One queued download of the image fetcher: its URL and, once it is the active one, the load.
class QXImageFetcherURLConnection {
public:
    explicit QXImageFetcherURLConnection(QUrl url) : url_(std::move(url)) {}
    const QUrl& url() const { return url_; }
    std::shared_ptr<QXImageDownload> download;

private:
    QUrl url_;
};

// A small fetcher of pictures by URL with a memory cache only: one download at a time, the
// most recently asked URL next after the active one. Pictures are kept at scale 1 and handed
// out at the scale asked. Main thread only.
class QXImageFetcher : public QXImageFetcherInterface, public std::enable_shared_from_this<QXImageFetcher> {
public:
    static constexpr double kTimeout = 15.0;
    static constexpr int kCacheKiB = 16 * 1024;

    QXImageFetcher();
    ~QXImageFetcher() override;

    ui::Image imageForURL(const QUrl& url) override;
    ui::Image imageForURLScale(const QUrl& url, qreal scale) override;
    fnd::NotificationCenter& notificationCenter() override { return notificationCenter_; }
    void flushCache() override;

    // The URLs of the queue, the active one first.
    QList<QUrl> queuedURLs() const;
    void addURLToQueueWithScale(const QUrl& url, qreal scale);
    void dequeueAndStartNextFetchRequest();
    void memoryWarningReceived() { flushCache(); }

private:
    void start(const std::shared_ptr<QXImageFetcherURLConnection>& connection);
    void connectionDidEnd(const std::shared_ptr<QXImageFetcherURLConnection>& connection, const QByteArray* body);

    QCache<QUrl, ui::Image> cache_{kCacheKiB};
    QList<std::shared_ptr<QXImageFetcherURLConnection>> fetchRequestsQueue_;
    fnd::NotificationCenter notificationCenter_;
    fnd::ObserverRegistration memoryWarning_;
};
