/*
 * Pairs destination entities with source entities by name and records, for each destination
 * attribute and relationship, the index of its source or -1. The walk goes over the destination,
 * so a source entity without a namesake gets no mapping. An unusable attribute or a changed
 * hierarchy ends the inference with an error, while a relationship that does not fit just stays at
 * -1.
 */
#include "platform/store/MappingModel.h"

#include "platform/store/Errors.h"
#include "platform/store/Model.h"

namespace store {

namespace {

bool isNumeric(AttributeType type)
{
    return isIntegerType(type) || type == AttributeType::Double;
}

// Integer64 to Double passes because both are numeric; String to Integer64 does not, and makes the
// inference fail.
bool compatible(AttributeType from, AttributeType to)
{
    return from == to || (isNumeric(from) && isNumeric(to));
}

fnd::Error mappingError(const QString& text)
{
    return makeError(ErrorCode::InferredMappingModel, text);
}

} // namespace

Result<std::shared_ptr<MappingModel>> MappingModel::inferredMappingModelForSourceModelDestinationModel(
    std::shared_ptr<const Model> source, std::shared_ptr<const Model> destination, const QStringList& sourceEntityNames)
{
    if (!source || !destination || !source->isFinalized() || !destination->isFinalized())
        return mappingError(QStringLiteral("A mapping needs two finalised models."));
    auto mapping = std::make_shared<MappingModel>();
    // Shared ownership keeps both models alive for the bare Entity pointers held in the mappings.
    mapping->source_ = source;
    mapping->destination_ = destination;
    for (const Entity* d : destination->entities()) {
        const Entity* s = source->entityNamed(d->name());
        // An entity outside the caller's list is handled like a new one: it gets a mapping without
        // a source.
        if (s && !sourceEntityNames.isEmpty() && !sourceEntityNames.contains(s->name()))
            s = nullptr;
        EntityMapping m;
        m.source = s;
        m.destination = d;
        m.attributeSources.assign(std::size_t(d->attributeCount()), -1);
        m.relationshipSources.assign(std::size_t(d->relationshipCount()), -1);
        for (int i = 0; i < d->attributeCount(); ++i) {
            const Attribute& a = d->attributeAt(i);
            if (a.transient)
                continue;
            const int si = s ? s->indexOfAttribute(a.name) : -1;
            // A transient source attribute counts as no source, so the default-value test below
            // applies.
            if (si >= 0 && !s->attributeAt(si).transient) {
                if (!compatible(s->attributeAt(si).type, a.type))
                    return mappingError(QStringLiteral("%1.%2 changes its type from %3 to %4.")
                                            .arg(d->name(), a.name, QLatin1String(attributeTypeName(s->attributeAt(si).type)),
                                                 QLatin1String(attributeTypeName(a.type))));
                m.attributeSources[std::size_t(i)] = si;
            } else if (s && !a.optional && (!a.defaultValue.isValid() || a.defaultValue.isNull())) {
                // Only an entity with a source can fail here: a new one has no old rows needing a
                // value.
                return mappingError(QStringLiteral("%1.%2 must have a value but has no source and no default.")
                                        .arg(d->name(), a.name));
            }
        }
        for (int i = 0; i < d->relationshipCount(); ++i) {
            const Relationship& r = d->relationshipAt(i);
            const int si = s ? s->indexOfRelationship(r.name) : -1;
            if (si < 0)
                continue;
            const Relationship& sr = s->relationshipAt(si);
            // Storage must agree too, since links are copied column to column or join table to
            // join table.
            if (sr.toMany == r.toMany && sr.destinationEntityName == r.destinationEntityName
                && s->relationshipStorage(si) == d->relationshipStorage(i))
                m.relationshipSources[std::size_t(i)] = si;
        }
        if (s && s->rootEntity()->name() != d->rootEntity()->name())
            return mappingError(QStringLiteral("%1 moves to another entity hierarchy.").arg(d->name()));
        mapping->mappings_.push_back(std::move(m));
    }
    return mapping;
}

} // namespace store
