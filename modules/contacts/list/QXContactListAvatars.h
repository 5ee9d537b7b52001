#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>

#include <memory>

// What the contact screens use of the avatar manager, which the avatar subsystem implements and
// registers (setShared) at start-up. Without one, no contact has a picture.
class QXContactListAvatars {
public:
    static inline const QString kQXAvatarManagerNotificationUinKey = QStringLiteral("kQXAvatarManagerNotificationUinKey");
    static inline const QString avatarDownloadedNotification = QStringLiteral("avatarDownloadedNotification");
    static inline const QString avatarVersionDidUpdateNotification = QStringLiteral("avatarVersionDidUpdateNotification");
    static inline const QString avatarRemovedNotification = QStringLiteral("avatarRemovedNotification");
    static inline const QString kQXAvatarManagerAvatarUploadFailedNotification =
        QStringLiteral("kQXAvatarManagerAvatarUploadFailedNotification");
    // Not found: the version of a number the manager knows nothing about.
    static constexpr quint32 kAvatarVersionNotFound = 2147483647;

    virtual ~QXContactListAvatars() = default;

    // The cached picture, or none (a fetch then starts).
    virtual ui::Image avatarForUinSize(const QString& uin, const QSizeF& size) = 0;
    virtual quint32 avatarVersionForUin(const QString& uin) = 0;
    // What the avatar extended statuses tell of a number (0: no avatar).
    virtual void setAvatarVersionTimestampForUin(quint32, const QDateTime&, const QString&) {}
    // Where the manager posts its notices, with the number under kQXAvatarManagerNotificationUinKey.
    virtual fnd::NotificationCenter& notificationCenter() = 0;
    virtual void uploadAvatar(const ui::Image&) {}

    static std::shared_ptr<QXContactListAvatars> shared();
    static void setShared(std::shared_ptr<QXContactListAvatars> avatars);
};
