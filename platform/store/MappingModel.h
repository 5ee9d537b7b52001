#pragma once

#include "platform/store/Result.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace store {

class Entity;
class Model;

// How the data of one model's store becomes the data of another's, inferred from names: an
// entity keeps its rows when the destination has an entity of the same name in the same
// hierarchy; an attribute keeps its values when the destination entity has one of the same name
// and a compatible type (the same type, or numbers to numbers); a relationship keeps its links
// when it has the same name, destination and cardinality. Anything else is dropped; what is new
// starts empty or with its default value. Inference fails when a destination attribute that must
// have a value has neither a source nor a default, or a type changes incompatibly.
class MappingModel {
public:
    struct EntityMapping {
        const Entity* source = nullptr;
        const Entity* destination = nullptr;
        std::vector<int> attributeSources;    // per destination attribute: source attribute or -1
        std::vector<int> relationshipSources; // per destination relationship: source relationship or -1
    };

    // `sourceEntityNames`, when not empty, limits the mapping to those source entities (the rest
    // of the source store is dropped).
    static Result<std::shared_ptr<MappingModel>> inferredMappingModelForSourceModelDestinationModel(
        std::shared_ptr<const Model> source, std::shared_ptr<const Model> destination,
        const QStringList& sourceEntityNames = {});

    const std::shared_ptr<const Model>& sourceModel() const { return source_; }
    const std::shared_ptr<const Model>& destinationModel() const { return destination_; }
    const std::vector<EntityMapping>& entityMappings() const { return mappings_; }

private:
    std::shared_ptr<const Model> source_;
    std::shared_ptr<const Model> destination_;
    std::vector<EntityMapping> mappings_;
};

} // namespace store
