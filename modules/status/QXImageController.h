#pragma once

#include "Framework/QXFramework/QXAvatarView/QXImageControllerInterface.h"
#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "modules/status/QXImageControllerRequest.h"
#include "platform/foundation/NotificationCenter.h"

#include <QCache>
#include <QHash>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QXImageControllerFetcher;

inline const QString kQXAvatarFetchedNotification = QStringLiteral("AVATAR_FETCHED");

// The application-wide fetcher and cache of pictures addressed by URL (gift pictures, icons,
// link and notification pictures, banners, the own avatar). A cached picture is answered at
// once; otherwise one download per key starts after a short delay, every caller's listener is
// told when it ends, and the caller asks again to find the picture on disk. Also keeps the
// per-number avatar folders with the own-avatar backup, the blacklist of numbers without
// avatar, and converted images. Main thread, except synchImageForRequest.
class QXImageController : public QXImageControllerInterface,
                          public std::enable_shared_from_this<QXImageController> {
public:
    // Delays between the first request for a key and its download.
    static constexpr double kPictureStartDelay = 2.0;
    static constexpr double kAvatarStartDelay = 0.1;
    static constexpr double kAvatarTimeout = 5.0;
    // Memory the in-memory caches may hold (the desktop sends no memory warnings).
    static constexpr int kMemoryCacheKiB = 48 * 1024;

    // The one controller, registered as the kit's shared image controller on first use.
    static std::shared_ptr<QXImageController> sharedImageController();

    QXImageController();
    ~QXImageController() override;
    QXImageController(const QXImageController&) = delete;
    QXImageController& operator=(const QXImageController&) = delete;

    // Where avatars are downloaded from: the current configuration's avatar server (the
    // application wires this to its current context). No server: no avatar URLs.
    void setAvatarsDownloadServerSource(std::function<QString()> source) { avatarsServerSource_ = std::move(source); }

    // ---- Ordinary pictures ----
    ui::Image imageForURL(const QUrl& url, QXImageControllerListener* listener = nullptr);
    ui::Image imageForURLHiResURL(const QUrl& url, const QUrl& hiResURL, QXImageControllerListener* listener = nullptr);
    ui::Image imageForURLHiResURLListenerTagUserInfo(const QUrl& url, const QUrl& hiResURL,
                                                     QXImageControllerListener* listener, const QString& tag,
                                                     const QVariantMap& userInfo);
    ui::Image imageForRequest(const std::shared_ptr<QXImageRequest>& request) override;
    // On the caller's thread, blocking: the cached picture, else downloaded now.
    ui::Image synchedImageForURLHiResURL(const QUrl& url, const QUrl& hiResURL);
    ui::Image synchImageForRequest(const std::shared_ptr<QXImageRequest>& request);

    // ---- Avatars by number (sizes in pixels) ----
    QString avatarURLWithUinAndSize(std::optional<qint64> uin, const QSizeF& size) const;
    QString avatarLowResURLWithUin(std::optional<qint64> uin) const;
    QString avatarHiResURLWithUin(std::optional<qint64> uin) const;
    ui::Image imageAvatarWithUinListener(qint64 uin, QXImageControllerListener* listener);
    ui::Image imageAvatarWithUinSizeListener(qint64 uin, const QSizeF& size, QXImageControllerListener* listener);
    ui::Image avatarImageForURLUinSizeListenerTagUserInfo(const QString& url, qint64 uin, const QSizeF& size,
                                                          QXImageControllerListener* listener, const QString& tag,
                                                          const QVariantMap& userInfo);
    ui::Image avatarImageForRequest(const std::shared_ptr<QXImageRequest>& request);
    ui::Image anyAvatarImageForUin(qint64 uin);
    void replaceCachedAvatarForUinWithPicture(qint64 uin, const ui::Image& picture);
    bool restoreAvatarBackupForUin(qint64 uin);
    bool removeAvatarBackupForUin(qint64 uin);
    void clearAvatarCacheForUin(qint64 uin);
    QString avatarFolderForUin(qint64 uin) const;

    // ---- Blacklist of numbers without avatar ----
    const QSet<qint64>& blacklist();
    bool isUinBlacklisted(qint64 uin);
    void addUinToBlacklist(qint64 uin) override;
    void removeUinFromBlacklist(qint64 uin);
    // Writes "blacklist.plist" whole (the application calls it on entering the background).
    void saveBlacklist();

    // ---- Listeners and cancelling ----
    void cancelRequest(const std::shared_ptr<QXImageRequest>& request);
    void unregisterListenerFromFetcher(QXImageControllerListener* listener,
                                       const std::shared_ptr<QXImageControllerFetcher>& fetcher);
    void unregisterListener(QXImageControllerListener* listener) override;
    void unregisterListenerForImageURL(QXImageControllerListener* listener, const QUrl& url,
                                       const QUrl& hiResURL = QUrl());
    void fetcherDidFinish(const QXImageControllerFetcher& fetcher);
    // The fetcher registered under a key (tests and diagnostics).
    std::shared_ptr<QXImageControllerFetcher> fetcherForKey(const QString& key) const { return fetchers_.value(key); }
    int fetcherCount() const { return int(fetchers_.size()); }

    // ---- Conversions, remembered per source image and parameters ----
    ui::Image imageByScalingProportionallyToSize(const ui::Image& image, const QSizeF& targetSize);
    ui::Image imageInGrayscale(const ui::Image& image);
    ui::Image imageByMultiblyingWithRGB(const ui::Image& image, float factor) override;
    ui::Image imageByMultiplyingWithRedGreenBlue(const ui::Image& image, float red, float green, float blue);

    // Empties the memory cache and the conversion cache; the files stay.
    void didReceiveMemoryWarning();
    // Whether the memory cache holds a key (tests).
    bool isKeyInMemoryCache(const QString& key) const;

private:
    friend class QXImageControllerFetcher;
    ui::Image cachedImage(const QString& key) const;
    ui::Image cachedFileImage(const QXImageControllerRequestDesc& request) const;
    // The picture from the memory cache or its file (kept in memory when the request says so).
    ui::Image cachedImageForRequest(const QXImageRequest& request);
    // The request joins the download of its key, or a new one is scheduled.
    void joinOrStartFetcher(const std::shared_ptr<QXImageRequest>& request, bool forAvatar);
    void keepInMemory(const QString& key, const ui::Image& image);
    void evictUin(qint64 uin);
    void dropFetcher(const QString& key);
    ui::Image convertedImage(const QString& type, const QString& parameters, const ui::Image& image,
                             const std::function<ui::Image()>& convert);
    QString blacklistPath() const;

    struct Conversion {
        ui::Image source;
        ui::Image result;
    };

    QHash<QString, std::shared_ptr<QXImageControllerFetcher>> fetchers_;
    QCache<QString, ui::Image> cache_{kMemoryCacheKiB};
    QCache<QString, Conversion> conversionCache_{kMemoryCacheKiB / 4};
    std::optional<QSet<qint64>> blacklist_;
    std::function<QString()> avatarsServerSource_;
    fnd::ObserverRegistration memoryWarning_;
};
