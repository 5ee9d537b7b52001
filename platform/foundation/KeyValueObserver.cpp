/*
 * Ties an observer to its registrations through a shared link that points back at it. Clearing
 * that pointer under the link's mutex, on destruction or in stopReceivingNotices(), cuts the old
 * registrations off.
 */
#include "platform/foundation/KeyValueObserver.h"

#include "platform/foundation/ObservationRegistry.h"

namespace fnd {

KeyValueObserver::KeyValueObserver() : link_(std::make_shared<detail::ObserverLink>())
{
    link_->observer = this;
}

KeyValueObserver::KeyValueObserver(const KeyValueObserver&) : KeyValueObserver() {}

KeyValueObserver& KeyValueObserver::operator=(const KeyValueObserver&)
{
    return *this;
}

KeyValueObserver::~KeyValueObserver()
{
    std::lock_guard lock(link_->mutex);
    link_->observer = nullptr;
}

void KeyValueObserver::observeValueForKeyPathOfObjectChangeContext(const QString&, Observable*,
                                                                   const KeyValueChange&, void*)
{
}

void KeyValueObserver::stopReceivingNotices()
{
    {
        // The lock ends before link_ is replaced, since that may destroy the old link together
        // with its mutex.
        std::lock_guard lock(link_->mutex);
        link_->observer = nullptr;
    }
    // Registrations made from now on use a fresh link.
    link_ = std::make_shared<detail::ObserverLink>();
    link_->observer = this;
}

} // namespace fnd
