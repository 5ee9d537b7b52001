/*
 * Serves pictures from a memory cache and downloads missing ones in turn. A miss returns an empty
 * image and queues the URL; the caller learns of the picture from the notification and asks again.
 * The head of the queue is the active download and the rest wait without a load. When the head
 * ends, well or badly, connectionDidEnd moves on to the next, so a failure does not hold up the
 * queue.
 */
#include "modules/status/QXImageFetcher.h"

#include "modules/status/QXImageDownload.h"
#include "modules/status/QXImageFiles.h"
#include "platform/ui/Screen.h"

QXImageFetcher::QXImageFetcher()
{
    memoryWarning_ = qximages::observeMemoryWarning([this] { memoryWarningReceived(); });
}

QXImageFetcher::~QXImageFetcher()
{
    for (const auto& connection : std::as_const(fetchRequestsQueue_))
        if (connection->download)
            connection->download->cancel();
}

ui::Image QXImageFetcher::imageForURL(const QUrl& url)
{
    return imageForURLScale(url, ui::Screen::mainScreen().scale());
}

ui::Image QXImageFetcher::imageForURLScale(const QUrl& url, qreal scale)
{
    if (const ui::Image* cached = cache_.object(url)) {
        if (scale == 1.0)
            return *cached;
        return ui::Image::imageWithCGImageScaleOrientation(cached->qImage(), scale, ui::Image::Orientation::Up);
    }
    // A URL already active or waiting is not queued again, and asking again does not move it
    // forward.
    for (const auto& connection : std::as_const(fetchRequestsQueue_))
        if (connection->url() == url)
            return {};
    addURLToQueueWithScale(url, scale);
    return {};
}

QList<QUrl> QXImageFetcher::queuedURLs() const
{
    QList<QUrl> urls;
    for (const auto& connection : fetchRequestsQueue_)
        urls.append(connection->url());
    return urls;
}

void QXImageFetcher::addURLToQueueWithScale(const QUrl& url, qreal)
{
    // Addresses come from other users' data: only web addresses are fetched.
    if (!qximages::isFetchableURL(url))
        return;
    auto connection = std::make_shared<QXImageFetcherURLConnection>(url);
    if (fetchRequestsQueue_.isEmpty()) {
        fetchRequestsQueue_.append(connection);
        start(connection);
    } else {
        // Index 1 is just behind the active download: with A loading and B waiting, asking for C
        // gives A, C, B.
        fetchRequestsQueue_.insert(1, connection);
    }
}

void QXImageFetcher::start(const std::shared_ptr<QXImageFetcherURLConnection>& connection)
{
    net::HttpRequest request(connection->url(), kTimeout);
    std::weak_ptr<QXImageFetcher> weakSelf = weak_from_this();
    std::weak_ptr<QXImageFetcherURLConnection> weakConnection = connection;
    connection->download = QXImageDownload::start(
        request, [](int status) { return status == 200; },
        [weakSelf, weakConnection](const QXImageDownload::Outcome& outcome) {
            const auto self = weakSelf.lock();
            const auto connection = weakConnection.lock();
            if (self && connection)
                self->connectionDidEnd(connection, outcome.error ? nullptr : &outcome.body);
        },
        qximages::kMaxPictureBytes);
}

void QXImageFetcher::connectionDidEnd(const std::shared_ptr<QXImageFetcherURLConnection>& connection,
                                      const QByteArray* body)
{
    // An entry may already have been taken off by dequeueAndStartNextFetchRequest; going on would
    // then remove another one's place. value(0) is null for an empty queue.
    if (fetchRequestsQueue_.value(0) != connection)
        return;
    if (body) {
        const QImage bitmap = qximages::decodeImage(*body);
        if (!bitmap.isNull()) {
            // The cost is in KiB, matching kCacheKiB: 40000 bytes give 39 + 1 = 40, and the added
            // 1 keeps tiny pictures from costing nothing. The cache owns the image and may delete
            // it, so no pointer to it is kept.
            cache_.insert(connection->url(), new ui::Image(bitmap), int(bitmap.sizeInBytes() / 1024) + 1);
            // The ended connection is still at the head here, so a new URL asked for by an
            // observer is queued behind it and not started as a second download.
            notificationCenter_.post(kQXImageFetcherImageDownloadedNotification, this,
                                     {{kQXImageFetcherUserInfoURLKey, connection->url()}});
        }
    }
    dequeueAndStartNextFetchRequest();
}

void QXImageFetcher::dequeueAndStartNextFetchRequest()
{
    if (!fetchRequestsQueue_.isEmpty())
        fetchRequestsQueue_.removeFirst();
    if (!fetchRequestsQueue_.isEmpty())
        start(fetchRequestsQueue_.first());
}

void QXImageFetcher::flushCache()
{
    cache_.clear();
}
