/*
 * Keeps the avatar manager and its maker in one slot guarded by a mutex. The maker is copied out
 * and run unlocked, so it may call setShared() without a deadlock.
 */
#include "accounts/QXAvatarManagerInterface.h"

#include <mutex>

namespace {

struct Slot {
    std::mutex mutex;
    QXAvatarManagerInterface::Maker maker;
    std::shared_ptr<QXAvatarManagerInterface> manager;
};

Slot& slot()
{
    static Slot instance;
    return instance;
}

} // namespace

void QXAvatarManagerInterface::setMaker(Maker maker)
{
    std::lock_guard lock(slot().mutex);
    slot().maker = std::move(maker);
}

std::shared_ptr<QXAvatarManagerInterface> QXAvatarManagerInterface::shared()
{
    Maker maker;
    {
        std::lock_guard lock(slot().mutex);
        if (slot().manager || !slot().maker)
            return slot().manager;
        maker = slot().maker;
    }
    auto made = maker();
    std::lock_guard lock(slot().mutex);
    // A manager stored while the maker ran wins, and the new one is dropped.
    if (!slot().manager)
        slot().manager = std::move(made);
    return slot().manager;
}

void QXAvatarManagerInterface::setShared(std::shared_ptr<QXAvatarManagerInterface> manager)
{
    // Declared before the lock, so the old manager is released only after the mutex is unlocked.
    std::shared_ptr<QXAvatarManagerInterface> previous;
    std::lock_guard lock(slot().mutex);
    previous = std::exchange(slot().manager, std::move(manager));
}
