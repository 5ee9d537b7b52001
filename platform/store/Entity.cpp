/*
 * Collects an entity's declaration through chained setters and answers name lookups on the
 * finished entity. The setters fill only the declared side and return the entity itself, so calls
 * can be strung together. The lookups read attributes_, relationships_ and parent_, which the
 * setters leave untouched: a property just declared is not found until finalising has filled those
 * lists. Relationships and parents are declared by name, so entities can refer to ones that are
 * declared later.
 */
#include "platform/store/Entity.h"

#include "platform/store/Model.h"

namespace store {

const char* attributeTypeName(AttributeType type)
{
    switch (type) {
    case AttributeType::Integer16: return "Integer16";
    case AttributeType::Integer32: return "Integer32";
    case AttributeType::Integer64: return "Integer64";
    case AttributeType::Boolean: return "Boolean";
    case AttributeType::Double: return "Double";
    case AttributeType::String: return "String";
    case AttributeType::Date: return "Date";
    case AttributeType::Binary: return "Binary";
    case AttributeType::Array: return "Array";
    case AttributeType::Dictionary: return "Dictionary";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. With no default
    // case, a compiler can warn when a new type is not listed.
    return "?";
}

// Boolean counts as an integer here; Date does not.
bool isIntegerType(AttributeType type)
{
    return type == AttributeType::Integer16 || type == AttributeType::Integer32
        || type == AttributeType::Integer64 || type == AttributeType::Boolean;
}

Entity& Entity::setClassName(const QString& className)
{
    className_ = className;
    return *this;
}

Entity& Entity::setAbstract(bool abstract)
{
    abstract_ = abstract;
    return *this;
}

Entity& Entity::setParentEntityName(const QString& parent)
{
    parentName_ = parent;
    return *this;
}

Entity& Entity::setVersionHashModifier(const QString& modifier)
{
    hashModifier_ = modifier;
    return *this;
}

Entity& Entity::addIndex(const QStringList& keys)
{
    compoundIndexes_.push_back(keys);
    return *this;
}

Entity& Entity::addConfiguration(const QString& configuration)
{
    // A repeated configuration is ignored, and the first mention keeps its place in the list.
    if (!configurations_.contains(configuration))
        configurations_.append(configuration);
    return *this;
}

Entity& Entity::addAttribute(Attribute attribute)
{
    declaredAttributes_.push_back(std::move(attribute));
    return *this;
}

Entity& Entity::addAttribute(const QString& name, AttributeType type)
{
    Attribute attribute;
    attribute.name = name;
    attribute.type = type;
    return addAttribute(std::move(attribute));
}

Entity& Entity::addRelationship(Relationship relationship)
{
    // A relationship copied from another entity may carry resolved pointers. They are cleared so
    // that the declaration rests on its names alone.
    relationship.destination = nullptr;
    relationship.inverse = nullptr;
    declaredRelationships_.push_back(std::move(relationship));
    return *this;
}

Entity& Entity::addToOne(const QString& name, const QString& destination, const QString& inverse, DeleteRule rule)
{
    Relationship r;
    r.name = name;
    r.destinationEntityName = destination;
    r.inverseName = inverse;
    r.toMany = false;
    r.deleteRule = rule;
    return addRelationship(std::move(r));
}

Entity& Entity::addToMany(const QString& name, const QString& destination, const QString& inverse, DeleteRule rule)
{
    Relationship r;
    r.name = name;
    r.destinationEntityName = destination;
    r.inverseName = inverse;
    r.toMany = true;
    r.deleteRule = rule;
    return addRelationship(std::move(r));
}

// Walks up the parents starting with this entity, so an entity is a kind of itself. A null `other`
// gives false, as the loop ends before null is compared.
bool Entity::isKindOfEntity(const Entity* other) const
{
    for (const Entity* e = this; e; e = e->parent_) {
        if (e == other)
            return true;
    }
    return false;
}

// Entities have a handful of properties: comparing names beats hashing them.
int Entity::indexOfAttribute(QStringView name) const
{
    // Up to 24 attributes are scanned without building a QString; from 25 on, the hash is asked.
    // Both ways must agree, so attributeIndex_ has to hold each name's position in attributes_.
    if (attributes_.size() > 24)
        return attributeIndex_.value(name.toString(), -1);
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
        if (attributes_[i]->name == name)
            return int(i);
    }
    return -1;
}

// Positions here are counted apart from those of attributes: index 0 can be valid in both lists.
int Entity::indexOfRelationship(QStringView name) const
{
    if (relationships_.size() > 24)
        return relationshipIndex_.value(name.toString(), -1);
    for (std::size_t i = 0; i < relationships_.size(); ++i) {
        if (relationships_[i]->name == name)
            return int(i);
    }
    return -1;
}

const Attribute* Entity::attributeNamed(const QString& name) const
{
    const int index = indexOfAttribute(name);
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. The pointer
    // still belongs to the entity's side, not to the caller.
    return index < 0 ? nullptr : attributes_[std::size_t(index)];
}

const Relationship* Entity::relationshipNamed(const QString& name) const
{
    const int index = indexOfRelationship(name);
    return index < 0 ? nullptr : relationships_[std::size_t(index)];
}

} // namespace store
