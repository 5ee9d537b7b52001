/*
 * Answers picture requests from the memory cache, then from a file, and otherwise through a
 * download shared by all requests with the same key. The asynchronous calls return a null image
 * while a fetcher works; fetchers_ holds that fetcher until it finishes or its last request is
 * withdrawn. The memory cache is used under cacheLock, because the synchronous call may run on
 * another thread. Converted images have a second cache, keyed by source and parameters.
 */
#include "modules/status/QXImageController.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "Framework/QXFramework/QXCategories/UIImage+Extras.h"
#include "modules/status/QXImageControllerFetcher.h"
#include "modules/status/QXImageDownload.h"
#include "modules/status/QXImageFiles.h"
#include "platform/net/HttpConnection.h"
#include "platform/ui/Screen.h"

#include <QFileInfo>

namespace {

// The added 1 keeps small pictures from costing nothing: 500 bytes cost 1, and 40,000 bytes cost
// 39 + 1 = 40.
int costInKiB(const ui::Image& image)
{
    return int(image.qImage().sizeInBytes() / 1024) + 1;
}

} // namespace

std::shared_ptr<QXImageController> QXImageController::sharedImageController()
{
    static std::shared_ptr<QXImageController> shared = [] {
        auto controller = std::make_shared<QXImageController>();
        QXImageControllerInterface::setSharedImageController(controller);
        return controller;
    }();
    return shared;
}

QXImageController::QXImageController()
{
    // The callback captures this, so the registration is a member; declared last, it is destroyed
    // before the caches that the callback clears.
    memoryWarning_ = qximages::observeMemoryWarning([this] { didReceiveMemoryWarning(); });
}

QXImageController::~QXImageController()
{
    for (const auto& fetcher : std::as_const(fetchers_))
        fetcher->cancel();
}

// ---- Ordinary pictures ----

ui::Image QXImageController::imageForURL(const QUrl& url, QXImageControllerListener* listener)
{
    return imageForURLHiResURLListenerTagUserInfo(url, QUrl(), listener, QString(), {});
}

ui::Image QXImageController::imageForURLHiResURL(const QUrl& url, const QUrl& hiResURL,
                                                 QXImageControllerListener* listener)
{
    return imageForURLHiResURLListenerTagUserInfo(url, hiResURL, listener, QString(), {});
}

ui::Image QXImageController::imageForURLHiResURLListenerTagUserInfo(const QUrl& url, const QUrl& hiResURL,
                                                                    QXImageControllerListener* listener,
                                                                    const QString& tag, const QVariantMap& userInfo)
{
    if (!QXImageControllerRequestDesc::isUsableURL(url))
        return {};
    auto request = std::make_shared<QXImageRequest>(url, hiResURL);
    request->setListener(listener);
    request->setTag(tag);
    request->setUserInfo(userInfo);
    return imageForRequest(request);
}

ui::Image QXImageController::cachedImage(const QString& key) const
{
    std::lock_guard guard(QXImageControllerRequestDesc::cacheLock());
    const ui::Image* image = cache_.object(key);
    // Copied while the lock is held, since the cache may delete its own object at the next insert
    // or clear.
    return image ? *image : ui::Image();
}

void QXImageController::keepInMemory(const QString& key, const ui::Image& image)
{
    std::lock_guard guard(QXImageControllerRequestDesc::cacheLock());
    // The cache owns the new object. One that costs more than the whole limit of 49152 is deleted
    // at once, so a lookup after this call can still find nothing.
    cache_.insert(key, new ui::Image(image), costInKiB(image));
}

bool QXImageController::isKeyInMemoryCache(const QString& key) const
{
    std::lock_guard guard(QXImageControllerRequestDesc::cacheLock());
    return cache_.contains(key);
}

ui::Image QXImageController::cachedFileImage(const QXImageControllerRequestDesc& request) const
{
    // The file of the request's modifier: on a double-resolution screen with a hi-res URL the
    // "@2x" picture, read at scale 2. Opened without following links, in one step.
    const QString modifier = request.modifier();
    // The modifier is read once, so the path and the scale below belong to the same file.
    const auto bytes = qximages::readPlainFile(request.cachesPathWithModifier(modifier));
    if (!bytes)
        return {};
    const QImage bitmap = qximages::decodeImage(*bytes);
    const ui::Image image = bitmap.isNull() ? ui::Image() : ui::Image(bitmap, modifier.isEmpty() ? 1.0 : 2.0);
    if (!image)
        qximages::removeItem(request.cachesPathWithModifier(modifier));
    return image;
}

ui::Image QXImageController::cachedImageForRequest(const QXImageRequest& request)
{
    const QString key = request.key();
    if (request.memCached())
        if (ui::Image image = cachedImage(key))
            return image;
    // A file that no longer decodes is dropped by cachedFileImage: the picture is fetched again.
    const ui::Image image = cachedFileImage(request);
    if (image && request.memCached())
        keepInMemory(key, image);
    return image;
}

// Keeps one fetcher per key, so that callers asking for the same picture share a download. An
// address that cannot be fetched is dropped here: no fetcher is made and the listener hears
// nothing.
void QXImageController::joinOrStartFetcher(const std::shared_ptr<QXImageRequest>& request, bool forAvatar)
{
    if (!qximages::isFetchableURL(request->URL()))
        return;
    const QString key = request->key();
    if (const auto fetcher = fetchers_.value(key)) {
        fetcher->addRequest(request);
        return;
    }
    // The fetcher gets only a weak pointer to the controller, as a shared one would make the two
    // own each other. It is usable only when a shared_ptr owns the controller.
    auto fetcher = std::make_shared<QXImageControllerFetcher>(*request, weak_from_this(), forAvatar);
    fetcher->addRequest(request);
    fetchers_.insert(key, fetcher);
    // Scheduled last, when the request is attached and the fetcher is registered for others to
    // join or cancel.
    fetcher->scheduleStart(forAvatar ? kAvatarStartDelay : kPictureStartDelay);
}

ui::Image QXImageController::imageForRequest(const std::shared_ptr<QXImageRequest>& request)
{
    if (!request)
        return {};
    if (const ui::Image image = cachedImageForRequest(*request))
        return image;
    joinOrStartFetcher(request, false);
    return {};
}

ui::Image QXImageController::synchedImageForURLHiResURL(const QUrl& url, const QUrl& hiResURL)
{
    if (!QXImageControllerRequestDesc::isUsableURL(url))
        return {};
    return synchImageForRequest(std::make_shared<QXImageRequest>(url, hiResURL));
}

// Blocks the calling thread during the download. It stays away from fetchers_, which has no lock,
// and must go on doing so to be callable off the main thread; a fetcher running for the same key
// is therefore not joined.
ui::Image QXImageController::synchImageForRequest(const std::shared_ptr<QXImageRequest>& request)
{
    if (!request)
        return {};
    if (const ui::Image image = cachedImageForRequest(*request))
        return image;
    const QString path = request->cachesPathWithModifier();
    if (!qximages::isFetchableURL(request->URL()))
        return {};
    net::HttpRequest httpRequest(request->URL());
    if (request->hasHTTPFields())
        for (auto it = request->HTTPFields().cbegin(); it != request->HTTPFields().cend(); ++it)
            httpRequest.setValueForHTTPHeaderField(it.value(), it.key());
    const net::HttpLoadResult result = net::HttpConnection::sendSynchronousRequest(httpRequest);
    if (result.error || result.statusCode() != 200 || result.data.size() > qximages::kMaxPictureBytes)
        return {};
    const QImage bitmap = qximages::decodeImage(result.data);
    if (bitmap.isNull())
        return {};
    // Reached only after the bytes have decoded, so a broken answer is not stored; they are
    // written as received, without encoding them again.
    qximages::ensurePlainFolder(QXImageControllerRequestDesc::cachesDirectoryPath());
    qximages::writeFileAtomically(path, result.data);
    return ui::Image(bitmap, ui::Screen::mainScreen().scale());
}

// ---- Listeners and cancelling ----

void QXImageController::dropFetcher(const QString& key)
{
    // Taken out of the table before cancelling, so the key is already free; the local pointer
    // keeps the fetcher alive during cancel().
    if (const auto fetcher = fetchers_.take(key))
        fetcher->cancel();
}

void QXImageController::cancelRequest(const std::shared_ptr<QXImageRequest>& request)
{
    if (!request)
        return;
    const QString key = request->key();
    const auto fetcher = fetchers_.value(key);
    if (!fetcher)
        return;
    fetcher->removeRequest(request);
    // Other requests may still wait for the same picture; only the last one to leave stops the
    // download.
    if (fetcher->requests().isEmpty())
        dropFetcher(key);
}

void QXImageController::unregisterListenerFromFetcher(QXImageControllerListener* listener,
                                                      const std::shared_ptr<QXImageControllerFetcher>& fetcher)
{
    if (!listener || !fetcher)
        return;
    // A copy, because removeRequest changes the fetcher's own list during the loop.
    const auto requests = fetcher->requests();
    for (const auto& request : requests) {
        if (request->listener() == listener) {
            // The caller may hold the request too, so its listener is cleared as well as the
            // request removed.
            request->setListener(nullptr);
            fetcher->removeRequest(request);
        }
    }
    if (fetcher->requests().isEmpty()) {
        const QString key = fetchers_.key(fetcher);
        // A null key means the fetcher is not in the table, and there is nothing to drop.
        if (!key.isNull())
            dropFetcher(key);
    }
}

void QXImageController::unregisterListener(QXImageControllerListener* listener)
{
    // A list of its own, as unregistering can remove entries from fetchers_.
    const auto fetchers = fetchers_.values();
    for (const auto& fetcher : fetchers)
        unregisterListenerFromFetcher(listener, fetcher);
}

void QXImageController::unregisterListenerForImageURL(QXImageControllerListener* listener, const QUrl& url,
                                                      const QUrl& hiResURL)
{
    // An unknown key gives a null fetcher, which the called method ignores.
    unregisterListenerFromFetcher(listener, fetchers_.value(QXImageControllerRequestDesc(url, hiResURL).key()));
}

void QXImageController::fetcherDidFinish(const QXImageControllerFetcher& fetcher)
{
    // Avatars are registered under their download URL, which is their description's key.
    const QString key = fetcher.key();
    // Compared by address: if this fetcher was dropped and another now stands under the key, a
    // late finish must not remove the newer one. The removal may destroy the fetcher, so it is not
    // used afterwards.
    if (fetchers_.value(key).get() == &fetcher)
        fetchers_.remove(key);
}

// ---- Conversions ----

ui::Image QXImageController::convertedImage(const QString& type, const QString& parameters, const ui::Image& image,
                                            const std::function<ui::Image()>& convert)
{
    if (!image)
        return {};
    // The source is part of the key by identity; the entry keeps it alive, so its address is
    // not reused by another image while the entry stands.
    const QString key = type + QLatin1Char('|') + parameters + QLatin1Char('|')
        + QString::number(reinterpret_cast<quintptr>(&image.qImage()), 16);
    // The stored source is compared as well, so a matching key alone does not yield another
    // image's result.
    if (const Conversion* found = conversionCache_.object(key); found && found->source == image)
        return found->result;
    const ui::Image result = convert();
    // A null result is not remembered, so the next call tries the conversion again.
    if (result)
        conversionCache_.insert(key, new Conversion{image, result}, costInKiB(result));
    return result;
}

ui::Image QXImageController::imageByScalingProportionallyToSize(const ui::Image& image, const QSizeF& targetSize)
{
    // A target of 100 by 50 gives the parameters "100x50", so each size has its own entry. The
    // leading :: picks the free function; without it the method would call itself.
    return convertedImage(QStringLiteral("kQXImageCongScalingProportionallyToSize"),
                          QStringLiteral("%1x%2").arg(targetSize.width()).arg(targetSize.height()), image,
                          [&] { return ::imageByScalingProportionallyToSize(image, targetSize); });
}

ui::Image QXImageController::imageInGrayscale(const ui::Image& image)
{
    return convertedImage(QStringLiteral("kQXImageConvGrayscale"), QString(), image,
                          [&] { return ::imageInGrayscale(image); });
}

ui::Image QXImageController::imageByMultiblyingWithRGB(const ui::Image& image, float factor)
{
    // A factor of 0.5 becomes "0.5,0.5,0.5" and shares its entry with the call that names three
    // equal factors.
    return imageByMultiplyingWithRedGreenBlue(image, factor, factor, factor);
}

ui::Image QXImageController::imageByMultiplyingWithRedGreenBlue(const ui::Image& image, float red, float green,
                                                                 float blue)
{
    return convertedImage(QStringLiteral("kQXImageConvMultiblyingWithRGB"),
                          QStringLiteral("%1,%2,%3").arg(red).arg(green).arg(blue), image,
                          [&] { return ::imageByMultiplyingWithRedGreenBlue(image, red, green, blue); });
}

void QXImageController::didReceiveMemoryWarning()
{
    // Pictures already handed out are copies, so clearing deletes only the caches' own objects.
    // Running fetchers go on.
    std::lock_guard guard(QXImageControllerRequestDesc::cacheLock());
    cache_.clear();
    conversionCache_.clear();
}
