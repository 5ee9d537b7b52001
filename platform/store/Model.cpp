/*
 * Collects entity declarations and resolves them into a finalised model. addEntity and
 * copyDeclarations only gather declarations in entities_; finalize derives ids, ancestry, property
 * indexes, inverses and hashes from them and fills the name-ordered list sorted_. entityNamed,
 * entityVersionHashesByName and entitiesForConfiguration read sorted_, so they find nothing before
 * finalize has succeeded. Copying and merging go back to the bare declarations, and merging runs
 * finalize on the union.
 */
#include "platform/store/Model.h"

#include "platform/store/Errors.h"
#include "platform/store/ModelSchema.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace store {

namespace {

fnd::Error modelError(const QString& text)
{
    return makeError(ErrorCode::InvalidModel, text);
}

// Hashes a text made of the entity's own declarations, so a change to a parent's properties alters
// the parent's hash but not this one. Optional flags, indexes, defaults, delete rules and the
// class name are left out, and changing them keeps the hash. A to-one chat to ChatsChat with the
// inverse messages adds ;relationship:chat:ChatsChat:one:messages. Any edit to the format of this
// text changes the hashes of unchanged entities, which then no longer match those kept in existing
// stores.
QByteArray computeVersionHash(const Entity& entity)
{
    QByteArray text;
    text += "entity:" + entity.name().toUtf8();
    text += ";parent:" + entity.parentEntityName().toUtf8();
    text += ";abstract:" + QByteArray(entity.isAbstract() ? "1" : "0");
    text += ";modifier:" + entity.versionHashModifier().toUtf8();
    // Transient attributes are skipped because they get no column; sorting by name keeps the order
    // of declaration out of the hash.
    std::vector<const Attribute*> attributes;
    for (const Attribute& a : entity.declaredAttributes()) {
        if (!a.transient)
            attributes.push_back(&a);
    }
    std::sort(attributes.begin(), attributes.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const Attribute* a : attributes)
        text += ";attribute:" + a->name.toUtf8() + ":" + attributeTypeName(a->type);
    std::vector<const Relationship*> relationships;
    for (const Relationship& r : entity.declaredRelationships())
        relationships.push_back(&r);
    std::sort(relationships.begin(), relationships.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const Relationship* r : relationships) {
        text += ";relationship:" + r->name.toUtf8() + ":" + r->destinationEntityName.toUtf8() + ":"
            + (r->toMany ? "many" : "one") + ":" + r->inverseName.toUtf8();
    }
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

} // namespace

std::shared_ptr<Model> Model::create()
{
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<Model>(new Model());
}

Entity& Model::addEntity(const QString& name)
{
    // Entities are held by unique_ptr, so a returned reference stays valid while more entities are
    // added.
    for (auto& e : entities_) {
        if (e->name() == name)
            return *e;
    }
    entities_.push_back(std::make_unique<Entity>(name));
    return *entities_.back();
}

// Runs in stages that each need the one before: parents, ancestry, kinds, property lists,
// inverses, hashes, storage. After a failure it can be called again, since the first loop clears
// what an earlier attempt derived.
std::optional<fnd::Error> Model::finalize()
{
    if (finalized_)
        return std::nullopt;

    QHash<QString, Entity*> byName;
    std::vector<Entity*> sorted;
    for (auto& e : entities_) {
        if (e->name_.isEmpty())
            return modelError(QStringLiteral("An entity has no name."));
        if (byName.contains(e->name_))
            return modelError(QStringLiteral("Entity %1 is declared twice.").arg(e->name_));
        byName.insert(e->name_, e.get());
        sorted.push_back(e.get());
        e->parent_ = nullptr;
        e->root_ = e.get();
        e->subentities_.clear();
        e->kinds_.clear();
        e->attributes_.clear();
        e->relationships_.clear();
        e->attributeIndex_.clear();
        e->relationshipIndex_.clear();
    }
    std::sort(sorted.begin(), sorted.end(), [](Entity* a, Entity* b) { return a->name_ < b->name_; });

    for (std::size_t i = 0; i < sorted.size(); ++i) {
        Entity* e = sorted[i];
        e->model_ = this;
        // Ids count from 1 in name order, whatever the order of declaration: entities declared as
        // B, A, C get 2, 1, 3. Adding an entity shifts the ids of those that sort after it, so an
        // id cannot be carried over to another model.
        e->id_ = int(i) + 1;
        if (!e->parentName_.isEmpty()) {
            Entity* parent = byName.value(e->parentName_);
            if (!parent)
                return modelError(QStringLiteral("Entity %1 has an unknown parent %2.").arg(e->name_, e->parentName_));
            e->parent_ = parent;
        }
    }
    for (Entity* e : sorted) {
        int depth = 0;
        const Entity* top = e;
        while (top->parent_) {
            top = top->parent_;
            // A valid chain has at most size - 1 steps, so a longer walk proves a cycle: if A and
            // B are each other's parent, the third step exceeds 2. This must be found here, as the
            // recursions below would not end on a cycle.
            if (++depth > int(sorted.size()))
                return modelError(QStringLiteral("Entity %1 is its own ancestor.").arg(e->name_));
        }
        e->root_ = top;
        if (e->parent_)
            const_cast<Entity*>(e->parent_)->subentities_.push_back(e);
    }

    // Lists the entity itself, then the kinds of each subentity. If A has the subentities B and C,
    // and B has D, A's list is A, B, D, C. A filled list is never empty, as it holds at least its
    // own entity, so an empty one means not yet collected.
    std::function<void(Entity*)> collectKinds = [&](Entity* e) {
        e->kinds_.push_back(e);
        for (const Entity* sub : e->subentities_) {
            Entity* s = const_cast<Entity*>(sub);
            if (s->kinds_.empty())
                collectKinds(s);
            e->kinds_.insert(e->kinds_.end(), s->kinds_.begin(), s->kinds_.end());
        }
    };
    for (Entity* e : sorted) {
        if (e->kinds_.empty())
            collectKinds(e);
    }

    // Properties, parents before children so inherited properties keep their indexes.
    QSet<Entity*> built;
    // The recursive lambda returns nothing, so the first error is kept here and stops further
    // work.
    std::optional<fnd::Error> failure;
    std::function<void(Entity*)> buildProperties = [&](Entity* e) {
        if (built.contains(e) || failure)
            return;
        if (e->parent_) {
            buildProperties(const_cast<Entity*>(e->parent_));
            // Inherited properties come first: if body is attribute 0 of the parent, it is 0 in
            // each child too. The pointers lead into the declaring entity's own vectors, so adding
            // declarations later could leave them dangling.
            e->attributes_ = e->parent_->attributes_;
            e->relationships_ = e->parent_->relationships_;
        }
        for (const Attribute& a : e->declaredAttributes_)
            e->attributes_.push_back(&a);
        for (const Relationship& r : e->declaredRelationships_)
            e->relationships_.push_back(&r);
        // One set serves both loops, so a name is unique across attributes and relationships,
        // inherited ones included.
        QSet<QString> names;
        for (std::size_t i = 0; i < e->attributes_.size(); ++i) {
            const QString& n = e->attributes_[i]->name;
            if (n.isEmpty() || names.contains(n)) {
                failure = modelError(QStringLiteral("Entity %1 has a duplicate or empty property %2.").arg(e->name_, n));
                return;
            }
            names.insert(n);
            e->attributeIndex_.insert(n, int(i));
        }
        for (std::size_t i = 0; i < e->relationships_.size(); ++i) {
            const QString& n = e->relationships_[i]->name;
            if (n.isEmpty() || names.contains(n)) {
                failure = modelError(QStringLiteral("Entity %1 has a duplicate or empty property %2.").arg(e->name_, n));
                return;
            }
            names.insert(n);
            e->relationshipIndex_.insert(n, int(i));
        }
        built.insert(e);
    };
    for (Entity* e : sorted)
        buildProperties(e);
    if (failure)
        return failure;

    // Needs the property lists of all entities, because an inverse is looked up on the
    // destination, which may come later in name order.
    for (Entity* e : sorted) {
        for (Relationship& r : e->declaredRelationships_) {
            Entity* destination = byName.value(r.destinationEntityName);
            if (!destination)
                return modelError(QStringLiteral("Relationship %1.%2 has an unknown destination %3.")
                                      .arg(e->name_, r.name, r.destinationEntityName));
            r.destination = destination;
            r.inverse = nullptr;
            if (r.inverseName.isEmpty())
                continue;
            const Relationship* inverse = destination->relationshipNamed(r.inverseName);
            if (!inverse)
                return modelError(QStringLiteral("Relationship %1.%2 has an unknown inverse %3.")
                                      .arg(e->name_, r.name, r.inverseName));
            // Looked up by name because the inverse's own destination pointer may not be set yet.
            // Kinship in either direction is accepted, so an inverse may lead to an ancestor or a
            // subentity of e.
            const Entity* back = byName.value(inverse->destinationEntityName);
            if (!back || (!e->isKindOfEntity(back) && !back->isKindOfEntity(e)))
                return modelError(QStringLiteral("The inverse of %1.%2 does not lead back to %1.").arg(e->name_, r.name));
            r.inverse = inverse;
        }
    }

    for (Entity* e : sorted) {
        e->versionHash_ = computeVersionHash(*e);
        // Inherited properties count too. A to-many relationship never makes an entity mandatory,
        // since it can be empty.
        e->hasMandatory_ = false;
        for (const Attribute* a : e->attributes_)
            e->hasMandatory_ |= !a->optional && !a->transient;
        for (const Relationship* r : e->relationships_)
            e->hasMandatory_ |= !r->optional && !r->toMany;
    }

    // ModelSchema::build reads the entities through sorted_, so it has to be filled first; on an
    // error it is emptied again.
    sorted_.assign(sorted.begin(), sorted.end());
    if (auto error = ModelSchema::build(*this)) {
        sorted_.clear();
        return error;
    }
    finalized_ = true;
    return std::nullopt;
}

const Entity* Model::entityNamed(const QString& name) const
{
    // The binary search relies on finalize having sorted by the same name comparison.
    auto found = std::lower_bound(sorted_.begin(), sorted_.end(), name,
                                  [](const Entity* e, const QString& n) { return e->name() < n; });
    return found != sorted_.end() && (*found)->name() == name ? *found : nullptr;
}

QVariantMap Model::entityVersionHashesByName() const
{
    QVariantMap hashes;
    for (const Entity* e : sorted_)
        hashes.insert(e->name(), e->versionHash());
    return hashes;
}

QStringList Model::configurations() const
{
    // Reads entities_ rather than sorted_, so it also works before finalize and gives the names in
    // the order they first appear.
    QStringList names;
    for (const auto& e : entities_) {
        for (const QString& c : e->configurations()) {
            if (!names.contains(c))
                names.append(c);
        }
    }
    return names;
}

std::vector<const Entity*> Model::entitiesForConfiguration(const QString& configuration) const
{
    std::vector<const Entity*> found;
    for (const Entity* e : sorted_) {
        if (e->configurations().contains(configuration))
            found.push_back(e);
    }
    return found;
}

// Copies only what was declared. Destination and inverse pointers that come along with a
// relationship are set anew when finalize runs on this model.
void Model::copyDeclarations(const Model& from)
{
    for (const auto& source : from.entities_) {
        Entity& e = addEntity(source->name());
        e.className_ = source->className_;
        e.parentName_ = source->parentName_;
        e.hashModifier_ = source->hashModifier_;
        e.configurations_ = source->configurations_;
        e.abstract_ = source->abstract_;
        e.declaredAttributes_ = source->declaredAttributes_;
        e.compoundIndexes_ = source->compoundIndexes_;
        for (const Relationship& r : source->declaredRelationships_)
            e.addRelationship(r);
    }
}

std::shared_ptr<Model> Model::copy() const
{
    auto model = create();
    model->copyDeclarations(*this);
    return model;
}

Result<std::shared_ptr<Model>> Model::modelByMergingModels(const std::vector<std::shared_ptr<const Model>>& models)
{
    auto merged = create();
    QSet<QString> names;
    for (const auto& model : models) {
        if (!model)
            continue;
        for (const auto& e : model->entities_) {
            // Checked before copying, because addEntity would return the entity already there and
            // the second declaration would be written over the first.
            if (names.contains(e->name()))
                return modelError(QStringLiteral("Entity %1 is in more than one of the merged models.").arg(e->name()));
            names.insert(e->name());
        }
        merged->copyDeclarations(*model);
    }
    if (auto error = merged->finalize())
        return *error;
    return merged;
}

} // namespace store
