#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>

namespace ui {

// A screen's watch on the keyboard's will-show and will-hide notifications (default centre),
// kept as a member: the handlers are called on the owner while it is alive, and the watch ends
// with stop() or with the member.
class KeyboardObservation {
public:
    template <class Owner>
    void start(const std::shared_ptr<Owner>& owner, void (Owner::*willShow)(const fnd::Notification&),
               void (Owner::*willHide)(const fnd::Notification&))
    {
        std::weak_ptr<Owner> weak = owner;
        startWith([weak, willShow](const fnd::Notification& n) {
            if (const auto strong = weak.lock())
                ((*strong).*willShow)(n);
        },
                  [weak, willHide](const fnd::Notification& n) {
                      if (const auto strong = weak.lock())
                          ((*strong).*willHide)(n);
                  });
    }
    // Does nothing while already started.
    void startWith(fnd::NotificationCenter::Observer willShow, fnd::NotificationCenter::Observer willHide);
    void stop();
    bool isObserving() const { return observing_; }

private:
    fnd::ObserverRegistration willShow_;
    fnd::ObserverRegistration willHide_;
    bool observing_ = false;
};

} // namespace ui
