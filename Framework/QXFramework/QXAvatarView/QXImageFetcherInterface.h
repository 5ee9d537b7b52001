#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"

#include <QUrl>

#include <functional>
#include <memory>

// The application's small fetcher of pictures by URL (memory cache only), as the application
// delegate hands it out (its `imageFetcher`, made on first use). The image subsystem registers
// the maker at start-up; screens of users outside the contact list use it.
inline const QString kQXImageFetcherImageDownloadedNotification = QStringLiteral("kQXImageFetcherImageDownloadedNotification");
inline const QString kQXImageFetcherUserInfoURLKey = QStringLiteral("kQXImageFetcherUserInfoURLKey");

class QXImageFetcherInterface {
public:
    virtual ~QXImageFetcherInterface() = default;

    // The cached picture at the main screen's scale, or null and the URL queued.
    virtual ui::Image imageForURL(const QUrl& url) = 0;
    virtual ui::Image imageForURLScale(const QUrl& url, qreal scale) = 0;
    // Where "kQXImageFetcherImageDownloadedNotification" is posted (a centre of its own).
    virtual fnd::NotificationCenter& notificationCenter() = 0;
    virtual void flushCache() = 0;

    using Maker = std::function<std::shared_ptr<QXImageFetcherInterface>()>;
    static void setMaker(Maker maker);
    // A new fetcher from the registered maker; null before one is registered.
    static std::shared_ptr<QXImageFetcherInterface> make();
};
