#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"

#include <functional>
#include <memory>
#include <vector>

class QXAvatarManagerInterface;
class QXProfile;

// Tells its owner when the own avatar may look different: the profile announces "avatar" (an
// avatar status of the own number) or the avatar manager reports a download, a new version or
// a removal of the own number's picture.
class QXOwnAvatarFollower {
public:
    QXOwnAvatarFollower(const std::shared_ptr<QXProfile>& profile, std::function<void()> changed);
    ~QXOwnAvatarFollower();
    QXOwnAvatarFollower(const QXOwnAvatarFollower&) = delete;
    QXOwnAvatarFollower& operator=(const QXOwnAvatarFollower&) = delete;

private:
    std::weak_ptr<QXProfile> profile_;
    std::function<void()> changed_;
    fnd::Observation avatarObservation_;
    // Kept alive while its centre holds the registrations below.
    std::shared_ptr<QXAvatarManagerInterface> manager_;
    std::vector<fnd::ObserverRegistration> registrations_;
};
