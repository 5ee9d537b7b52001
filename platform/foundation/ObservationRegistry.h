#pragma once

// Internal to the key-value observing implementation (Observable, KeyValueObserver).

#include "platform/foundation/Observable.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace fnd::detail {

// The observer side of observer-object registrations: observables hold it weakly and call through
// it only while `observer` is set; the observer clears it when destroyed.
struct ObserverLink {
    std::recursive_mutex mutex;
    KeyValueObserver* observer = nullptr;
};

struct PathState;

struct Registration {
    std::uint64_t id = 0;
    QString keyPath;          // as registered
    QString key;              // its first key
    bool isPath = false;      // keyPath has more than one key
    bool internal = false;    // the head of a path registration
    ObservingOptions options;
    std::weak_ptr<ObserverLink> link; // observer-object form
    void* context = nullptr;
    Observable::Handler handler;      // handler form
    std::shared_ptr<PathState> path;
    std::atomic<bool> active{true};
};

// One announced change between its will- and did-change calls.
struct PendingChange {
    QString key;
    KeyValueChange::Kind kind = KeyValueChange::Setting;
    IndexSet indexes;
    bool setMutation = false;
    QVariantList objects;
    QVariant oldValue;
    std::vector<std::shared_ptr<Registration>> receivers;
};

struct ObservationRegistry : std::enable_shared_from_this<ObservationRegistry> {
    mutable std::recursive_mutex mutex;
    Observable* owner = nullptr; // null once the observable is gone
    std::vector<std::shared_ptr<Registration>> registrations;
    std::vector<PendingChange> pending;
    std::uint64_t nextId = 1;

    // Adds a registration (and, for a key path, its head and tail) and sends the initial notice.
    std::uint64_t add(std::shared_ptr<Registration> registration);
    // Takes a registration (and its path parts) out; safe at any time.
    void remove(std::uint64_t id);
    // Ends every registration; called when the owner goes away.
    void clear();

    std::vector<std::shared_ptr<Registration>> receiversFor(const QString& key) const;
    static void deliver(const Registration& registration, Observable* object, const KeyValueChange& change);
    Observable* currentOwner() const;
};

} // namespace fnd::detail
