#pragma once

#include "platform/store/Entity.h"
#include "platform/store/Result.h"

#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace store {

// A managed-object model declared in C++:
//
//   auto model = store::Model::create();
//   model->addEntity("ChatsMessage").setAbstract(true)
//       .addAttribute("body", store::AttributeType::String)
//       .addToOne("chat", "ChatsChat", "messages");
//   model->addEntity("ChatsPlainTextMessage").setParentEntityName("ChatsMessage");
//   …
//   if (auto error = model->finalize()) …
//
// A model is changed only until it is finalised; coordinators, contexts and object IDs hold it
// as a shared, finalised model. Several models merge into one (the profile store's model is the
// merge of its modules' models).
class Model : public std::enable_shared_from_this<Model> {
public:
    static std::shared_ptr<Model> create();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Adds an entity (or returns the one of that name already declared).
    Entity& addEntity(const QString& name);

    // Resolves parents, inverses and destinations, numbers the entities, computes the version
    // hashes and the storage layout. An error names the first inconsistency; the model then
    // stays unfinalised. Calling it again on a finalised model does nothing.
    std::optional<fnd::Error> finalize();
    bool isFinalized() const { return finalized_; }

    // Entities in name order (finalised models).
    const std::vector<const Entity*>& entities() const { return sorted_; }
    const Entity* entityNamed(const QString& name) const;
    // Entity name → version hash (QByteArray), for the store's metadata.
    QVariantMap entityVersionHashesByName() const;
    QStringList configurations() const;
    std::vector<const Entity*> entitiesForConfiguration(const QString& configuration) const;

    // A new, unfinalised model with the same declarations (to change configurations, add
    // entities or merge).
    std::shared_ptr<Model> copy() const;
    // The union of the models' entities, finalised. Fails when two models declare an entity of
    // the same name or the union does not finalise.
    static Result<std::shared_ptr<Model>> modelByMergingModels(const std::vector<std::shared_ptr<const Model>>& models);

    // The declarations as bytes (kept in a store's metadata, so a store can be migrated without
    // the program keeping its old models) and back.
    QByteArray descriptionData() const;
    static Result<std::shared_ptr<Model>> modelFromDescriptionData(const QByteArray& data);

private:
    Model() = default;
    void copyDeclarations(const Model& from);

    std::vector<std::unique_ptr<Entity>> entities_;
    std::vector<const Entity*> sorted_;
    bool finalized_ = false;
};

} // namespace store
