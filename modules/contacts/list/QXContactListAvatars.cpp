/*
 * Keeps the one shared avatar look-up in a function-local static, empty until set; shared() hands
 * out a counted reference.
 */
#include "modules/contacts/list/QXContactListAvatars.h"

namespace {

std::shared_ptr<QXContactListAvatars>& sharedSlot()
{
    static std::shared_ptr<QXContactListAvatars> avatars;
    return avatars;
}

} // namespace

std::shared_ptr<QXContactListAvatars> QXContactListAvatars::shared()
{
    return sharedSlot();
}

void QXContactListAvatars::setShared(std::shared_ptr<QXContactListAvatars> avatars)
{
    sharedSlot() = std::move(avatars);
}
