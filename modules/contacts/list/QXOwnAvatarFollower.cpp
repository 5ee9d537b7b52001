/*
 * Merges two sources, the profile model's "avatar" key and three avatar manager notifications,
 * into one callback that carries no picture, so the receiver has to fetch the current one itself.
 */
#include "modules/contacts/list/QXOwnAvatarFollower.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"

// The callback must not be empty, as both paths call it untested.
QXOwnAvatarFollower::QXOwnAvatarFollower(const std::shared_ptr<QXProfile>& profile, std::function<void()> changed)
    : profile_(profile), changed_(std::move(changed)), manager_(QXAvatarManagerInterface::shared())
{
    if (!profile)
        return;
    if (profile->model())
        avatarObservation_ = profile->model()->observe(QStringLiteral("avatar"), {}, [this](const fnd::KeyValueChange&) { changed_(); });
    if (!manager_)
        return;
    auto& center = manager_->notificationCenter();
    for (const QString& name : {QXAvatarManagerInterface::avatarDownloadedNotification, QXAvatarManagerInterface::avatarVersionDidUpdateNotification,
                                QXAvatarManagerInterface::avatarRemovedNotification}) {
        // The notifications can concern other numbers too, hence the comparison. Once the profile
        // is gone the handler does nothing.
        registrations_.emplace_back(center, center.addObserver(name, nullptr, [this](const fnd::Notification& notification) {
            const auto own = profile_.lock();
            if (own && notification.userInfo.value(QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey).toString() == own->qxId())
                changed_();
        }));
    }
}

// The handlers capture a bare this, so they are removed before the members go.
QXOwnAvatarFollower::~QXOwnAvatarFollower()
{
    registrations_.clear();
    avatarObservation_.reset();
}
