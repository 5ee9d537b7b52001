#pragma once

#include <QString>

namespace store {

class Entity;

// What deleting the source object does to the objects of a relationship.
enum class DeleteRule {
    NoAction, // nothing; the destinations keep pointing at the deleted object until they change
    Nullify,  // the deleted object is taken out of each destination's inverse relationship
    Cascade,  // the destinations are deleted too
    Deny,     // the save fails (error 1600) while the relationship still has destinations
};

struct Relationship {
    QString name;
    QString destinationEntityName;
    QString inverseName; // empty when the relationship has no inverse
    bool toMany = false;
    DeleteRule deleteRule = DeleteRule::Nullify;
    bool optional = true; // a non-optional to-one must be set when saved

    // Filled in when the model is finalised.
    const Entity* destination = nullptr;
    const Relationship* inverse = nullptr;
};

} // namespace store
