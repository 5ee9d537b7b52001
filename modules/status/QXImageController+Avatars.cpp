/*
 * Builds avatar addresses from server, number and pixel size, and answers avatars from memory or
 * from a folder per number with one PNG per size. What is found in neither goes to
 * joinOrStartFetcher, and the caller gets a null image meanwhile. Replacing an avatar moves its
 * folder aside as a backup that can be restored or removed. The blacklist is a set loaded on first
 * use; changes to it reach the disk only through saveBlacklist.
 */
#include "modules/status/QXImageController.h"

#include "Framework/QXFramework/QXCategories/UIImage+Extras.h"
#include "modules/status/QXImageControllerFetcher.h"
#include "modules/status/QXImageFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

// Number 123 at 80 by 80 on server S gives "S/123/s,80x80". The size is cut to whole pixels before
// the check, so a width of 0.9 counts as zero and gives an empty address.
QString QXImageController::avatarURLWithUinAndSize(std::optional<qint64> uin, const QSizeF& size) const
{
    const QString server = avatarsServerSource_ ? avatarsServerSource_() : QString();
    const int width = int(size.width());
    const int height = int(size.height());
    if (!uin || width == 0 || height == 0 || server.isEmpty())
        return {};
    return QStringLiteral("%1/%2/s,%3x%4").arg(server).arg(*uin).arg(width).arg(height);
}

QString QXImageController::avatarLowResURLWithUin(std::optional<qint64> uin) const
{
    return avatarURLWithUinAndSize(uin, QSizeF(80, 80));
}

QString QXImageController::avatarHiResURLWithUin(std::optional<qint64> uin) const
{
    return avatarURLWithUinAndSize(uin, QSizeF(160, 160));
}

ui::Image QXImageController::imageAvatarWithUinListener(qint64 uin, QXImageControllerListener* listener)
{
    const QString low = avatarLowResURLWithUin(uin);
    if (low.isEmpty())
        return {};
    // Takes the route of ordinary pictures: the per-number folder is not looked at, and a download
    // waits kPictureStartDelay.
    return imageForURLHiResURL(QUrl(low), QUrl(avatarHiResURLWithUin(uin)), listener);
}

ui::Image QXImageController::imageAvatarWithUinSizeListener(qint64 uin, const QSizeF& size,
                                                            QXImageControllerListener* listener)
{
    return avatarImageForURLUinSizeListenerTagUserInfo(avatarURLWithUinAndSize(uin, size), uin, size, listener,
                                                       QString(), {});
}

ui::Image QXImageController::avatarImageForURLUinSizeListenerTagUserInfo(const QString& url, qint64 uin,
                                                                         const QSizeF& size,
                                                                         QXImageControllerListener* listener,
                                                                         const QString&, const QVariantMap&)
{
    if (isUinBlacklisted(uin) || url.isEmpty())
        return {};
    auto request = std::make_shared<QXImageRequest>(QUrl(url));
    request->setListener(listener);
    request->setRequestedAvatarUin(uin);
    // Cut to whole pixels just as in the address, so the file name and the requested size agree.
    request->setRequestedAvatarSize(QSize(int(size.width()), int(size.height())));
    return avatarImageForRequest(request);
}

QString QXImageController::avatarFolderForUin(qint64 uin) const
{
    return QXImageControllerRequestDesc::cachesDirectoryPath() + QLatin1Char('/') + QString::number(uin);
}

ui::Image QXImageController::avatarImageForRequest(const std::shared_ptr<QXImageRequest>& request)
{
    if (!request || !request->requestedAvatarUin())
        return {};
    const QString key = request->key();
    if (request->memCached())
        if (ui::Image image = cachedImage(key))
            return image;
    const QSize size = request->requestedAvatarSize();
    const QString file = QStringLiteral("%1/%2x%3.png")
                             .arg(avatarFolderForUin(*request->requestedAvatarUin()))
                             .arg(size.width())
                             .arg(size.height());
    if (const auto bytes = qximages::readPlainFile(file)) {
        if (const QImage bitmap = qximages::decodeImage(*bytes); !bitmap.isNull()) {
            const ui::Image image(bitmap);
            if (request->memCached())
                keepInMemory(key, image);
            return image;
        }
        // An undecodable file is removed, and the request goes on to the fetcher as if there had
        // been none.
        qximages::removeItem(file);
    }
    joinOrStartFetcher(request, true);
    return {};
}

ui::Image QXImageController::anyAvatarImageForUin(qint64 uin)
{
    const QDir folder(avatarFolderForUin(uin));
    if (!folder.exists())
        return {};
    const QStringList names = folder.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    if (names.isEmpty())
        return {};
    // The names sort as text: of "160x160.png", "60x60.png" and "80x80.png" the last is
    // "80x80.png", not the largest picture.
    return ui::Image::imageWithContentsOfFile(folder.filePath(names.last()));
}

void QXImageController::evictUin(qint64 uin)
{
    const QString server = avatarsServerSource_ ? avatarsServerSource_() : QString();
    const QString prefix = server + QLatin1Char('/') + QString::number(uin);
    std::lock_guard guard(QXImageControllerRequestDesc::cacheLock());
    // keys() returns a list of its own, so entries can be removed from the cache during the loop.
    const auto keys = cache_.keys();
    for (const QString& key : keys)
        if (key.startsWith(prefix))
            cache_.remove(key);
}

// The folder "123" becomes "123backup" beside it, after an older backup is removed to free the
// name; so there is one backup at most, holding what the latest call replaced. A null picture
// stops after the move, leaving the number without cached files but still restorable.
void QXImageController::replaceCachedAvatarForUinWithPicture(qint64 uin, const ui::Image& picture)
{
    const QString folder = avatarFolderForUin(uin);
    const QString backup = folder + QStringLiteral("backup");
    qximages::removeItem(backup);
    QDir().rename(folder, backup);
    evictUin(uin);
    if (!picture)
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.qImage().save(&buffer, "PNG");
    if (qximages::ensurePlainFolder(folder).isEmpty())
        return;
    // The same unscaled picture goes under all three names, so a request for one of these sizes
    // finds it on disk.
    for (const char* name : {"60x60.png", "80x80.png", "160x160.png"})
        qximages::writeFileAtomically(folder + QLatin1Char('/') + QLatin1String(name), png);
}

bool QXImageController::restoreAvatarBackupForUin(qint64 uin)
{
    const QString folder = avatarFolderForUin(uin);
    const QString backup = folder + QStringLiteral("backup");
    const QFileInfo info(backup);
    // Checked before anything is removed: without a real backup folder the current avatar must
    // stay.
    if (!info.isDir() || info.isSymLink())
        return false;
    qximages::removeItem(folder);
    const bool moved = QDir().rename(backup, folder);
    // Memory may still hold the replaced picture, which would be answered before the restored
    // file.
    evictUin(uin);
    return moved;
}

bool QXImageController::removeAvatarBackupForUin(qint64 uin)
{
    return qximages::removeItem(avatarFolderForUin(uin) + QStringLiteral("backup"));
}

void QXImageController::clearAvatarCacheForUin(qint64 uin)
{
    // A backup folder, if there is one, is left in place.
    evictUin(uin);
    qximages::removeItem(avatarFolderForUin(uin));
}

// ---- Blacklist ----

QString QXImageController::blacklistPath() const
{
    return QXImageControllerRequestDesc::cachesDirectoryPath() + QStringLiteral("/blacklist.plist");
}

const QSet<qint64>& QXImageController::blacklist()
{
    // An unset optional means not loaded yet, which an empty set could not tell from a list
    // without numbers. Entries that cannot convert to a number are skipped.
    if (!blacklist_) {
        blacklist_.emplace();
        for (const QVariant& number : qximages::propertyListValue(blacklistPath()).toList())
            if (number.canConvert<qint64>())
                blacklist_->insert(number.toLongLong());
    }
    return *blacklist_;
}

bool QXImageController::isUinBlacklisted(qint64 uin)
{
    return blacklist().contains(uin);
}

void QXImageController::addUinToBlacklist(qint64 uin)
{
    // Loads the saved numbers first: the optional must hold a set before it is dereferenced, and
    // the change then adds to the stored list.
    blacklist();
    blacklist_->insert(uin);
}

void QXImageController::removeUinFromBlacklist(qint64 uin)
{
    blacklist();
    blacklist_->remove(uin);
}

void QXImageController::saveBlacklist()
{
    QVariantList numbers;
    // Sorted because a QSet has no fixed order; equal sets then give the same list.
    QList<qint64> sorted(blacklist().begin(), blacklist().end());
    std::sort(sorted.begin(), sorted.end());
    for (qint64 number : sorted)
        numbers.append(number);
    qximages::ensurePlainFolder(QXImageControllerRequestDesc::cachesDirectoryPath());
    qximages::writeFileAtomically(blacklistPath(), qximages::propertyListData(numbers));
}
