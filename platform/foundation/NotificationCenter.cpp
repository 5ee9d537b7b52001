/*
 * Delivers posted notifications to registered observers, on the posting thread and in the order
 * they were added. Adding, removing and the snapshot taken by post() share entries_ under mutex_,
 * but observers are called with the mutex released, so they may add, remove or post themselves.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace fnd {

struct NotificationCenter::Entry {
    Token token = 0;
    QString name;
    const void* object = nullptr;
    // Tells "no owner was given" from "the owner is gone", since an empty weak_ptr also reads as
    // expired.
    bool weak = false;
    std::weak_ptr<const void> owner;
    Observer observer;
    // Atomic because post() reads it without holding mutex_.
    std::atomic<bool> removed{false};

    // An empty name matches every name and a null object every object, so an entry with both
    // receives everything.
    bool matches(const Notification& n) const
    {
        return (name.isEmpty() || name == n.name) && (!object || object == n.object);
    }
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: registrations held by other process-wide objects may end after exit begins.
    static auto* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const void* object,
                                                          Observer observer)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->object = object;
    entry->observer = std::move(observer);
    std::lock_guard lock(mutex_);
    entry->token = nextToken_++;
    entries_.push_back(entry);
    return entry->token;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const void* object,
                                                          std::weak_ptr<const void> owner,
                                                          Observer observer)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->object = object;
    entry->weak = true;
    entry->owner = std::move(owner);
    entry->observer = std::move(observer);
    std::lock_guard lock(mutex_);
    entry->token = nextToken_++;
    entries_.push_back(entry);
    return entry->token;
}

// An unknown token does nothing. A call to the observer already under way on another thread is not
// waited for, so it may still be running when this returns.
void NotificationCenter::removeObserver(Token token)
{
    // Holds the entry until the lock is released, so that destroying the observer and its captures
    // does not happen under mutex_.
    std::shared_ptr<Entry> removed;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [token](const auto& e) { return e->token == token; });
        if (it == entries_.end())
            return;
        removed = *it;
        removed->removed = true;
        entries_.erase(it);
    }
}

void NotificationCenter::post(const Notification& notification)
{
    // Deliver to a snapshot: observers added meanwhile wait for the next post, and the
    // `removed` flag stops an observer removed by an earlier one in this post.
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
        std::lock_guard lock(mutex_);
        // Observers whose owner has gone are dropped here, at the next post of any name.
        std::erase_if(entries_, [](const auto& e) { return e->weak && e->owner.expired(); });
        snapshot.reserve(entries_.size());
        for (const auto& e : entries_)
            if (e->matches(notification))
                snapshot.push_back(e);
    }
    for (const auto& e : snapshot) {
        if (e->removed)
            continue;
        if (e->weak) {
            auto owner = e->owner.lock(); // kept alive for the call
            if (!owner)
                continue;
            e->observer(notification);
        } else {
            e->observer(notification);
        }
    }
}

void NotificationCenter::post(const QString& name, const void* object, QVariantMap userInfo)
{
    post(Notification{name, object, std::move(userInfo), {}});
}

} // namespace fnd
