/*
 * Reads and writes a stored object's attributes and relationships by key, tells observers of
 * changes, and checks the object before a save. A key is turned into an index by the entity, and
 * that index picks the slot in values_ or relations_. Reads load a fault first and then take the
 * slot, while writes go to the Context, which gets this object and the index. The announce methods
 * bracket a change, so each start needs its matching end, and a per-thread list pairs the two. The
 * committed snapshot and the added and removed sets of a to-many are what changed and saved values
 * are worked out from.
 */
#include "platform/store/Object.h"

#include "platform/store/Context.h"
#include "platform/store/Errors.h"
#include "platform/store/ValueCodec.h"

#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/Log.h"

namespace store {

Object::Object() = default;

Object::~Object() = default;

// Gives one id per relationship, with whatever the unused toOne of a to-many holds, so positions
// match relationshipAt(i). changedValues relies on that same indexing when it reads the toOne list
// of a snapshot.
std::vector<ObjectID> Object::toOneValues() const
{
    std::vector<ObjectID> out;
    out.reserve(relations_.size());
    for (const Relation& r : relations_)
        out.push_back(r.toOne);
    return out;
}

// Empties the slots but keeps their number, so relationship indexes stay in range. Resetting many
// also drops its added and removed sets, and a null many means not loaded, not empty.
void Object::clearRelations()
{
    for (Relation& r : relations_) {
        r.toOne = ObjectID();
        r.many.reset();
    }
}

void Object::ensureLoaded() const
{
    // Without a context a fault stays a fault and values_ may have no slots, which is why the
    // attribute readers compare the index with its size afterwards.
    if ((flags_ & Fault) && context_)
        context_->fulfillFault(const_cast<Object&>(*this));
}

int Object::attributeIndexOrWarn(const QString& key) const
{
    const int index = entity_ ? entity_->indexOfAttribute(key) : -1;
    if (index < 0)
        qCWarning(lcQXStore).noquote() << "Entity" << (entity_ ? entity_->name() : QString()) << "has no attribute" << key;
    return index;
}

int Object::relationshipIndexOrWarn(const QString& key, bool toMany) const
{
    const int index = entity_ ? entity_->indexOfRelationship(key) : -1;
    // The order of the tests matters: without an entity the index is -1, so entity_ is not
    // dereferenced here. A key of the wrong kind, such as a to-many asked for as a to-one, counts
    // as missing.
    if (index < 0 || entity_->relationshipAt(index).toMany != toMany) {
        qCWarning(lcQXStore).noquote() << "Entity" << (entity_ ? entity_->name() : QString()) << "has no"
                                       << (toMany ? "to-many" : "to-one") << "relationship" << key;
        return -1;
    }
    return index;
}

void Object::didAddObserverForKey(const QString& key, fnd::ObservingOptions options)
{
    observed_ = true;
    fnd::Observable::didAddObserverForKey(key, options);
}

void Object::storedValueWillChangeForKey(const QString&) {}
void Object::storedValueDidChangeForKey(const QString&) {}

namespace {

// The changes announced to observers and not yet ended, by object and key, on this thread (a
// change is announced, made and ended in one call). An object may first be observed in the
// middle of a change (an observer of an inverse side takes it up): the end of a change is told
// only to whoever was told its start.
std::vector<std::pair<const Object*, QString>>& announcedChanges()
{
    thread_local std::vector<std::pair<const Object*, QString>> changes;
    return changes;
}

bool endAnnouncedChange(const Object* object, const QString& key)
{
    // Searches from the newest entry, so when changes of the same object and key are nested, the
    // inner end takes the inner start and leaves the outer one in place.
    auto& announced = announcedChanges();
    for (auto it = announced.rbegin(); it != announced.rend(); ++it)
        if (it->first == object && it->second == key) {
            // erase needs a forward iterator, and the base of a reverse iterator lies one past its
            // element, hence the step. With entries A, B, C and it at C, it.base() is the end of
            // the list and std::next(it).base() is C.
            announced.erase(std::next(it).base());
            return true;
        }
    return false;
}

} // namespace

void Object::announceWillChange(const QString& key)
{
    // The hook depends on its own switch, not on observed_, so a subclass can follow changes
    // nobody observes.
    if (notifiesStoredChanges_)
        storedValueWillChangeForKey(key);
    if (observed_) {
        // Recorded before the observers are told, so a change they make in response stacks its
        // entry above this one and ends first.
        announcedChanges().emplace_back(this, key);
        willChangeValueForKey(key);
    }
}

void Object::announceDidChange(const QString& key)
{
    if (notifiesStoredChanges_)
        storedValueDidChangeForKey(key);
    // Asks the list rather than observed_. If the first observer arrives between start and end,
    // observed_ is already true but no entry exists, so didChangeValueForKey is skipped. The entry
    // is gone before observers run, so a new change they start cannot be confused with this one.
    if (endAnnouncedChange(this, key))
        didChangeValueForKey(key);
}

namespace {

QVariantList variantsForIDs(Context* context, const std::vector<ObjectID>& ids)
{
    QVariantList list;
    if (!context)
        return list;
    // An id for which the context gives no object is left out, so the list can be shorter than
    // ids.
    for (const ObjectID& id : ids) {
        if (auto object = context->objectWithID(id))
            list.append(fnd::variantFromObject(object));
    }
    return list;
}

} // namespace

void Object::announceWillChangeSet(const QString& key, int kind, const std::vector<ObjectID>& ids)
{
    if (notifiesStoredChanges_)
        storedValueWillChangeForKey(key);
    // The ids are turned into objects inside this branch, so an unobserved object does not pay for
    // the lookups.
    if (observed_) {
        announcedChanges().emplace_back(this, key);
        willChangeValueForKeyWithSetMutationUsingObjects(key, fnd::KeyValueChange::Kind(kind), variantsForIDs(context_, ids));
    }
}

void Object::announceDidChangeSet(const QString& key, int kind, const std::vector<ObjectID>& ids)
{
    if (notifiesStoredChanges_)
        storedValueDidChangeForKey(key);
    // The entry holds just the object and key, so kind and ids must be passed again and the
    // objects are looked up afresh.
    if (endAnnouncedChange(this, key))
        didChangeValueForKeyWithSetMutationUsingObjects(key, fnd::KeyValueChange::Kind(kind), variantsForIDs(context_, ids));
}

// ---- Key-value coding ----

QVariant Object::valueForKey(const QString& key) const
{
    // Attributes are tried first, then relationships, and a key the entity does not know goes to
    // the base class without a warning. Without an entity the base class answers everything.
    if (!entity_)
        return fnd::Observable::valueForKey(key);
    const int attribute = entity_->indexOfAttribute(key);
    if (attribute >= 0) {
        ensureLoaded();
        // An object that could not be loaded may have fewer values than the entity has attributes;
        // an invalid QVariant is returned then.
        return attribute < int(values_.size()) ? values_[std::size_t(attribute)] : QVariant();
    }
    const int relationship = entity_->indexOfRelationship(key);
    if (relationship >= 0) {
        if (!entity_->relationshipAt(relationship).toMany)
            return fnd::variantFromObject(objectForKey(key));
        QVariantList list;
        for (const ObjectPtr& o : objectsForKey(key))
            list.append(fnd::variantFromObject(o));
        return list;
    }
    return fnd::Observable::valueForKey(key);
}

void Object::setValueForKey(const QVariant& value, const QString& key)
{
    if (!entity_) {
        fnd::Observable::setValueForKey(value, key);
        return;
    }
    const int attribute = entity_->indexOfAttribute(key);
    if (attribute >= 0) {
        // The last argument is true here and false in setPrimitiveValueForKey; it separates an
        // announced write from a silent one.
        if (context_)
            context_->setAttribute(*this, attribute, value, true);
        else
            qCWarning(lcQXStore).noquote() << "An object without a context cannot change" << key;
        return;
    }
    const int relationship = entity_->indexOfRelationship(key);
    if (relationship >= 0) {
        if (!entity_->relationshipAt(relationship).toMany) {
            // A null result is passed on, and setObjectForKey hands it to the context as a null
            // destination.
            setObjectForKey(fnd::objectFromVariant<Object>(value), key);
        } else {
            std::vector<ObjectPtr> objects;
            for (const QVariant& v : value.toList()) {
                // Elements that yield no object are skipped, and the rest replace the whole set of
                // members.
                if (auto o = fnd::objectFromVariant<Object>(v))
                    objects.push_back(o);
            }
            setObjectsForKey(objects, key);
        }
        return;
    }
    fnd::Observable::setValueForKey(value, key);
}

// ---- Attributes ----

QVariant Object::primitiveValueForKey(const QString& key) const
{
    // Unlike valueForKey, this has no fallback to the base class: a relationship key or an unknown
    // one logs a warning and gives an invalid value.
    const int attribute = attributeIndexOrWarn(key);
    if (attribute < 0)
        return {};
    ensureLoaded();
    return attribute < int(values_.size()) ? values_[std::size_t(attribute)] : QVariant();
}

void Object::setPrimitiveValueForKey(const QVariant& value, const QString& key)
{
    const int attribute = attributeIndexOrWarn(key);
    if (attribute >= 0 && context_)
        context_->setAttribute(*this, attribute, value, false);
}

bool Object::hasValueForKey(const QString& key) const
{
    const QVariant v = primitiveValueForKey(key);
    // Both tests are needed, since a QVariant can be valid, having a type, and still hold a null.
    return v.isValid() && !v.isNull();
}

QVariantMap Object::changedValues() const
{
    QVariantMap changed;
    // A fault answers with an empty map instead of being loaded, so asking for changes does not
    // fire it.
    if (!entity_ || (flags_ & Fault))
        return changed;
    // An inserted object has no saved values to compare with, so what is set counts as changed.
    // Otherwise the comparison is by value: an attribute saved as 3, set to 5 and back to 3 is not
    // reported, even if the object is still marked updated.
    const bool inserted = flags_ & Inserted;
    for (int i = 0; i < entity_->attributeCount(); ++i) {
        const QVariant& now = values_[std::size_t(i)];
        if (inserted ? (now.isValid() && !now.isNull())
                     : (committed_ && committed_->values[std::size_t(i)] != now))
            changed.insert(entity_->attributeAt(i).name, now);
    }
    for (int i = 0; i < entity_->relationshipCount(); ++i) {
        const QString& name = entity_->relationshipAt(i).name;
        if (!entity_->relationshipAt(i).toMany) {
            const ObjectID& now = relations_[std::size_t(i)].toOne;
            if (inserted ? !now.isNull() : (committed_ && committed_->toOne[std::size_t(i)] != now))
                changed.insert(name, valueForKey(name));
        } else if (const ToMany* many = relations_[std::size_t(i)].many.get()) {
            // An inserted owner records no difference (see ToMany::link), so its current members
            // are tested instead. For a saved owner, linking a new member 7 puts it in added and
            // unlinking it takes it out again, leaving no change. A to-many that is not loaded is
            // passed over.
            if (inserted ? !many->current.isEmpty() : many->hasChanges())
                changed.insert(name, valueForKey(name));
        }
    }
    return changed;
}

QVariantMap Object::committedValuesForKeys(const QStringList& keys) const
{
    QVariantMap out;
    // An inserted object has not been saved yet, so there is nothing to report.
    if (!entity_ || (flags_ & Inserted))
        return out;
    ensureLoaded();
    for (int i = 0; i < entity_->attributeCount(); ++i) {
        const Attribute& a = entity_->attributeAt(i);
        // Transient attributes are left out even when asked for by name. Relationship names in
        // keys have no effect, as the loop covers attributes alone.
        if (a.transient || (!keys.isEmpty() && !keys.contains(a.name)))
            continue;
        // Without a snapshot the current values stand in for the saved ones, since a snapshot is
        // kept while the object is changed.
        out.insert(a.name, committed_ ? committed_->values[std::size_t(i)] : values_[std::size_t(i)]);
    }
    return out;
}

// ---- Relationships ----

ObjectPtr Object::objectForKey(const QString& key) const
{
    const int relationship = relationshipIndexOrWarn(key, false);
    if (relationship < 0 || !context_)
        return nullptr;
    ensureLoaded();
    const ObjectID& id = relations_[std::size_t(relationship)].toOne;
    return id.isNull() ? nullptr : context_->materialize(id);
}

ObjectID Object::objectIDForKey(const QString& key) const
{
    const int relationship = relationshipIndexOrWarn(key, false);
    if (relationship < 0)
        return {};
    ensureLoaded();
    ObjectID& id = const_cast<Object*>(this)->relations_[std::size_t(relationship)].toOne;
    // An id whose entity has subentities goes through resolveToOne, and the answer is written back
    // through the reference. This const read can therefore change the stored destination id.
    if (!id.isNull() && context_ && !id.entity()->subentities().empty())
        id = context_->resolveToOne(id);
    return id;
}

void Object::setObjectForKey(const ObjectPtr& object, const QString& key)
{
    const int relationship = relationshipIndexOrWarn(key, false);
    if (relationship < 0 || !context_)
        return;
    // A null object passes this test on purpose of the call below, where it stands for no
    // destination.
    if (object && object->context_ != context_) {
        qCWarning(lcQXStore).noquote() << "An object of another context cannot be set for" << key;
        return;
    }
    context_->setToOne(*this, relationship, object.get(), true);
}

std::vector<ObjectPtr> Object::objectsForKey(const QString& key) const
{
    std::vector<ObjectPtr> out;
    const int relationship = relationshipIndexOrWarn(key, true);
    if (relationship < 0 || !context_)
        return out;
    Object& self = const_cast<Object&>(*this);
    // Loading fills the many slot of this object, so the pointer must be fetched after the call,
    // and it can still be null.
    context_->ensureToManyLoaded(self, relationship);
    const ToMany* many = relations_[std::size_t(relationship)].many.get();
    if (!many)
        return out;
    out.reserve(std::size_t(many->current.size()));
    many->current.forEach([&](const ObjectID& id) {
        // A member without an object is skipped, so the result may be shorter than the set of ids
        // that objectIDsForKey gives.
        if (auto o = context_->objectWithID(id))
            out.push_back(std::move(o));
    });
    return out;
}

std::vector<ObjectID> Object::objectIDsForKey(const QString& key) const
{
    const int relationship = relationshipIndexOrWarn(key, true);
    if (relationship < 0 || !context_)
        return {};
    // Loads the members' ids but asks for no objects, which makes this cheaper than objectsForKey
    // when ids are enough.
    context_->ensureToManyLoaded(const_cast<Object&>(*this), relationship);
    const ToMany* many = relations_[std::size_t(relationship)].many.get();
    return many ? many->current.toVector() : std::vector<ObjectID>();
}

qsizetype Object::countForKey(const QString& key) const
{
    const int relationship = relationshipIndexOrWarn(key, true);
    if (relationship < 0 || !context_)
        return 0;
    // Leaves the counting to the context and does not call ensureToManyLoaded itself.
    return context_->countToMany(const_cast<Object&>(*this), relationship);
}

bool Object::containsObjectForKey(const ObjectPtr& object, const QString& key) const
{
    const int relationship = relationshipIndexOrWarn(key, true);
    if (!object || relationship < 0 || !context_)
        return false;
    context_->ensureToManyLoaded(const_cast<Object&>(*this), relationship);
    const ToMany* many = relations_[std::size_t(relationship)].many.get();
    return many && many->current.contains(object->objectID());
}

bool Object::hasFaultForRelationshipNamed(const QString& key) const
{
    const int relationship = entity_ ? entity_->indexOfRelationship(key) : -1;
    // An unknown key, a missing context and an unloaded owner all answer true, and the key is not
    // warned about.
    if (relationship < 0 || !context_ || isFault())
        return true;
    const Relation& r = relations_[std::size_t(relationship)];
    if (entity_->relationshipAt(relationship).toMany)
        return !r.many;
    // With no destination there is nothing to load, so this is not a fault.
    if (r.toOne.isNull())
        return false;
    // Looks up the registered object instead of calling objectForKey, which would load this
    // object's values and materialize the destination.
    const ObjectPtr destination = context_->objectRegisteredForID(r.toOne);
    return !destination || destination->isFault();
}

void Object::addObjectForKey(const ObjectPtr& object, const QString& key)
{
    const int relationship = relationshipIndexOrWarn(key, true);
    if (!object || relationship < 0 || !context_)
        return;
    if (object->context_ != context_) {
        qCWarning(lcQXStore).noquote() << "An object of another context cannot be added to" << key;
        return;
    }
    context_->addToMany(*this, relationship, *object, true);
}

void Object::removeObjectForKey(const ObjectPtr& object, const QString& key)
{
    const int relationship = relationshipIndexOrWarn(key, true);
    // An object of another context is ignored silently here, whereas addObjectForKey logs a
    // warning.
    if (!object || relationship < 0 || !context_ || object->context_ != context_)
        return;
    context_->removeFromToMany(*this, relationship, *object, true);
}

void Object::setObjectsForKey(const std::vector<ObjectPtr>& objects, const QString& key)
{
    const int relationship = relationshipIndexOrWarn(key, true);
    if (relationship < 0 || !context_)
        return;
    // Null objects and those of another context are left out, here and in the adding loop.
    // Duplicates collapse in the set.
    ObjectIDSet wanted;
    for (const ObjectPtr& o : objects) {
        if (o && o->context_ == context_)
            wanted.insert(o->objectID());
    }
    // objectsForKey returns its own vector of owning pointers, so removing members does not
    // disturb the loop. With members 1, 2, 3 and wanted 2, 3, 4, this removes 1, and the next loop
    // passes 2, 3 and 4 to addToMany.
    for (const ObjectPtr& o : objectsForKey(key)) {
        if (!wanted.contains(o->objectID()))
            context_->removeFromToMany(*this, relationship, *o, true);
    }
    for (const ObjectPtr& o : objects) {
        if (o && o->context_ == context_)
            context_->addToMany(*this, relationship, *o, true);
    }
}

// ---- Life cycle ----

void Object::awakeFromInsert() {}
void Object::awakeFromFetch() {}
void Object::prepareForDeletion() {}
void Object::willTurnIntoFault() {}
void Object::didTurnIntoFault() {}
void Object::willSave() {}
void Object::didSave() {}

bool Object::validateMandatoryValues(std::optional<fnd::Error>& error)
{
    // A failure clears this flag but does not stop the loops, so one pass reports all missing
    // values.
    bool valid = true;
    // Tested before ensureLoaded, so an entity without mandatory properties is not loaded just to
    // be validated.
    if (!entity_->hasMandatoryProperties())
        return true;
    ensureLoaded();
    for (int i = 0; i < entity_->attributeCount(); ++i) {
        const Attribute& a = entity_->attributeAt(i);
        const QVariant& v = values_[std::size_t(i)];
        if (!a.optional && !a.transient && (!v.isValid() || v.isNull())) {
            appendValidationError(error, makeError(ErrorCode::ValidationMissingMandatoryProperty,
                                                   QStringLiteral("%1.%2 is a required value.").arg(entity_->name(), a.name),
                                                   {{kValidationObjectKey, id_.URIRepresentation()},
                                                    {kValidationKeyKey, a.name}}));
            valid = false;
        }
    }
    for (int i = 0; i < entity_->relationshipCount(); ++i) {
        const Relationship& r = entity_->relationshipAt(i);
        // An empty to-many is not treated as missing, even when the relationship is not optional.
        if (!r.optional && !r.toMany && relations_[std::size_t(i)].toOne.isNull()) {
            appendValidationError(error, makeError(ErrorCode::ValidationMissingMandatoryProperty,
                                                   QStringLiteral("%1.%2 is a required value.").arg(entity_->name(), r.name),
                                                   {{kValidationObjectKey, id_.URIRepresentation()},
                                                    {kValidationKeyKey, r.name}}));
            valid = false;
        }
    }
    return valid;
}

bool Object::validateForInsert(std::optional<fnd::Error>& error)
{
    return validateMandatoryValues(error);
}

bool Object::validateForUpdate(std::optional<fnd::Error>& error)
{
    return validateMandatoryValues(error);
}

bool Object::validateForDelete(std::optional<fnd::Error>& error)
{
    bool valid = true;
    // Destinations are found through the context, so without one no deny rule can be checked and
    // the deletion is accepted.
    if (!context_)
        return true;
    for (int i = 0; i < entity_->relationshipCount(); ++i) {
        const Relationship& r = entity_->relationshipAt(i);
        if (r.deleteRule != DeleteRule::Deny)
            continue;
        bool hasLiveDestination = false;
        for (const ObjectPtr& d : context_->destinations(*this, i)) {
            // Destinations that are themselves marked deleted do not block. With two members, one
            // of them deleted, the other still denies the deletion; once both are deleted, it
            // passes.
            if (!d->isDeleted()) {
                hasLiveDestination = true;
                break;
            }
        }
        if (hasLiveDestination) {
            appendValidationError(error, makeError(ErrorCode::ValidationRelationshipDeniedDelete,
                                                   QStringLiteral("%1 cannot be deleted while %2 is not empty.")
                                                       .arg(entity_->name(), r.name),
                                                   {{kValidationObjectKey, id_.URIRepresentation()},
                                                    {kValidationKeyKey, r.name}}));
            // The remaining relationships are still checked, so each deny rule that blocks adds
            // its own error.
            valid = false;
        }
    }
    return valid;
}

} // namespace store
