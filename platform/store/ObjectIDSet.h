#pragma once

#include "platform/store/ObjectID.h"

#include <QHash>

#include <vector>

namespace store {

// The members of a to-many relationship: a set of object IDs that keeps the order in which
// members were added (loaded members first, in key order), with constant-time lookup,
// insertion and removal.
class ObjectIDSet {
public:
    ObjectIDSet() = default;

    bool contains(const ObjectID& id) const { return index_.contains(id); }
    bool insert(const ObjectID& id);
    bool remove(const ObjectID& id);
    void clear();
    qsizetype size() const { return qsizetype(index_.size()); }
    bool isEmpty() const { return index_.empty(); }

    std::vector<ObjectID> toVector() const;
    template <class F>
    void forEach(F&& f) const
    {
        for (const ObjectID& id : items_) {
            if (!id.isNull())
                f(id);
        }
    }

    bool operator==(const ObjectIDSet& other) const;
    bool operator!=(const ObjectIDSet& other) const { return !(*this == other); }

private:
    void compact();

    std::vector<ObjectID> items_; // removed members leave a null ID until the next compaction
    QHash<ObjectID, std::size_t> index_; // member → its place in items_ + 1
};

} // namespace store
