#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace store {

class Entity;
class Model;

// What the IDs of one store share: the model their entities belong to (kept alive by the IDs)
// and the store's UUID (empty while the coordinator has no store).
struct ObjectIDSpace {
    std::shared_ptr<const Model> model;
    QString storeIdentifier;
};

// The identity of one stored object: its store, its entity and its key. Permanent from the
// moment the object is inserted (the coordinator hands keys out; the save that first writes one
// reserves it in the store), so it can be
// kept, passed between threads and contexts, and written down in its text form
// ("x-qxstore://<store UUID>/<entity>/p<key>"). An ID made while its coordinator has no store is
// temporary (negative key, no store) and cannot be saved.
class ObjectID {
public:
    ObjectID() = default;
    ObjectID(const Entity* entity, std::shared_ptr<const ObjectIDSpace> space, std::int64_t primaryKey)
        : entity_(entity), space_(std::move(space)), pk_(primaryKey) {}

    bool isNull() const { return !entity_; }
    explicit operator bool() const { return !isNull(); }
    const Entity* entity() const { return entity_; }
    const QString& storeIdentifier() const;
    std::int64_t primaryKey() const { return pk_; }
    bool isTemporaryID() const { return pk_ < 0; }
    const std::shared_ptr<const ObjectIDSpace>& space() const { return space_; }

    QString URIRepresentation() const;

    // Equal IDs name the same row: the same store, the same entity hierarchy and key.
    bool operator==(const ObjectID& other) const;
    bool operator!=(const ObjectID& other) const { return !(*this == other); }
    std::size_t hash() const { return std::hash<std::int64_t>()(pk_); }

private:
    const Entity* entity_ = nullptr;
    std::shared_ptr<const ObjectIDSpace> space_;
    std::int64_t pk_ = 0;
};

inline std::size_t qHash(const ObjectID& id, std::size_t seed = 0) noexcept
{
    return id.hash() ^ seed;
}

} // namespace store

template <>
struct std::hash<store::ObjectID> {
    std::size_t operator()(const store::ObjectID& id) const noexcept { return id.hash(); }
};
