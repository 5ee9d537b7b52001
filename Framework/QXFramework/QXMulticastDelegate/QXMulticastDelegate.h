#pragma once

#include "Framework/QXFramework/QXMulticastDelegate/QXMulticastDelegateProxy.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

// Lets one event source have many observers of one delegate protocol: each event sent through
// `invoke` reaches every observer, synchronously and in the order in which they were added.
// The list never keeps an observer alive; one that is gone is skipped and forgotten.
//
// Changes made by observers while an event is delivered (adding or removing themselves or
// others) take effect from the next event: the delivery walks the observers as they stood
// when it began, and holds each of them until it has ended.
//
// No lock: the list is used and changed on one thread (the main thread).
template <class Delegate>
class QXMulticastDelegate {
public:
    QXMulticastDelegate() = default;
    QXMulticastDelegate(const QXMulticastDelegate&) = delete;
    QXMulticastDelegate& operator=(const QXMulticastDelegate&) = delete;

    // Appends the observer unless it is already in the list (then its place is kept).
    // A null observer is ignored.
    void addDelegate(const std::shared_ptr<Delegate>& observer)
    {
        if (!observer)
            return;
        dropExpired();
        if (indexOf(observer.get()) != entries_.end())
            return;
        entries_.emplace_back(observer);
    }

    // Removes the observer; nothing happens when it is not in the list. Takes a plain
    // pointer so that an observer can remove itself from its destructor.
    void removeDelegate(const Delegate* observer)
    {
        dropExpired();
        if (!observer)
            return;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [observer](const Entry& e) { return e.standsFor(observer); }),
                       entries_.end());
    }
    void removeDelegate(const std::shared_ptr<Delegate>& observer) { removeDelegate(observer.get()); }

    void removeAllDelegates() { entries_.clear(); }

    // The number of observers in the list that still exist.
    quint32 count() const
    {
        return static_cast<quint32>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const Entry& e) { return !e.isGone(); }));
    }

    // Sends one event to every observer: `invoke(&Delegate::operation, arguments...)`. The same
    // arguments reach each observer unchanged (passed on as they are, never moved from).
    template <class... Params, class... Args>
    void invoke(void (Delegate::*operation)(Params...), Args&&... arguments) const
    {
        std::vector<std::shared_ptr<Delegate>> snapshot;
        snapshot.reserve(entries_.size());
        for (const Entry& entry : entries_)
            if (auto observer = entry.proxyObject())
                snapshot.push_back(std::move(observer));
        for (const auto& observer : snapshot)
            ((*observer).*operation)(arguments...);
    }

private:
    using Entry = QXMulticastDelegateProxy<Delegate>;

    typename std::vector<Entry>::const_iterator indexOf(const Delegate* observer) const
    {
        return std::find_if(entries_.begin(), entries_.end(),
                            [observer](const Entry& e) { return e.standsFor(observer); });
    }

    // An observer that was destroyed without removing itself leaves an entry whose address
    // may be taken by a new object: drop such entries before comparing addresses.
    void dropExpired()
    {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const Entry& e) { return e.isGone(); }),
                       entries_.end());
    }

    std::vector<Entry> entries_;
};
