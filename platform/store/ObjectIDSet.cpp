/*
 * Keeps members in a vector in the order they were added, and adds a hash index from ID to place
 * once the set outgrows a scan. While indexed, a removal blanks its slot instead of shifting the
 * rest, so the places in the index stay right until compaction closes the gaps. count_ therefore
 * counts members, not slots.
 */
#include "platform/store/ObjectIDSet.h"

#include <algorithm>

namespace store {

std::vector<ObjectID>::const_iterator ObjectIDSet::scan(const ObjectID& id) const
{
    return std::find(items_.cbegin(), items_.cend(), id);
}

bool ObjectIDSet::contains(const ObjectID& id) const
{
    if (id.isNull())
        return false;
    if (isIndexed())
        return index_.contains(id);
    return scan(id) != items_.cend();
}

bool ObjectIDSet::insert(const ObjectID& id)
{
    if (id.isNull())
        return false;
    if (!isIndexed()) {
        if (scan(id) != items_.cend())
            return false;
        items_.push_back(id);
        ++count_;
        // The 17th member triggers the index; the first 16 are found by scanning.
        if (count_ > kIndexFrom)
            buildIndex();
        return true;
    }
    std::size_t& place = index_[id]; // a place + 1; 0 for a member just added
    if (place != 0)
        return false;
    place = items_.size() + 1;
    items_.push_back(id);
    ++count_;
    return true;
}

bool ObjectIDSet::remove(const ObjectID& id)
{
    if (id.isNull())
        return false;
    if (!isIndexed()) {
        const auto found = scan(id);
        if (found == items_.cend())
            return false;
        items_.erase(found);
        --count_;
        return true;
    }
    auto found = index_.find(id);
    if (found == index_.end())
        return false;
    items_[found.value() - 1] = ObjectID();
    index_.erase(found);
    --count_;
    // With 33 slots, the removal that leaves 16 members compacts (32 < 33), and the index is then
    // dropped.
    if (items_.size() > 32 && count_ * 2 < items_.size())
        compact();
    return true;
}

void ObjectIDSet::clear()
{
    items_.clear();
    index_.clear();
    count_ = 0;
}

void ObjectIDSet::buildIndex()
{
    index_.reserve(qsizetype(items_.size()));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Null slots can be here: removing all of 17 indexed members empties the index without
        // compacting, and the blanks stay in the list as it grows again.
        if (!items_[i].isNull())
            index_.insert(items_[i], i + 1);
    }
}

void ObjectIDSet::compact()
{
    std::vector<ObjectID> kept;
    kept.reserve(count_);
    for (ObjectID& id : items_) {
        if (!id.isNull())
            kept.push_back(std::move(id));
    }
    items_.swap(kept);
    // Every place may have moved, so the old index must go before a new one is built.
    index_.clear();
    // A set that shrank back to a few members goes on without its index.
    if (count_ > kIndexFrom)
        buildIndex();
}

std::vector<ObjectID> ObjectIDSet::toVector() const
{
    std::vector<ObjectID> out;
    out.reserve(count_);
    forEach([&](const ObjectID& id) { out.push_back(id); });
    return out;
}

bool ObjectIDSet::operator==(const ObjectIDSet& other) const
{
    // Equal sizes plus every member found in the other set is enough; order does not count.
    if (size() != other.size())
        return false;
    for (const ObjectID& id : items_) {
        if (!id.isNull() && !other.contains(id))
            return false;
    }
    return true;
}

} // namespace store
