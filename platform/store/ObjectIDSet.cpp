#include "platform/store/ObjectIDSet.h"

namespace store {

bool ObjectIDSet::insert(const ObjectID& id)
{
    if (id.isNull())
        return false;
    std::size_t& place = index_[id]; // a place + 1; 0 for a member just added
    if (place != 0)
        return false;
    place = items_.size() + 1;
    items_.push_back(id);
    return true;
}

bool ObjectIDSet::remove(const ObjectID& id)
{
    auto found = index_.find(id);
    if (found == index_.end())
        return false;
    items_[found.value() - 1] = ObjectID();
    index_.erase(found);
    if (items_.size() > 32 && std::size_t(index_.size()) * 2 < items_.size())
        compact();
    return true;
}

void ObjectIDSet::clear()
{
    items_.clear();
    index_.clear();
}

void ObjectIDSet::compact()
{
    std::vector<ObjectID> kept;
    kept.reserve(index_.size());
    for (ObjectID& id : items_) {
        if (!id.isNull()) {
            index_[id] = kept.size() + 1;
            kept.push_back(std::move(id));
        }
    }
    items_.swap(kept);
}

std::vector<ObjectID> ObjectIDSet::toVector() const
{
    std::vector<ObjectID> out;
    out.reserve(index_.size());
    forEach([&](const ObjectID& id) { out.push_back(id); });
    return out;
}

bool ObjectIDSet::operator==(const ObjectIDSet& other) const
{
    if (size() != other.size())
        return false;
    for (auto it = index_.cbegin(); it != index_.cend(); ++it) {
        if (!other.contains(it.key()))
            return false;
    }
    return true;
}

} // namespace store
