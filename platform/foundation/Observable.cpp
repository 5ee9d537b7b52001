/*
 * Carries announced property changes from an object to whoever observes the key, on the announcing
 * thread. The first registration creates a registry that the object and its Observations share;
 * until then announcements are merely counted. A will-change records a pending entry with the old
 * value and the receivers of that moment; the matching did-change takes it out, reads the new
 * value and delivers to those receivers. A key path is built from two further registrations, one
 * on the first key and one on the object it leads to, the second remade when the first key
 * changes.
 */
#include "platform/foundation/Observable.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ObservationRegistry.h"

#include <algorithm>

namespace fnd {
namespace detail {

// A key-path registration: its head watches the first key on the registered object, its tail
// watches the rest of the path on the object the first key leads to.
struct PathState {
    // Id of the internal head in the same registry; remove needs it to take the head out along
    // with the path registration.
    std::uint64_t headId = 0;
    QString rest;
    std::mutex mutex; // guards tail and priorOldValues
    Observation tail;
    // Used as a stack, one entry per open change of the first key, so nested changes each get
    // their own old value back.
    std::vector<QVariant> priorOldValues;
};

namespace {

// Indexes 1 and 3 of [a, b, c, d] give [b, d]. An index past the end is skipped, so the result can
// be shorter than the index set.
QVariantList kvoObjectsAtIndexes(const QVariant& collection, const IndexSet& indexes)
{
    const QVariantList all = collection.toList();
    QVariantList picked;
    picked.reserve(indexes.count());
    for (qsizetype index : indexes) {
        if (index < all.size())
            picked.append(all.at(index));
    }
    return picked;
}

bool kvoAnyWants(const std::vector<std::shared_ptr<Registration>>& receivers, ObservingOption option)
{
    return std::any_of(receivers.begin(), receivers.end(),
                       [option](const auto& r) { return r->options.testFlag(option); });
}

// Points the tail at the object the first key leads to now; with no such object, or once the
// registration has ended, the tail becomes empty. The rest may itself be a path, in which case
// observe builds a head and tail on the next object, so "a.b.c" is followed one object at a time.
void kvoRehookPath(const std::shared_ptr<Registration>& registration,
                   const std::shared_ptr<ObservationRegistry>& registry, Observable* owner)
{
    PathState& state = *registration->path;
    Observation tail;
    if (registration->active.load()) {
        if (auto next = observableFromVariant(owner->valueForKey(registration->key))) {
            // Weak, because the registration owns the tail, which keeps the next object's registry
            // and so this handler alive; strong pointers would close a cycle.
            std::weak_ptr<Registration> weakRegistration = registration;
            std::weak_ptr<ObservationRegistry> weakRegistry = registry;
            ObservingOptions tailOptions = registration->options;
            // The initial notice for the whole path comes from add; passing Initial on would send
            // another at every rehook.
            tailOptions.setFlag(ObservingOption::Initial, false);
            tail = next->observe(state.rest, tailOptions,
                                 [weakRegistration, weakRegistry](const KeyValueChange& change) {
                                     auto r = weakRegistration.lock();
                                     auto reg = weakRegistry.lock();
                                     // Reports the object the path was registered on, not the
                                     // intermediate one; the change itself is passed on as it
                                     // came.
                                     if (r && reg)
                                         ObservationRegistry::deliver(*r, reg->currentOwner(), change);
                                 });
        }
    }
    // Ending the former tail locks another object's registry and may destroy a handler, so it has
    // to outlive the locked block below.
    Observation previous;
    {
        std::lock_guard lock(state.mutex);
        previous = std::move(state.tail);
        state.tail = std::move(tail);
    }
    // `previous` ends here, outside every lock.
}

// Handler of the internal head, called before and after a change of the first key. For
// "contact.showName" it reads the old name through the old contact and the new name through the
// new one. It builds a fresh change, so the head's own indexes and values do not reach the
// observer.
void kvoPathHeadChanged(const std::weak_ptr<Registration>& weakRegistration,
                        const std::weak_ptr<ObservationRegistry>& weakRegistry, const KeyValueChange& change)
{
    auto registration = weakRegistration.lock();
    auto registry = weakRegistry.lock();
    if (!registration || !registry || !registration->active.load())
        return;
    Observable* owner = registry->currentOwner();
    if (!owner)
        return;
    PathState& state = *registration->path;
    const ObservingOptions options = registration->options;

    if (change.isPrior) {
        KeyValueChange prior;
        prior.isPrior = true;
        if (options.testFlag(ObservingOption::Old))
            prior.oldValue = owner->valueForKeyPath(registration->keyPath);
        {
            std::lock_guard lock(state.mutex);
            // Pushed even when Old was not asked for, as an invalid value, so that pushes and pops
            // stay paired.
            state.priorOldValues.push_back(prior.oldValue);
        }
        if (options.testFlag(ObservingOption::Prior))
            ObservationRegistry::deliver(*registration, owner, prior);
        return;
    }

    KeyValueChange after;
    {
        std::lock_guard lock(state.mutex);
        // The stack is empty when a did-change came without a will-change; the old value then
        // stays unset.
        if (!state.priorOldValues.empty()) {
            after.oldValue = state.priorOldValues.back();
            state.priorOldValues.pop_back();
        }
    }
    // Done before delivery, so that if the observer changes the last key from inside this notice,
    // the new object's tail already hears it.
    kvoRehookPath(registration, registry, owner);
    if (options.testFlag(ObservingOption::New))
        after.newValue = owner->valueForKeyPath(registration->keyPath);
    ObservationRegistry::deliver(*registration, owner, after);
}

} // namespace

Observable* ObservationRegistry::currentOwner() const
{
    std::lock_guard lock(mutex);
    return owner;
}

// Path registrations are left out because their internal heads are in the same list and act for
// them. The shared pointers keep a receiver alive if it is removed while the caller is still
// delivering.
std::vector<std::shared_ptr<Registration>> ObservationRegistry::receiversFor(const QString& key) const
{
    std::vector<std::shared_ptr<Registration>> receivers;
    std::lock_guard lock(mutex);
    for (const auto& r : registrations) {
        if (!r->isPath && r->active.load() && r->key == key)
            receivers.push_back(r);
    }
    return receivers;
}

// Handlers run without a lock taken here; observer objects are called under their link's mutex, so
// `observer` can't be cleared under that mutex by another thread during the call. The mutex is
// recursive, so a callback may cause further notices to the same observer.
void ObservationRegistry::deliver(const Registration& registration, Observable* object,
                                  const KeyValueChange& change)
{
    if (!registration.active.load())
        return;
    if (registration.handler) {
        registration.handler(change);
        return;
    }
    auto link = registration.link.lock();
    if (!link)
        return;
    std::lock_guard lock(link->mutex);
    // Checked again because the registration may have been removed while this thread waited for
    // the link's mutex.
    if (link->observer && registration.active.load())
        link->observer->observeValueForKeyPathOfObjectChangeContext(registration.keyPath, object, change,
                                                                    registration.context);
}

// Lists the registration, builds head and tail for a path, runs the hook and then sends the
// initial notice. All this happens before the id is returned, so a handler can run before its
// caller holds the Observation.
std::uint64_t ObservationRegistry::add(std::shared_ptr<Registration> registration)
{
    Observable* target = nullptr;
    {
        std::lock_guard lock(mutex);
        registration->id = nextId++;
        target = owner;
        if (target)
            registrations.push_back(registration);
    }
    // The observable is gone: the id is still handed out, but it matches no entry, so a later
    // remove does nothing.
    if (!target) {
        registration->active = false;
        return registration->id;
    }

    if (registration->isPath) {
        auto state = std::make_shared<PathState>();
        // For "contact.showName" the key has 7 characters, so mid(8) leaves "showName".
        state->rest = registration->keyPath.mid(registration->key.size() + 1);
        registration->path = state;

        auto head = std::make_shared<Registration>();
        head->keyPath = head->key = registration->key;
        head->internal = true;
        // Prior makes the head hear the will-change, while the old value can still be read through
        // the path.
        head->options = ObservingOption::Prior;
        std::weak_ptr<Registration> weakRegistration = registration;
        std::weak_ptr<ObservationRegistry> weakRegistry = weak_from_this();
        head->handler = [weakRegistration, weakRegistry](const KeyValueChange& change) {
            kvoPathHeadChanged(weakRegistration, weakRegistry, change);
        };
        state->headId = add(head);
        kvoRehookPath(registration, shared_from_this(), target);
    }

    // The head is skipped, so the object is told once per path registration, not twice.
    if (!registration->internal)
        target->didAddObserverForKey(registration->key, registration->options);

    if (registration->options.testFlag(ObservingOption::Initial)) {
        KeyValueChange initial;
        if (registration->options.testFlag(ObservingOption::New))
            initial.newValue = target->valueForKeyPath(registration->keyPath);
        deliver(*registration, target, initial);
    }
    return registration->id;
}

// An id that is no longer listed is ignored, so ending a registration twice has no effect.
void ObservationRegistry::remove(std::uint64_t id)
{
    std::vector<std::shared_ptr<Registration>> removed;
    {
        std::lock_guard lock(mutex);
        auto take = [&](std::uint64_t which) {
            auto at = std::find_if(registrations.begin(), registrations.end(),
                                   [which](const auto& r) { return r->id == which; });
            if (at == registrations.end())
                return;
            (*at)->active = false;
            // Moved out instead of destroyed here, because a handler's captures may run code of
            // their own when they go; that waits until the lock is released.
            removed.push_back(std::move(*at));
            registrations.erase(at);
        };
        take(id);
        if (!removed.empty() && removed.front()->path)
            take(removed.front()->path->headId);
    }
    for (const auto& r : removed) {
        if (r->path) {
            // Declared before the lock, so it is destroyed after it: the tail ends its
            // registration on the next object with the path mutex already free.
            Observation tail;
            std::lock_guard lock(r->path->mutex);
            tail = std::move(r->path->tail);
        }
    }
    // Registrations (and the tails moved out above) end here, outside the registry's lock.
}

void ObservationRegistry::clear()
{
    std::vector<std::shared_ptr<Registration>> removed;
    std::vector<PendingChange> dropped;
    {
        std::lock_guard lock(mutex);
        // Observations can keep the registry alive beyond its owner. With a null owner, add makes
        // new registrations inactive and kvoBegin and kvoEnd deliver nothing.
        owner = nullptr;
        removed.swap(registrations);
        dropped.swap(pending);
    }
    for (const auto& r : removed) {
        // A delivery in progress may still hold these registrations in its receiver list; deliver
        // skips them once they are inactive.
        r->active = false;
        if (r->path) {
            Observation tail;
            std::lock_guard lock(r->path->mutex);
            tail = std::move(r->path->tail);
        }
    }
}

} // namespace detail

// ---- Observation ----

Observation::Observation(std::shared_ptr<detail::ObservationRegistry> registry, std::uint64_t id)
    : registry_(std::move(registry)), id_(id)
{
}

Observation::Observation(Observation&& other) noexcept
    : registry_(std::move(other.registry_)), id_(other.id_)
{
    other.id_ = 0;
}

// Ends the registration held so far before taking over the other one; the emptied source then has
// nothing to end.
Observation& Observation::operator=(Observation&& other) noexcept
{
    if (this != &other) {
        reset();
        registry_ = std::move(other.registry_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

Observation::~Observation()
{
    reset();
}

void Observation::reset()
{
    // Taken out of the member first, so a nested reset finds nothing to end, while the local
    // pointer keeps the registry alive through remove.
    auto registry = std::move(registry_);
    registry_.reset();
    if (registry)
        registry->remove(id_);
    id_ = 0;
}

// Also false once the observed object is gone, since clear empties the list.
bool Observation::isActive() const
{
    if (!registry_)
        return false;
    std::lock_guard lock(registry_->mutex);
    return std::any_of(registry_->registrations.begin(), registry_->registrations.end(),
                       [this](const auto& r) { return r->id == id_ && r->active.load(); });
}

// ---- Observable ----

namespace {

std::shared_ptr<detail::Registration> kvoMakeRegistration(const QString& keyPath, ObservingOptions options)
{
    auto registration = std::make_shared<detail::Registration>();
    registration->keyPath = keyPath;
    const qsizetype dot = keyPath.indexOf(QLatin1Char('.'));
    // A path needs text on both sides of its first dot: "contact.showName" is one, while ".x" and
    // "x." are kept whole as plain keys.
    registration->isPath = dot > 0 && dot + 1 < keyPath.size();
    registration->key = registration->isPath ? keyPath.left(dot) : keyPath;
    registration->options = options;
    return registration;
}

} // namespace

Observable::Observable() = default;

// The registry and the count of unheard will-changes are left at their defaults, not copied.
Observable::Observable(const Observable& other) : KeyValueCoding(other) {}

Observable& Observable::operator=(const Observable& other)
{
    KeyValueCoding::operator=(other);
    return *this;
}

// The derived parts are already destroyed here, so clear must not read values or send notices; it
// just ends the registrations.
Observable::~Observable()
{
    if (const auto registry = this->registry())
        registry->clear();
}

std::shared_ptr<detail::ObservationRegistry> Observable::ensureRegistry()
{
    auto current = registry();
    if (current)
        return current;
    auto made = std::make_shared<detail::ObservationRegistry>();
    // Set before the registry is published, since add turns away registrations when there is no
    // owner.
    made->owner = this;
    // Another thread may register at the same moment: one registry wins, both use it.
    if (registry_.compare_exchange_strong(current, made, std::memory_order_acq_rel))
        return made;
    // The failed exchange has loaded the winning registry into `current`, and `made` is dropped.
    return current;
}

// Holds the observer's link weakly, so registering does not keep it alive. Repeated registrations
// are not merged, and each needs its own removal.
void Observable::addObserver(KeyValueObserver* observer, const QString& keyPath, ObservingOptions options,
                             void* context)
{
    if (!observer || keyPath.isEmpty())
        return;
    auto registration = kvoMakeRegistration(keyPath, options);
    registration->link = observer->link_;
    registration->context = context;
    ensureRegistry()->add(std::move(registration));
}

namespace {

// Searches from the back to find the newest match and compares links, not observer addresses.
// Handler registrations have no link, so they are not matched.
void kvoRemoveLatest(detail::ObservationRegistry& registry, KeyValueObserver* observer,
                     const std::shared_ptr<detail::ObserverLink>& link, const QString& keyPath,
                     bool matchContext, void* context)
{
    if (!observer)
        return;
    std::uint64_t found = 0;
    {
        std::lock_guard lock(registry.mutex);
        for (auto it = registry.registrations.rbegin(); it != registry.registrations.rend(); ++it) {
            const auto& r = *it;
            if (!r->internal && r->keyPath == keyPath && r->link.lock() == link
                && (!matchContext || r->context == context)) {
                found = r->id;
                break;
            }
        }
    }
    // Ids start at 1, so 0 means that nothing matched.
    if (found)
        registry.remove(found);
}

} // namespace

void Observable::removeObserver(KeyValueObserver* observer, const QString& keyPath)
{
    const auto registry = this->registry();
    if (observer && registry)
        kvoRemoveLatest(*registry, observer, observer->link_, keyPath, false, nullptr);
}

// A null context matches only registrations made with a null context, unlike the form without this
// argument.
void Observable::removeObserver(KeyValueObserver* observer, const QString& keyPath, void* context)
{
    const auto registry = this->registry();
    if (observer && registry)
        kvoRemoveLatest(*registry, observer, observer->link_, keyPath, true, context);
}

// An empty path or handler gives back an Observation that holds nothing and reports itself
// inactive.
Observation Observable::observe(const QString& keyPath, ObservingOptions options, Handler handler)
{
    if (keyPath.isEmpty() || !handler)
        return {};
    auto registration = kvoMakeRegistration(keyPath, options);
    registration->handler = std::move(handler);
    auto registry = ensureRegistry();
    const std::uint64_t id = registry->add(std::move(registration));
    return Observation(std::move(registry), id);
}

// Key paths count through their heads, which carry a handler. A listed registration whose observer
// link has expired does not count.
bool Observable::hasObserversForKey(const QString& key) const
{
    const auto registry = this->registry();
    if (!registry)
        return false;
    const auto receivers = registry->receiversFor(key);
    return std::any_of(receivers.begin(), receivers.end(), [](const auto& r) {
        return r->handler || !r->link.expired();
    });
}

void Observable::didAddObserverForKey(const QString&, ObservingOptions) {}

namespace {

// Must run before the data changes, as it reads the old value. Set mutations take it from the
// objects passed in, indexed changes from the affected positions, and others from the whole key.
// Insertions have no old value. The receivers are fixed here, so a registration made before the
// did-change misses this change.
void kvoBegin(Observable& self, detail::ObservationRegistry& registry, const QString& key,
                     KeyValueChange::Kind kind, const IndexSet* indexes, const QVariantList* setObjects)
{
    detail::PendingChange pending;
    pending.key = key;
    pending.kind = kind;
    if (indexes)
        pending.indexes = *indexes;
    pending.setMutation = setObjects != nullptr;
    if (setObjects)
        pending.objects = *setObjects;
    pending.receivers = registry.receiversFor(key);

    if (detail::kvoAnyWants(pending.receivers, ObservingOption::Old)) {
        if (setObjects) {
            if (kind == KeyValueChange::Removal)
                pending.oldValue = *setObjects;
        } else if (indexes) {
            if (kind == KeyValueChange::Removal || kind == KeyValueChange::Replacement)
                pending.oldValue = detail::kvoObjectsAtIndexes(self.valueForKey(key), *indexes);
        } else {
            pending.oldValue = self.valueForKey(key);
        }
    }

    // Collected now because `pending` is moved into the registry before the prior notices are
    // sent; the old value is copied below for the same reason.
    std::vector<std::shared_ptr<detail::Registration>> priorReceivers;
    for (const auto& r : pending.receivers) {
        if (r->options.testFlag(ObservingOption::Prior))
            priorReceivers.push_back(r);
    }
    KeyValueChange prior;
    prior.kind = kind;
    prior.indexes = pending.indexes;
    prior.isPrior = true;
    const QVariant oldValue = pending.oldValue;
    {
        std::lock_guard lock(registry.mutex);
        if (!registry.owner)
            return;
        // Recorded before the prior notices, so if an observer announces the same key again, that
        // inner change lies on top and is closed first. The lock is released before delivery.
        registry.pending.push_back(std::move(pending));
    }
    for (const auto& r : priorReceivers) {
        prior.oldValue = r->options.testFlag(ObservingOption::Old) ? oldValue : QVariant();
        detail::ObservationRegistry::deliver(*r, &self, prior);
    }
}

// Must run after the data changed. Mirrors kvoBegin: the new value exists for insertions,
// replacements and whole-value changes, not for removals.
void kvoEnd(Observable& self, detail::ObservationRegistry& registry, const QString& key,
                   KeyValueChange::Kind kind, const IndexSet* indexes, const QVariantList* setObjects)
{
    detail::PendingChange pending;
    bool found = false;
    {
        std::lock_guard lock(registry.mutex);
        // Searched from the back, by key: after will a, will b, will a, the first did a closes the
        // third entry and leaves the other two open.
        for (auto it = registry.pending.rbegin(); it != registry.pending.rend(); ++it) {
            if (it->key == key) {
                pending = std::move(*it);
                // A reverse iterator's base is one element further on, so the next one's base is
                // the entry itself.
                registry.pending.erase(std::next(it).base());
                found = true;
                break;
            }
        }
        if (!registry.owner)
            return;
    }
    // With no recorded entry, the current receivers are told the new value, and the old value
    // stays unset.
    if (!found) {
        qCDebug(lcQX) << "didChange without willChange for key" << key;
        pending.receivers = registry.receiversFor(key);
    }

    KeyValueChange change;
    change.kind = kind;
    if (indexes)
        change.indexes = *indexes;
    QVariant newValue;
    if (detail::kvoAnyWants(pending.receivers, ObservingOption::New)) {
        if (setObjects) {
            if (kind == KeyValueChange::Insertion)
                newValue = *setObjects;
        } else if (indexes) {
            if (kind == KeyValueChange::Insertion || kind == KeyValueChange::Replacement)
                newValue = detail::kvoObjectsAtIndexes(self.valueForKey(key), *indexes);
        } else {
            newValue = self.valueForKey(key);
        }
    }
    // One change object is reused, so both values are set anew for each receiver and nobody gets a
    // value they did not ask for. If an observer destroys the object, clear deactivates the
    // remaining receivers and deliver passes over them.
    for (const auto& r : pending.receivers) {
        change.newValue = r->options.testFlag(ObservingOption::New) ? newValue : QVariant();
        change.oldValue = r->options.testFlag(ObservingOption::Old) ? pending.oldValue : QVariant();
        detail::ObservationRegistry::deliver(*r, &self, change);
    }
}

} // namespace

// Counts will-changes without their keys; returning true also tells the caller that there is no
// registry to use.
bool Observable::beginUnheard(const std::shared_ptr<detail::ObservationRegistry>& registry)
{
    if (registry)
        return false;
    ++unrecordedWills_;
    return true;
}

// Example: will k is announced with no registry (count 1), then k is observed. The next did k
// finds no pending entry, lowers the count to 0 and stays silent. Had another will k come after
// the registration, the first did k would be delivered and the second silenced.
bool Observable::endUnheard(const std::shared_ptr<detail::ObservationRegistry>& registry, const QString& key)
{
    if (!registry) {
        // A did-change without any will-change must not take the unsigned count below zero.
        if (unrecordedWills_ > 0)
            --unrecordedWills_;
        return true;
    }
    if (unrecordedWills_ == 0)
        return false;
    // The registry came after the will-change: unless this did-change has a will of its own
    // on record, it closes one that nobody heard.
    {
        std::lock_guard lock(registry->mutex);
        for (const auto& pending : registry->pending) {
            if (pending.key == key)
                return false;
        }
    }
    --unrecordedWills_;
    return true;
}

void Observable::willChangeValueForKey(const QString& key)
{
    auto registry = this->registry();
    if (beginUnheard(registry))
        return;
    kvoBegin(*this, *registry, key, KeyValueChange::Setting, nullptr, nullptr);
}

void Observable::didChangeValueForKey(const QString& key)
{
    // The registry may lose its owner while observers run; keep it alive for the whole delivery.
    auto registry = this->registry();
    if (endUnheard(registry, key))
        return;
    kvoEnd(*this, *registry, key, KeyValueChange::Setting, nullptr, nullptr);
}

void Observable::willChangeValuesAtIndexesForKey(KeyValueChange::Kind kind, const IndexSet& indexes,
                                                 const QString& key)
{
    auto registry = this->registry();
    if (beginUnheard(registry))
        return;
    kvoBegin(*this, *registry, key, kind, &indexes, nullptr);
}

void Observable::didChangeValuesAtIndexesForKey(KeyValueChange::Kind kind, const IndexSet& indexes,
                                                const QString& key)
{
    auto registry = this->registry();
    if (endUnheard(registry, key))
        return;
    kvoEnd(*this, *registry, key, kind, &indexes, nullptr);
}

void Observable::willChangeValueForKeyWithSetMutationUsingObjects(const QString& key, KeyValueChange::Kind kind,
                                                                  const QVariantList& objects)
{
    auto registry = this->registry();
    if (beginUnheard(registry))
        return;
    // Only insertions and removals have a meaningful object list; the other kinds are announced as
    // a whole-value change and read through valueForKey.
    if (kind == KeyValueChange::Setting || kind == KeyValueChange::Replacement)
        kvoBegin(*this, *registry, key, KeyValueChange::Setting, nullptr, nullptr);
    else
        kvoBegin(*this, *registry, key, kind, nullptr, &objects);
}

void Observable::didChangeValueForKeyWithSetMutationUsingObjects(const QString& key, KeyValueChange::Kind kind,
                                                                 const QVariantList& objects)
{
    auto registry = this->registry();
    if (endUnheard(registry, key))
        return;
    // Has to choose the same form as the will-change, so that old and new values describe the same
    // thing.
    if (kind == KeyValueChange::Setting || kind == KeyValueChange::Replacement)
        kvoEnd(*this, *registry, key, KeyValueChange::Setting, nullptr, nullptr);
    else
        kvoEnd(*this, *registry, key, kind, nullptr, &objects);
}

} // namespace fnd
