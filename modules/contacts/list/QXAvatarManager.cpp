/*
 * Answers avatar look-ups from a memory cache keyed by number and pixel size, and asks the image
 * controller when the cache has no picture. A fetch gives its picture at once or ends later in one
 * of the two listener callbacks, which clear the in-flight mark and, on success, store the picture
 * and post the download notice. A changed version drops the number's pictures from memory.
 * pictures_, owners_ and inFlight_ share the keys made by cacheKey(), so an entry in one can be
 * matched with the others.
 */
#include "modules/contacts/list/QXAvatarManager.h"

#include "modules/status/QXContactExternals.h"
#include "modules/status/QXImageController.h"
#include "modules/status/QXImageControllerRequest.h"

#include "platform/ui/Screen.h"

#include <cmath>

QXAvatarManager::QXAvatarManager(std::shared_ptr<QXImageController> imageController, std::function<QString()> downloadBase)
    : imageController_(std::move(imageController)), downloadBase_(std::move(downloadBase))
{
}

QXAvatarManager::~QXAvatarManager()
{
    // The controller gets this object as a bare listener pointer with each request, so it has to
    // forget it before the object is gone.
    if (imageController_)
        imageController_->unregisterListener(this);
}

void QXAvatarManager::install(const std::shared_ptr<QXAvatarManager>& manager)
{
    QXContactListAvatars::setShared(manager);
    if (!manager) {
        QXContactExternals::setAvatarProvider(nullptr);
        return;
    }
    // The provider can outlive the manager: the weak reference does not keep it alive, and once it
    // is gone contacts get an empty image.
    const std::weak_ptr<QXAvatarManager> weak = manager;
    // The contacts read their pictures from the cache; the screens start the fetches.
    QXContactExternals::setAvatarProvider([weak](qint64 uin, QSizeF size) -> QImage {
        const auto self = weak.lock();
        if (!self)
            return {};
        // The size arrives in pixels while the look-up takes points. At scale 2, 88 x 88 becomes
        // 44 x 44 here, and pixelsFor() turns it back into the 88x88 of the key.
        const qreal scale = ui::Screen::mainScreen().scale();
        return self->cachedAvatarForUinSize(QString::number(uin), QSizeF(size.width() / scale, size.height() / scale)).qImage();
    });
}

std::shared_ptr<QXAvatarManager> QXAvatarManager::installOverSharedImageController(std::function<QString()> downloadBase)
{
    const auto controller = std::dynamic_pointer_cast<QXImageController>(QXImageControllerInterface::sharedImageController());
    if (!controller)
        return nullptr;
    auto manager = std::make_shared<QXAvatarManager>(controller, std::move(downloadBase));
    install(manager);
    return manager;
}

QString QXAvatarManager::cacheKey(const QString& uin, const QSize& pixels)
{
    // The slash ends the number, so a search for the prefix "12/" cannot match the pictures of
    // 123.
    return QStringLiteral("%1/%2x%3").arg(uin).arg(pixels.width()).arg(pixels.height());
}

QSize QXAvatarManager::pixelsFor(const QSizeF& points)
{
    const qreal scale = ui::Screen::mainScreen().scale();
    return QSize(int(std::lround(points.width() * scale)), int(std::lround(points.height() * scale)));
}

ui::Image QXAvatarManager::cachedAvatarForUinSize(const QString& uin, const QSizeF& size) const
{
    return pictures_.value(cacheKey(uin, pixelsFor(size)));
}

ui::Image QXAvatarManager::avatarForUinSize(const QString& uin, const QSizeF& size)
{
    bool numeric = false;
    const qint64 number = uin.toLongLong(&numeric);
    // A known version 0 stops here, while a number without a version gets the not-found value and
    // goes on to be fetched.
    if (!numeric || number <= 0 || versions_.value(uin, kAvatarVersionNotFound) == 0)
        return {};
    const QSize pixels = pixelsFor(size);
    const QString key = cacheKey(uin, pixels);
    if (const auto cached = pictures_.find(key); cached != pictures_.end())
        return cached.value();
    if (inFlight_.contains(key) || !imageController_)
        return {};
    const QString url = avatarURLForUinSize(uin, size);
    if (url.isEmpty())
        return {};
    // The mark goes in before the call, so a callback made within the call can clear it. Set
    // afterwards, it would stay and block later fetches of this size.
    inFlight_.insert(key);
    const ui::Image found = imageController_->avatarImageForURLUinSizeListenerTagUserInfo(url, number, pixels, this, QString(), {});
    // A picture found at once is stored without a notice, since the caller gets it as the result.
    if (!found.isNull()) {
        inFlight_.remove(key);
        store(uin, pixels, found);
    }
    return found;
}

quint32 QXAvatarManager::avatarVersionForUin(const QString& uin)
{
    return versions_.value(uin, kAvatarVersionNotFound);
}

void QXAvatarManager::setAvatarVersionTimestampForUin(quint32 version, const QDateTime& timestamp, const QString& uin)
{
    const quint32 before = versions_.value(uin, kAvatarVersionNotFound);
    versions_.insert(uin, version);
    timestamps_.insert(uin, timestamp);
    // The same version again only renews the timestamp.
    if (before == version)
        return;
    const bool hadPictures = [&] {
        const QString prefix = uin + QLatin1Char('/');
        bool dropped = false;
        for (auto it = pictures_.begin(); it != pictures_.end();) {
            if (it.key().startsWith(prefix)) {
                // The owners go first because their key is read through the iterator, which
                // erase() invalidates.
                owners_.remove(it.key());
                it = pictures_.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
        return dropped;
    }();
    if (version == 0) {
        if (imageController_) {
            bool numeric = false;
            const qint64 number = uin.toLongLong(&numeric);
            if (numeric)
                imageController_->clearAvatarCacheForUin(number);
        }
        // Going from 5 to 0 posts the removal; going from not found to 0 with nothing cached stays
        // silent.
        if (hadPictures || before != kAvatarVersionNotFound)
            post(avatarRemovedNotification, uin);
        return;
    }
    // A first known version leaves the disk cache alone: not found to 7 only posts the update, 7
    // to 8 clears the files as well.
    if (before != kAvatarVersionNotFound && imageController_) {
        // The files on disk are of the former picture.
        bool numeric = false;
        const qint64 number = uin.toLongLong(&numeric);
        if (numeric)
            imageController_->clearAvatarCacheForUin(number);
    }
    post(avatarVersionDidUpdateNotification, uin);
}

QString QXAvatarManager::avatarURLForUinSize(const QString& uin, const QSizeF& size) const
{
    const QString base = downloadBase_ ? downloadBase_() : QString();
    if (base.isEmpty())
        return {};
    const QSize pixels = pixelsFor(size);
    // With or without a closing slash on the base, number 123 at 44 x 44 points and scale 2 gives
    // "<base>/123/s,88x88".
    QString url = base;
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url + QStringLiteral("/%1").arg(uin) + QStringLiteral("/s,%1x%2").arg(pixels.width()).arg(pixels.height());
}

void QXAvatarManager::uncacheAvatarsForUinProfileUin(const QString& uin, const QString& profileUin)
{
    const QString prefix = uin + QLatin1Char('/');
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (!it.key().startsWith(prefix)) {
            ++it;
            continue;
        }
        // The subscript adds an empty set where no owner was recorded, so such a picture is
        // dropped too. The reference dies with the remove() below and must not be used after it.
        QSet<QString>& owners = owners_[it.key()];
        owners.remove(profileUin);
        if (owners.isEmpty()) {
            owners_.remove(it.key());
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

void QXAvatarManager::store(const QString& uin, const QSize& pixels, const ui::Image& picture)
{
    const QString key = cacheKey(uin, pixels);
    pictures_.insert(key, picture);
    // The set gathers each profile under which the picture was stored, and
    // uncacheAvatarsForUinProfileUin() takes them out one by one.
    owners_[key].insert(profileUin_);
}

void QXAvatarManager::post(const QString& name, const QString& uin)
{
    notificationCenter_.post(name, this, {{kQXAvatarManagerNotificationUinKey, uin}});
}

void QXAvatarManager::imageControllerDidFinishRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>& request)
{
    if (!request || !request->requestedAvatarUin() || !imageController_)
        return;
    const QString uin = QString::number(*request->requestedAvatarUin());
    const QSize pixels = request->requestedAvatarSize();
    // The mark is cleared before the picture is checked, so an empty result does not block another
    // try.
    inFlight_.remove(cacheKey(uin, pixels));
    const ui::Image picture = imageController_->avatarImageForRequest(request);
    if (picture.isNull())
        return;
    store(uin, pixels, picture);
    post(avatarDownloadedNotification, uin);
}

void QXAvatarManager::imageControllerDidFailRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>& request)
{
    if (!request || !request->requestedAvatarUin())
        return;
    // No notice is posted on failure; clearing the mark lets the next look-up start a new fetch.
    inFlight_.remove(cacheKey(QString::number(*request->requestedAvatarUin()), request->requestedAvatarSize()));
}
