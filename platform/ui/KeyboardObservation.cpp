/*
 * Registers and drops a pair of keyboard observers on the default notification centre, with
 * observing_ keeping a second start from replacing the handlers.
 */
#include "platform/ui/KeyboardObservation.h"

#include "platform/ui/Keyboard.h"

namespace ui {

void KeyboardObservation::startWith(fnd::NotificationCenter::Observer willShow, fnd::NotificationCenter::Observer willHide)
{
    if (observing_)
        return;
    observing_ = true;
    auto& center = fnd::NotificationCenter::defaultCenter();
    willShow_ = fnd::ObserverRegistration(center, center.addObserver(KeyboardWillShowNotification, nullptr, std::move(willShow)));
    willHide_ = fnd::ObserverRegistration(center, center.addObserver(KeyboardWillHideNotification, nullptr, std::move(willHide)));
}

void KeyboardObservation::stop()
{
    // Clearing the flag lets a later startWith() register a new pair of handlers.
    observing_ = false;
    willShow_.reset();
    willHide_.reset();
}

} // namespace ui
