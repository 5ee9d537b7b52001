/*
 * Fetches a description and a thumbnail for web addresses from a preview service and remembers
 * both. A lookup that finds no picture can queue the address; one address at a time then goes
 * through startNextFetch, answerDidArrive and, if the answer names a thumbnail,
 * thumbnailDidArrive. Descriptions are kept in a property list, thumbnails in memory and as JPEG
 * files. Observers hear once when the description is stored and again when a thumbnail download
 * ends. Callbacks use weak_from_this, so the manager must be owned by a shared pointer.
 */
#include "modules/chats/cells/QXPreviewManager.h"

#include "modules/status/QXImageDownload.h"
#include "modules/status/QXImageFiles.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Screen.h"
#include "shell/QXAppDelegate.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace {

const QString kJSON = QStringLiteral("JSON");
const QString kRequestedLink = QStringLiteral("requestedLink");
// Thumbnails larger than this many pixels a side are not decoded.
constexpr int kMaxThumbnailPixels = 2048;

// Without a context the result is empty, and startNextFetch treats the empty token as a reason not
// to send a request.
QXPreviewManager::Service currentProfileService()
{
    QXPreviewManager::Service service;
    const auto delegate = QXAppDelegate::sharedAppDelegate();
    const auto& context = delegate ? delegate->currentContext() : nullptr;
    if (!context)
        return service;
    if (const auto configurator = context->configurator())
        service.base = configurator->peeksServer();
    if (const auto& profile = context->profile())
        service.accessToken = profile->accessToken();
    return service;
}

QXPreviewManager::ServiceSource& serviceSource()
{
    static QXPreviewManager::ServiceSource source = currentProfileService;
    return source;
}

QString infoPath()
{
    return QXPreviewManager::cacheFolder() + QStringLiteral("/infoDictionariesCache.plist");
}

} // namespace

std::shared_ptr<QXPreviewManager> QXPreviewManager::sharedPreviewManager()
{
    // Guards the creation of the shared instance; the manager's queue and caches are not covered
    // by it.
    static std::mutex lock;
    static std::shared_ptr<QXPreviewManager> shared;
    std::lock_guard guard(lock);
    if (!shared)
        shared = std::make_shared<QXPreviewManager>();
    return shared;
}

// An empty source restores the current profile. The source is called anew for each fetch, so a
// changed token applies from the next address on.
void QXPreviewManager::setServiceSource(ServiceSource source)
{
    serviceSource() = source ? std::move(source) : ServiceSource(currentProfileService);
}

QXPreviewManager::QXPreviewManager()
{
    memoryWarning_ = qximages::observeMemoryWarning([this] { clearMemoryCache(); });
}

QXPreviewManager::~QXPreviewManager()
{
    if (download_)
        download_->cancel();
}

QString QXPreviewManager::cacheFolder()
{
    return fnd::paths::library() + QStringLiteral("/previewsCache");
}

// Hashing gives a file name of fixed length with no slashes from the link. Reading and writing
// must both pass url.toString(), or the stored file is not found.
QString QXPreviewManager::thumbnailPath(const QString& link)
{
    return cacheFolder() + QLatin1Char('/') + md5(link) + QStringLiteral(".jpeg");
}

void QXPreviewManager::loadInfoDictionaries()
{
    if (infoDictionariesCache_)
        return;
    // Set before the file is read, so a missing or unreadable file counts as loaded and is not
    // tried again on later calls.
    infoDictionariesCache_.emplace();
    const QVariantMap stored = qximages::propertyListValue(infoPath()).toMap();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        infoDictionariesCache_->insert(it.key(), it.value().toMap());
}

// Needs loadInfoDictionaries to have run, since it dereferences the cache. It rewrites the whole
// file each time.
void QXPreviewManager::saveInfoDictionaries()
{
    QVariantMap all;
    for (auto it = infoDictionariesCache_->cbegin(); it != infoDictionariesCache_->cend(); ++it)
        all.insert(it.key(), it.value());
    qximages::writeFileInFolder(cacheFolder(), infoPath(), qximages::propertyListData(all));
}

// No value means the address has no stored answer; an empty map means it was asked and gave
// nothing usable.
std::optional<QVariantMap> QXPreviewManager::infoDictionaryForURL(const QUrl& url)
{
    loadInfoDictionaries();
    const auto found = infoDictionariesCache_->constFind(url.toString());
    if (found == infoDictionariesCache_->cend())
        return std::nullopt;
    return *found;
}

// Looks in order of cost: addresses known to have no picture, then memory, then disk, and last the
// network. A fetch yields an empty image now and a notification later. A disk file that cannot be
// decoded falls through to a new fetch.
ui::Image QXPreviewManager::previewImageForURLAllowFetch(const QUrl& url, bool allowFetch)
{
    if (notSupportedLinks_.contains(url))
        return {};
    if (const ui::Image* cached = cachedPreviews_.object(url))
        return *cached;
    if (const auto bytes = qximages::readPlainFile(thumbnailPath(url.toString()), kMaxThumbnailBytes)) {
        const QImage bitmap = qximages::decodeImage(*bytes, {kMaxThumbnailPixels, kMaxThumbnailPixels});
        if (!bitmap.isNull()) {
            const ui::Image image(bitmap);
            // The cost is in kilobytes, plus one so that a tiny picture still counts: 40000 bytes
            // give 39 + 1 = 40. The local copy is returned because the cache may drop an entry at
            // once if it exceeds the limit.
            cachedPreviews_.insert(url, new ui::Image(image), int(bitmap.sizeInBytes() / 1024) + 1);
            return image;
        }
    }
    if (allowFetch)
        queueURL(url);
    return {};
}

void QXPreviewManager::clearMemoryCache()
{
    cachedPreviews_.clear();
}

QString QXPreviewManager::peeksURLWithUin(const QString& link) const
{
    return QStringLiteral("%1/peeks?url=%2").arg(serviceSource()().base, qxStringByAddingPercentEscapes(link));
}

void QXPreviewManager::queueURL(const QUrl& url)
{
    // An address stays queued until its work is finished, so a queue that is not empty means a
    // fetch is under way and will go on to this address by itself.
    const bool wasEmpty = fetchQueueArray_.isEmpty();
    fetchQueueArray_.append(url);
    if (wasEmpty)
        startNextFetch();
}

void QXPreviewManager::startNextFetch()
{
    // The running check matters after thumbnailDidArrive posts: an observer may have queued an
    // address and started its download already.
    if (fetchQueueArray_.isEmpty() || (download_ && download_->isRunning()))
        return;
    // The newest address goes first.
    const QUrl url = fetchQueueArray_.last();
    const Service service = serviceSource()();
    std::weak_ptr<QXPreviewManager> weakSelf = weak_from_this();
    if (service.accessToken.isEmpty()) {
        // Nothing is sent without a token; the address counts as answered empty.
        fnd::dispatchMain([weakSelf, url] {
            if (const auto self = weakSelf.lock())
                self->answerDidArrive(url, nullptr);
        });
        return;
    }
    net::HttpRequest request = qxGetRequestWithURL(QUrl(peeksURLWithUin(url.toString()), QUrl::StrictMode));
    request.setTimeoutInterval(kTimeout);
    request.setValueForHTTPHeaderField(QStringLiteral("IMToken %1").arg(service.accessToken), QStringLiteral("Authorization"));
    download_ = QXImageDownload::start(
        request, [](int status) { return status == 200; },
        [weakSelf, url](const QXImageDownload::Outcome& outcome) {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            // Cleared before going on, because both paths may start another download.
            self->download_.reset();
            if (outcome.error)
                self->fetchDidEnd(url); // a connection error: stored nowhere, asked again later
            else
                self->answerDidArrive(url, &outcome.body);
        },
        kMaxAnswerBytes);
}

void QXPreviewManager::fetchDidEnd(const QUrl& url)
{
    // Removes repeats as well, so an address queued several times is fetched once.
    fetchQueueArray_.removeAll(url);
    startNextFetch();
}

QVariantMap QXPreviewManager::infoDictionaryWithAnswer(const QByteArray& body, const QString& link)
{
    if (body.size() > kMaxAnswerBytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return {};
    return {{kJSON, document.object().toVariantMap()}, {kRequestedLink, link}};
}

// Expects the service's answer itself, not the stored dictionary that wraps it under "JSON".
// Missing levels read as empty, so a malformed answer gives no value.
std::optional<QVariantMap> QXPreviewManager::firstObject(const QVariantMap& answer)
{
    const QVariantList objects = answer.value(QStringLiteral("result")).toMap().value(QStringLiteral("objects")).toList();
    if (objects.isEmpty() || objects.first().typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return objects.first().toMap();
}

QString QXPreviewManager::thumbnailAddress(const QString& thumbnail, int pixels)
{
    QString address = thumbnail;
    const qsizetype start = address.indexOf(QStringLiteral("&fs"));
    if (start >= 0) {
        // The search starts after "&fs" to find the next parameter. With 108 pixels,
        // "t?u=1&fs=90x90&q=2" becomes "t?u=1&q=2&fs=108x108".
        const qsizetype next = address.indexOf(QLatin1Char('&'), start + 3);
        if (next >= 0)
            address.remove(start, next - start);
    }
    return address + QStringLiteral("&fs=%1x%1").arg(pixels);
}

void QXPreviewManager::answerDidArrive(const QUrl& url, const QByteArray* body)
{
    const QString link = url.toString();
    const QVariantMap info = infoDictionaryWithAnswer(body ? *body : QByteArray(), link);
    loadInfoDictionaries();
    // Stored before the notification, so an observer that looks the address up finds the new
    // answer. An empty answer is stored too.
    infoDictionariesCache_->insert(link, info);
    saveInfoDictionaries();
    fnd::NotificationCenter::defaultCenter().post(PREVIEW_JSON_FETCHED, this, info);

    const auto object = firstObject(info.value(kJSON).toMap());
    const QString thumbnail = object ? object->value(QStringLiteral("thumbnail")).toString() : QString();
    const int pixels = kThumbnailPoints * int(ui::Screen::mainScreen().scale());
    const QUrl thumbnailURL(thumbnail.isEmpty() ? QString() : thumbnailAddress(thumbnail, pixels));
    if (thumbnail.isEmpty() || !qximages::isFetchableURL(thumbnailURL)) {
        // Stops further picture requests for this address from this manager; its description stays
        // available.
        notSupportedLinks_.insert(url);
        fetchDidEnd(url);
        return;
    }
    std::weak_ptr<QXPreviewManager> weakSelf = weak_from_this();
    download_ = QXImageDownload::start(
        qxGetRequestWithURL(thumbnailURL), [](int status) { return status == 200; },
        [weakSelf, url, info](const QXImageDownload::Outcome& outcome) {
            if (const auto self = weakSelf.lock()) {
                self->download_.reset();
                self->thumbnailDidArrive(url, info, outcome.error ? nullptr : &outcome.body);
            }
        },
        kMaxThumbnailBytes);
}

void QXPreviewManager::thumbnailDidArrive(const QUrl& url, const QVariantMap& info, const QByteArray* body)
{
    // Taken off the queue before the notification but after the download has ended, so an
    // observer's new request can start right away.
    fetchQueueArray_.removeAll(url);
    const QImage bitmap = body ? qximages::decodeImage(*body, {kMaxThumbnailPixels, kMaxThumbnailPixels}) : QImage();
    if (bitmap.isNull()) {
        notSupportedLinks_.insert(url);
    } else {
        cachedPreviews_.insert(url, new ui::Image(bitmap), int(bitmap.sizeInBytes() / 1024) + 1);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(100);
        // JPEG has no transparency, so a bitmap with an alpha channel is converted first. The copy
        // in memory keeps it.
        if (writer.write(bitmap.hasAlphaChannel() ? bitmap.convertToFormat(QImage::Format_RGB32) : bitmap))
            qximages::writeFileInFolder(cacheFolder(), thumbnailPath(url.toString()), jpeg);
    }
    // Posted after a failed download as well.
    fnd::NotificationCenter::defaultCenter().post(PREVIEW_THUMBNAIL_FETCHED, this, info);
    startNextFetch();
}
