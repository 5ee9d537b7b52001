#pragma once

#include "platform/foundation/KeyValueChange.h"

#include <QString>

#include <memory>

namespace fnd {

class Observable;
namespace detail {
struct ObserverLink;
}

// The receiver of key-value notices added with Observable::addObserver. Observables never keep
// an observer alive and never call one that has been destroyed: an observer that goes away
// without removing itself is simply dropped. (A derived class whose destructor changes values
// it observes should call stopReceivingNotices() first, since its own part is gone by the time
// this base is destroyed.)
class KeyValueObserver {
public:
    KeyValueObserver();
    KeyValueObserver(const KeyValueObserver&);            // a copy observes nothing
    KeyValueObserver& operator=(const KeyValueObserver&); // keeps this observer's registrations
    virtual ~KeyValueObserver();

    // Called on the thread that made the change. `keyPath` is the path as registered, `object` the
    // object it was registered on, `context` the pointer given at registration. The default does
    // nothing; subclasses pass notices they don't handle to their base class.
    virtual void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, Observable* object,
                                                             const KeyValueChange& change,
                                                             void* context);

    // Drops every registration of this observer (on any object); no notice arrives afterwards.
    void stopReceivingNotices();

private:
    friend class Observable;
    std::shared_ptr<detail::ObserverLink> link_;
};

} // namespace fnd
