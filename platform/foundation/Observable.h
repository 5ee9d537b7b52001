#pragma once

#include "platform/foundation/KeyValueChange.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/KeyValueObserver.h"

#include <QString>
#include <QVariantList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace fnd {

namespace detail {
struct ObservationRegistry;
}

// Ends one registration made with Observable::observe when reset or destroyed. Safe to reset or
// destroy after the observed object is gone, and from inside the registration's own handler.
class Observation {
public:
    Observation() = default;
    Observation(Observation&& other) noexcept;
    Observation& operator=(Observation&& other) noexcept;
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation();

    void reset();
    bool isActive() const;

private:
    friend class Observable;
    Observation(std::shared_ptr<detail::ObservationRegistry> registry, std::uint64_t id);
    std::shared_ptr<detail::ObservationRegistry> registry_;
    std::uint64_t id_ = 0;
};

// The base of every object whose properties can be observed by key (store objects, models, UI
// models). The one key-value observing mechanism of the system.
//
// Announcing changes: a setter brackets its change with willChangeValueForKey(key) and
// didChangeValueForKey(key) (or uses changeValueForKey); a to-many relation uses the indexed
// (ordered) or set forms below so observers learn the kind of change and the objects concerned.
// Derived keys are announced the same way, by hand, by whoever changes what they derive from.
// Nothing is announced automatically. Pairs may nest (different keys, or the same key); each
// did-change pairs with the latest unmatched will-change of the same key.
//
// Observing: addObserver (a KeyValueObserver, dropped automatically when the
// observer is destroyed) or observe (a handler, ended by the returned Observation). Key paths
// may go through to-one relations ("contact.showName", "notificationCenter.qx-chats"): the
// observer hears of a change of any object on the way (kind Setting, values read through the
// whole path) and of the last key itself (with that change's kind and indexes); when an
// intermediate object is replaced the observation moves to the new one.
//
// Notices are delivered synchronously on the thread that announced the change, to the
// registrations in the order they were made. A registration removed during delivery receives
// nothing more; one added during delivery hears from the next change on. An observable that
// is destroyed while observed simply stops notifying; its observers may still remove their
// registrations afterwards.
class Observable : public KeyValueCoding {
public:
    using Handler = std::function<void(const KeyValueChange& change)>;

    Observable();
    Observable(const Observable& other);            // the copy has no observers
    Observable& operator=(const Observable& other); // keeps this object's observers
    ~Observable() override;

    // Registration of an observer object. The same observer may register the same path more than once
    // (with different contexts); each registration is notified.
    void addObserver(KeyValueObserver* observer, const QString& keyPath, ObservingOptions options = {},
                     void* context = nullptr);
    // Removes the latest registration of `observer` for `keyPath` (any context), or for `keyPath`
    // with that `context`. Nothing when there is none.
    void removeObserver(KeyValueObserver* observer, const QString& keyPath);
    void removeObserver(KeyValueObserver* observer, const QString& keyPath, void* context);

    // Handler-style registration; the handler is called until the Observation ends.
    [[nodiscard]] Observation observe(const QString& keyPath, ObservingOptions options, Handler handler);

    // Whether any registration (direct or through a key path) listens to `key` of this object.
    bool hasObserversForKey(const QString& key) const;

    // Announcing a whole-value change (kind Setting).
    void willChangeValueForKey(const QString& key);
    void didChangeValueForKey(const QString& key);

    // Announcing a change of an ordered to-many relation whose valueForKey is a QVariantList:
    // the objects at `indexes` are read before (Removal, Replacement) and after (Insertion,
    // Replacement) the change, for the observers that asked for old or new values.
    void willChangeValuesAtIndexesForKey(KeyValueChange::Kind kind, const IndexSet& indexes,
                                         const QString& key);
    void didChangeValuesAtIndexesForKey(KeyValueChange::Kind kind, const IndexSet& indexes,
                                        const QString& key);

    // Announcing a change of an unordered (set) to-many relation: Insertion of `objects` (they
    // become newValue) or Removal of `objects` (they become oldValue). Setting behaves as
    // willChangeValueForKey / didChangeValueForKey. The same kind and objects go to both calls.
    void willChangeValueForKeyWithSetMutationUsingObjects(const QString& key, KeyValueChange::Kind kind,
                                                          const QVariantList& objects);
    void didChangeValueForKeyWithSetMutationUsingObjects(const QString& key, KeyValueChange::Kind kind,
                                                         const QVariantList& objects);

    // A setter in one line: announces a change of `key` around `field = value`.
    template <class T, class U>
    void changeValueForKey(const QString& key, T& field, U&& value)
    {
        willChangeValueForKey(key);
        field = std::forward<U>(value);
        didChangeValueForKey(key);
    }

protected:
    // Called after a registration for `key` (the first key of its path) was added to this object,
    // outside any lock: an object that computes a key lazily may start watching its sources.
    virtual void didAddObserverForKey(const QString& key, ObservingOptions options);

private:
    friend class Observation;
    friend struct detail::ObservationRegistry;
    // Made by the first registration: most objects (store rows by the thousand) are never
    // observed, and an announcement nobody can hear costs nothing without one.
    std::shared_ptr<detail::ObservationRegistry> registry() const { return registry_.load(std::memory_order_acquire); }
    std::shared_ptr<detail::ObservationRegistry> ensureRegistry();
    // Announcements without a registry: true when the will- or did-change is to go unheard.
    bool beginUnheard(const std::shared_ptr<detail::ObservationRegistry>& registry);
    bool endUnheard(const std::shared_ptr<detail::ObservationRegistry>& registry, const QString& key);
    std::atomic<std::shared_ptr<detail::ObservationRegistry>> registry_;
    // Will-changes announced while there was no registry yet, not matched by a did-change: a
    // registration made in between must not hear their did-changes (it did not hear the wills).
    std::uint32_t unrecordedWills_ = 0;
};

} // namespace fnd
