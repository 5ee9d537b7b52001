/*
 * Drops one profile's contacts' avatars and then its own from the avatar manager, doing nothing
 * without a manager or a profile.
 */
#include "modules/contacts/list/QXContactsProfileAvatars.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"

void QXContactsProfileAvatars::uncacheAvatarsOfProfile(const std::shared_ptr<QXContextMutable>& context)
{
    const auto manager = QXAvatarManagerInterface::shared();
    const auto profile = context ? context->profile() : nullptr;
    // Each removal below is made under the profile's own number, so an empty number ends the work.
    if (!manager || !profile || profile->qxId().isEmpty())
        return;
    const QString own = profile->qxId();
    if (const auto contacts = context->contactsManager())
        for (const auto& contact : contacts->contactsWithValidUin())
            manager->uncacheAvatarsForUinProfileUin(contact->uinString(), own);
    manager->uncacheAvatarsForUinProfileUin(own, own);
}
