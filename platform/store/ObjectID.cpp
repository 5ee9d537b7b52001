/*
 * Gives object IDs their text form and their equality, which holds across separately loaded models
 * of one store.
 */
#include "platform/store/ObjectID.h"

#include "platform/store/Entity.h"

namespace store {

const QString& ObjectID::storeIdentifier() const
{
    static const QString none;
    return space_ ? space_->storeIdentifier : none;
}

QString ObjectID::URIRepresentation() const
{
    if (!entity_)
        return {};
    return QStringLiteral("x-qxstore://%1/%2/p%3").arg(storeIdentifier(), entity_->name()).arg(pk_);
}

bool ObjectID::operator==(const ObjectID& other) const
{
    // Null IDs equal each other and nothing else.
    if (!entity_ || !other.entity_)
        return !entity_ && !other.entity_;
    if (pk_ != other.pk_)
        return false;
    if (space_ != other.space_ && storeIdentifier() != other.storeIdentifier())
        return false;
    // Comparing root entities makes an ID made with a subentity equal to one made with its parent
    // for the same key.
    const Entity* a = entity_->rootEntity();
    const Entity* b = other.entity_->rootEntity();
    return a == b || a->name() == b->name(); // two models of one store
}

} // namespace store
