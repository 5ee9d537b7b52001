#pragma once

#include "platform/store/ObjectID.h"

#include <QHash>

#include <vector>

namespace store {

// The members of a to-many relationship: a set of object IDs that keeps the order in which
// members were added (loaded members first, in key order), with constant-time lookup,
// insertion and removal.
//
// Most relationships hold a handful of members (a contact's attributes, a chat's partners) and
// thousands of objects hold one each: up to kIndexFrom members are found by a scan of the list
// alone, and the hash index is built only once a set grows past that, so a small set costs one
// small allocation instead of a hash table's.
class ObjectIDSet {
public:
    static constexpr std::size_t kIndexFrom = 16;

    ObjectIDSet() = default;

    bool contains(const ObjectID& id) const;
    bool insert(const ObjectID& id);
    bool remove(const ObjectID& id);
    void clear();
    qsizetype size() const { return qsizetype(count_); }
    bool isEmpty() const { return count_ == 0; }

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
    bool isIndexed() const { return !index_.isEmpty(); }
    std::vector<ObjectID>::const_iterator scan(const ObjectID& id) const;
    void buildIndex();
    void compact();

    // Removed members leave a null ID until the next compaction while indexed; unindexed, they
    // are taken out at once.
    std::vector<ObjectID> items_;
    QHash<ObjectID, std::size_t> index_; // member → its place in items_ + 1; empty while small
    std::size_t count_ = 0;
};

} // namespace store
