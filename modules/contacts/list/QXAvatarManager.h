#pragma once

#include "modules/contacts/list/QXContactListAvatars.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

class QXImageController;

// The avatar look-ups of the application: the avatar version of each number (fed by the
// avatar extended statuses) and a memory cache of pictures by number and size, filled through
// the image controller (which keeps them on disk), each number and size fetched once at a
// time. Changes are posted on the manager's own notification centre with the number under
// kQXAvatarManagerNotificationUinKey. Main thread only.
class QXAvatarManager : public QXContactListAvatars,
                        public QXImageControllerListener,
                        public std::enable_shared_from_this<QXAvatarManager> {
public:
    // The manager over the shared image controller; the base address comes from the current
    // configuration through `downloadBase`.
    explicit QXAvatarManager(std::shared_ptr<QXImageController> imageController, std::function<QString()> downloadBase = {});
    ~QXAvatarManager() override;

    // Becomes the contact screens' avatar look-up and the contacts' picture source.
    static void install(const std::shared_ptr<QXAvatarManager>& manager);
    // Makes a manager over the shared image controller (none without one) and installs it; the
    // application calls it once at start-up, after the image services are registered.
    static std::shared_ptr<QXAvatarManager> installOverSharedImageController(std::function<QString()> downloadBase);

    // The number's picture at a size in points, or none: a fetch starts when the number has an
    // avatar (or its version is not known yet) and none of that size is running.
    ui::Image avatarForUinSize(const QString& uin, const QSizeF& size) override;
    // Only what the memory cache holds.
    ui::Image cachedAvatarForUinSize(const QString& uin, const QSizeF& size) const;
    // 0: no avatar; kAvatarVersionNotFound: nothing known.
    quint32 avatarVersionForUin(const QString& uin) override;
    // A new version drops the number's pictures and is announced; version 0 says the number
    // has no avatar.
    void setAvatarVersionTimestampForUin(quint32 version, const QDateTime& timestamp, const QString& uin) override;
    QDateTime avatarTimestampForUin(const QString& uin) const { return timestamps_.value(uin); }
    // "<base>/<number>/s,<W>x<H>" in pixels (points times the screen scale); empty without a base.
    QString avatarURLForUinSize(const QString& uin, const QSizeF& size) const;
    // The profile no longer owns the number's pictures; those nobody owns are dropped.
    void uncacheAvatarsForUinProfileUin(const QString& uin, const QString& profileUin);
    // Pictures cached from now on belong to this profile too.
    void setProfileUin(const QString& profileUin) { profileUin_ = profileUin; }
    fnd::NotificationCenter& notificationCenter() override { return notificationCenter_; }

    void imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                         const std::shared_ptr<QXImageRequest>& request) override;
    void imageControllerDidFailRequest(QXImageControllerInterface* controller,
                                       const std::shared_ptr<QXImageRequest>& request) override;

    int fetchesInFlight() const { return int(inFlight_.size()); }

private:
    static QString cacheKey(const QString& uin, const QSize& pixels);
    static QSize pixelsFor(const QSizeF& points);
    void post(const QString& name, const QString& uin);
    void store(const QString& uin, const QSize& pixels, const ui::Image& picture);

    std::shared_ptr<QXImageController> imageController_;
    std::function<QString()> downloadBase_;
    QHash<QString, quint32> versions_;
    QHash<QString, QDateTime> timestamps_;
    QHash<QString, ui::Image> pictures_;
    QHash<QString, QSet<QString>> owners_;
    QSet<QString> inFlight_;
    QString profileUin_;
    fnd::NotificationCenter notificationCenter_;
};
