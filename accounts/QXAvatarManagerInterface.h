#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QXContextMutable;

// The application's one avatar service by user number, as the profile, the application delegate
// (its `avatarManager`) and the contacts' live data reach it. The avatar subsystem registers the
// maker at start-up; the first `shared()` makes the manager and keeps it for the process.
// Numbers are decimal texts, sizes are in points. Main thread only.
class QXAvatarManagerInterface {
public:
    // The version of a number nothing is known about (the largest signed 32-bit integer).
    static constexpr quint32 kAvatarVersionNotFound = 2147483647;

    static inline const QString avatarVersionDidUpdateNotification = QStringLiteral("avatarVersionDidUpdateNotification");
    static inline const QString avatarRemovedNotification = QStringLiteral("avatarRemovedNotification");
    static inline const QString avatarDownloadedNotification = QStringLiteral("avatarDownloadedNotification");
    static inline const QString kQXAvatarManagerAvatarUploadStartedNotification =
        QStringLiteral("kQXAvatarManagerAvatarUploadStartedNotification");
    static inline const QString kQXAvatarManagerAvatarUploadFinishedNotification =
        QStringLiteral("kQXAvatarManagerAvatarUploadFinishedNotification");
    static inline const QString kQXAvatarManagerAvatarUploadFailedNotification =
        QStringLiteral("kQXAvatarManagerAvatarUploadFailedNotification");
    static inline const QString kQXAvatarManagerNotificationUinKey = QStringLiteral("kQXAvatarManagerNotificationUinKey");
    static inline const QString kQXAvatarManagerNotificationSizeKey = QStringLiteral("kQXAvatarManagerNotificationSizeKey");

    virtual ~QXAvatarManagerInterface() = default;

    // The current profile context (the application delegate hands over every change).
    virtual void setContext(const std::shared_ptr<QXContextMutable>& context) = 0;
    // The stored picture, or none and a download queued.
    virtual ui::Image avatarForUinSize(const QString& uin, const QSizeF& size) = 0;
    // The stored picture or none; never downloads.
    virtual ui::Image cachedAvatarForUinSize(const QString& uin, const QSizeF& size) = 0;
    // kAvatarVersionNotFound when nothing is known; 0: the number has no avatar.
    virtual quint32 avatarVersionForUin(const QString& uin) = 0;
    virtual void setAvatarVersionTimestampForUin(quint32 version, const QDateTime& timestamp, const QString& uin) = 0;
    // The profile no longer uses the number's pictures; those no profile uses go.
    virtual void uncacheAvatarsForUinProfileUin(const QString& uin, const QString& profileUin) = 0;
    virtual void uploadAvatar(const ui::Image& image) = 0;
    // The manager's own centre of the notifications above.
    virtual fnd::NotificationCenter& notificationCenter() = 0;

    using Maker = std::function<std::shared_ptr<QXAvatarManagerInterface>()>;
    static void setMaker(Maker maker);
    // The one manager, made on first use with the registered maker; null before one is
    // registered.
    static std::shared_ptr<QXAvatarManagerInterface> shared();
    // Replaces the one manager (start-up wiring and tests; null forgets it).
    static void setShared(std::shared_ptr<QXAvatarManagerInterface> manager);
};
