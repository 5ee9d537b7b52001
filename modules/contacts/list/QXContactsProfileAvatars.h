#pragma once

#include <memory>

class QXContextMutable;

// What a deleted profile leaves of avatars: its own number's and its contacts' pictures are no
// longer its own in the avatar manager, so those no other profile uses go (the application's
// profile-deletion hook calls it).
class QXContactsProfileAvatars {
public:
    static void uncacheAvatarsOfProfile(const std::shared_ptr<QXContextMutable>& context);
};
