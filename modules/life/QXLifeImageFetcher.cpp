/*
 * Downloads pictures one after another and caches them by tag. A request that misses the cache
 * joins a queue whose first entry is the running download; data gathers in a buffer for its tag
 * until the connection finishes, fails or grows too big. Each of these ends in finishRunning,
 * which clears up and starts the next.
 */
#include "modules/life/QXLifeImageFetcher.h"

#include "modules/life/QXLifeURLConnection.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "platform/ui/Screen.h"

namespace {

// A picture bigger than this is no feed picture: the download stops and counts as failed.
constexpr qsizetype kMaxImageBytes = 4 << 20;

} // namespace

QXLifeImageFetcher::~QXLifeImageFetcher()
{
    cancelAllConnections();
}

ui::Image QXLifeImageFetcher::getImageForURLDelegateTag(const QUrl& url, std::weak_ptr<QXLifeImageFetcherDelegate> delegate,
                                                        const QString& tag)
{
    // The tag alone is the key: a known tag gives its stored picture even if the URL differs.
    if (const ui::Image cached = cachedImages_.value(tag))
        return cached;
    net::HttpRequest request = qxGetRequestWithURL(url);
    request.setTimeoutInterval(kTimeoutSeconds);
    // weak_from_this gives an empty pointer unless a shared_ptr owns the fetcher, so create it as
    // one.
    auto connection = std::make_shared<QXLifeURLConnection>(request, weak_from_this());
    connection->setTag(tag);
    connection->setDelegate(std::move(delegate));
    queuedRequests_.append(std::move(connection));
    startNext();
    return ui::Image();
}

void QXLifeImageFetcher::cancelAllConnections()
{
    for (const auto& connection : queuedRequests_)
        connection->cancel();
    queuedRequests_.clear();
}

void QXLifeImageFetcher::startNext()
{
    if (currentlyFetching_ || queuedRequests_.isEmpty())
        return;
    currentlyFetching_ = true;
    queuedRequests_.first()->start();
}

void QXLifeImageFetcher::connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk)
{
    const QString tag = static_cast<QXLifeURLConnection&>(connection).tag();
    QByteArray& buffer = connectionDataDictionary_[tag];
    // Checked before appending, so the buffer never exceeds 4 << 20 = 4194304 bytes; exactly that
    // many still pass.
    if (buffer.size() + chunk.size() > kMaxImageBytes) {
        connection.cancel();
        finishRunning(tag);
        return;
    }
    buffer.append(chunk);
}

void QXLifeImageFetcher::connectionDidFinishLoading(net::HttpConnection& connection)
{
    // The delegate may let go of the last reference to the fetcher; this one keeps it alive until
    // finishRunning is done.
    const auto self = shared_from_this();
    auto& lifeConnection = static_cast<QXLifeURLConnection&>(connection);
    const QString tag = lifeConnection.tag();
    const ui::Image image = ui::Image::imageWithDataScale(connectionDataDictionary_.value(tag), ui::Screen::mainScreen().scale());
    // Data that gives no picture is not cached, so a later request tries again, yet the delegate
    // is still called with the null image.
    if (image)
        cachedImages_.insert(tag, image);
    if (const auto delegate = lifeConnection.delegate())
        delegate->lifeImageFetcherDidFinishFetchingImageWithTag(*this, image, tag);
    finishRunning(tag);
}

void QXLifeImageFetcher::connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error&)
{
    const auto self = shared_from_this();
    finishRunning(static_cast<QXLifeURLConnection&>(connection).tag());
}

void QXLifeImageFetcher::finishRunning(const QString& tag)
{
    // The flag and the queue's head must both be cleared before startNext, which otherwise would
    // return at once or start the finished connection again.
    currentlyFetching_ = false;
    connectionDataDictionary_.remove(tag);
    if (!queuedRequests_.isEmpty())
        queuedRequests_.removeFirst();
    startNext();
}
