// Embedded images: the cache of finished images by size and CRC-32, and the requests to the
// sender for an image that is not there yet.
#include "modules/chats/messages/QXMessagesController.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/NotificationCenter.h"
#include "protocol/QXClient.h"
#include "protocol/QXEmbeddedImageAssembler.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kDownloadedImageNotification = QStringLiteral("kQXDownloadedImageNotification");
}

QString QXMessagesController::imageCacheKeyForSizeCrc32(std::uint32_t size, std::uint32_t crc32)
{
    return QXEmbeddedImageAssembler::imageCacheKeyWithSizeCrc32(size, crc32);
}

QString QXMessagesController::imageCachePathForKey(const QString& key) const
{
    // The assembler writes into hidden files and names an image only once it is complete and
    // checked, so the visible files are the finished ones.
    const QString folder = const_cast<QXMessagesController*>(this)->imageAssembler().cacheFolder() + QLatin1Char('/') + key;
    const QDir dir(folder);
    if (key.isEmpty() || key.contains(QLatin1Char('/')) || !dir.exists())
        return QString();
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    return files.isEmpty() ? QString() : files.back().absoluteFilePath();
}

QString QXMessagesController::cachedImageNameWithSizeCrc32(std::uint32_t size, std::uint32_t crc32) const
{
    const QString path = imageCachePathForKey(imageCacheKeyForSizeCrc32(size, crc32));
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

QString QXMessagesController::getCachedEmbedImageOrRequestNewOneWithSizeCrc32FromInterlocutor(std::uint32_t size,
                                                                                              std::uint32_t crc32,
                                                                                              qint32 sender)
{
    const QString key = imageCacheKeyForSizeCrc32(size, crc32);
    const QString path = imageCachePathForKey(key);
    if (!path.isEmpty()) {
        imageRequests_.erase(key);
        return path;
    }
    // Asking again restarts the sender's transfer, and a link lays out often: one request is
    // out per image until it has had time to arrive.
    const fnd::Duration now = fnd::Clock::shared()->monotonic();
    const auto asked = imageRequests_.find(key);
    if (asked != imageRequests_.end() && now - asked->second < kImageRequestRetryInterval)
        return QString();
    const auto context = context_.lock();
    const auto client = context ? context->client() : nullptr;
    if (!client)
        return QString();
    imageRequests_[key] = now;
    client->sendImageRequestWithSizeAndCRC32ToQXNumber(qint32(size), qint32(crc32), sender);
    return QString();
}

void QXMessagesController::clientDidReceiveImageBeginWithSizeCrc32Data(QXClient&, const QString& fileName, quint32 size,
                                                                       quint32 crc32, const QByteArray& data)
{
    if (imageAssembler().imageBeginWithSizeCrc32Data(fileName, size, crc32, data))
        announceDownloadedImage(size, crc32);
}

void QXMessagesController::clientDidReceiveImageContinuationWithSizeCrc32Data(QXClient&, quint32 size, quint32 crc32,
                                                                              const QByteArray& data)
{
    if (imageAssembler().imageContinuationWithSizeCrc32Data(size, crc32, data))
        announceDownloadedImage(size, crc32);
}

void QXMessagesController::announceDownloadedImage(std::uint32_t size, std::uint32_t crc32)
{
    imageRequests_.erase(imageCacheKeyForSizeCrc32(size, crc32));
    fnd::NotificationCenter::defaultCenter().post(
        kDownloadedImageNotification, nullptr,
        QVariantMap{{QStringLiteral("size"), QVariant::fromValue(size)}, {QStringLiteral("crc32"), QVariant::fromValue(crc32)}});
}
