/*
 * Keeps in-memory objects tied to the rows of an SQLite store and records changes to them that are
 * not yet saved. An object is first handed out as a fault and its row is read when its values are
 * needed; a registry of weak references makes sure that one living object stands for one key of an
 * entity tree. Changed objects are held strongly by the inserted, updated and deleted sets. The
 * connection opens on first use and again when the coordinator reports a new store generation.
 * Each change calls prepareChange() before it writes, and relationship changes go through
 * linkInverse() and unlinkInverse() to keep both ends in agreement.
 */
#include "platform/store/Context.h"

#include "platform/store/Coordinator.h"
#include "platform/store/Errors.h"
#include "platform/store/Model.h"
#include "platform/store/ObjectFactory.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/ValueCodec.h"

#include "platform/foundation/KeyValueChange.h"
#include "platform/foundation/Log.h"

#include <atomic>
#include <utility>

#include <sqlite3.h>

namespace store {

namespace {

// Counts down, so the first key handed out is -1 and the next -2. It is shared by all contexts
// without a coordinator, and being atomic it gives no key twice even when they run on different
// threads.
std::atomic<qint64> unboundTemporaryKey{0};

} // namespace

// ---- ObjectSet ----

bool Context::ObjectSet::insert(const ObjectPtr& object)
{
    // The object itself stores its index in items_, one per set slot, with a negative value for
    // "not a member". That makes the duplicate check and the removal constant-time, but the index
    // must be kept right whenever items_ changes.
    std::int32_t& position = object->setPositions_[slot_];
    if (position >= 0)
        return false;
    position = std::int32_t(items_.size());
    items_.push_back(object);
    return true;
}

// Fills the gap with the last item instead of shifting the rest, so the order of the set is not
// kept: removing B from [A, B, C, D] gives [A, D, C], and D's stored position goes from 3 to 1.
bool Context::ObjectSet::remove(Object* object)
{
    std::int32_t& position = object->setPositions_[slot_];
    if (position < 0)
        return false;
    const std::size_t at = std::size_t(position);
    // This has to come before items_ is touched: the set may hold the last reference to the
    // object, and position refers to a field inside it.
    position = -1;
    // The last item needs no move; moving it onto itself would be a self-move of the pointer.
    if (at + 1 != items_.size()) {
        items_[at] = std::move(items_.back());
        items_[at]->setPositions_[slot_] = std::int32_t(at);
    }
    items_.pop_back();
    return true;
}

// Hands over the strong references and leaves the set empty. The positions are reset first, so the
// objects can be inserted again while the caller still works through the returned vector.
std::vector<ObjectPtr> Context::ObjectSet::take()
{
    for (const ObjectPtr& object : items_)
        object->setPositions_[slot_] = -1;
    return std::exchange(items_, {});
}

void Context::ObjectSet::clear()
{
    // An object that outlives the set's hold on it would otherwise keep a stale position, and a
    // later insert() would take it for a member and refuse it.
    for (const ObjectPtr& object : items_)
        object->setPositions_[slot_] = -1;
    items_.clear();
}

// ---- Context ----

std::shared_ptr<Context> Context::create(std::shared_ptr<Coordinator> coordinator)
{
    return std::shared_ptr<Context>(new Context(std::move(coordinator)));
}

Context::Context(std::shared_ptr<Coordinator> coordinator) : coordinator_(std::move(coordinator))
{
    if (coordinator_)
        model_ = coordinator_->managedObjectModel();
}

Context::~Context()
{
    writeRetry_.notKept();
    // Callers may hold objects longer than the context lives. Their context_ is a plain pointer,
    // so it is set to null here and does not dangle.
    for (const std::weak_ptr<Object>& weak : std::as_const(registry_)) {
        if (auto object = weak.lock())
            object->context_ = nullptr;
    }
    // The change sets are walked too, so an object they hold is cut loose even if no registry
    // entry leads to it.
    for (const ObjectSet* set : {&inserted_, &updated_, &deleted_}) {
        for (const ObjectPtr& object : set->items())
            object->context_ = nullptr;
    }
}

// Falls back to the weakly held coordinator when the context owns none, so the result can be null
// once nobody else keeps that one alive.
std::shared_ptr<Coordinator> Context::persistentStoreCoordinator() const
{
    return coordinator_ ? coordinator_ : pooledCoordinator_.lock();
}

void Context::setPersistentStoreCoordinator(std::shared_ptr<Coordinator> coordinator)
{
    // Registered objects carry IDs and values of the current store, so a swap is refused while
    // there are any. Registry entries are counted, not living objects: an entry whose object has
    // gone still blocks the swap until it is removed.
    if (!registry_.empty() || hasChanges()) {
        qCWarning(lcQXStore) << "A context in use cannot change its coordinator.";
        return;
    }
    coordinator_ = std::move(coordinator);
    model_ = coordinator_ ? coordinator_->managedObjectModel() : nullptr;
    // Connection, store identifier and ID space all derive from the old coordinator and are built
    // again on demand. dbGeneration_ can stay, because a null db_ already makes database() open a
    // new connection.
    db_.reset();
    storeId_.clear();
    idSpace_.reset();
}

const Model* Context::model() const
{
    return model_.get();
}

// Returns the cached connection while its generation matches the coordinator's. If no store is
// there or opening fails, the previous connection is returned, which may be null, so callers have
// to check the result.
SqliteDatabase* Context::database()
{
    if (db_ && (!coordinator_ || dbGeneration_ == coordinator_->storeGeneration()))
        return db_.get();
    if (!coordinator_ || !coordinator_->hasPersistentStore())
        return db_.get();
    // Read before the connection opens: if the store is replaced in the meantime, the older number
    // is recorded and the next call sees a mismatch and opens again.
    const unsigned generation = coordinator_->storeGeneration();
    auto db = std::make_unique<SqliteDatabase>();
    if (auto error = coordinator_->openConnection(*db)) {
        qCWarning(lcQXStore) << "A context could not open its store:" << error->description;
        return db_.get();
    }
    // The store opened anew: a statement of the old connection may still be stepping in a caller,
    // and the connection is kept until the context goes; one that is idle closes now (a store
    // read from memory leaves memory once its last connection closes).
    if (db_ && db_->isStepping())
        retiredDbs_.push_back(std::move(db_));
    db_ = std::move(db);
    dbGeneration_ = generation;
    // Has to be set before the adoption below, because the IDs made there take the store
    // identifier through idSpace().
    storeId_ = coordinator_->storeIdentifier();
    adoptObjectsInsertedWithoutStore();
    return db_.get();
}

void Context::adoptObjectsInsertedWithoutStore()
{
    // An object inserted while the coordinator had no store has a temporary key: the store that
    // opens gives it one of its own, and whatever refers to the object follows it.
    QHash<ObjectID, ObjectID> moved;
    for (const ObjectPtr& object : inserted_.items()) {
        // An object that already has a lasting key and belongs to a store keeps its ID, so a
        // second opening of the store does not number it again.
        if (!object->id_.isTemporaryID() && !object->id_.storeIdentifier().isEmpty())
            continue;
        const ObjectID temporary = object->id_;
        // The registry is keyed by the ID, so the entry is removed while the object still has the
        // old one; after the change the lookup would use the new key and leave the old entry
        // behind.
        unregisterObject(*object);
        object->id_ = makeID(object->entity_, coordinator_->allocatePrimaryKey(object->entity_));
        registerObject(object);
        moved.insert(temporary, object->id_);
    }
    if (moved.isEmpty())
        return;
    const auto follow = [&moved](ObjectID& id) {
        const auto found = moved.constFind(id);
        if (found != moved.cend())
            id = *found;
    };
    const auto followAll = [&moved](ObjectIDSet& set) {
        bool any = false;
        // A set without a moved ID is left as it is. Otherwise it is rebuilt, with moved IDs
        // replaced and the others passed through by value(id, id).
        set.forEach([&](const ObjectID& id) { any = any || moved.contains(id); });
        if (!any)
            return;
        ObjectIDSet followed;
        set.forEach([&](const ObjectID& id) { followed.insert(moved.value(id, id)); });
        set = std::move(followed);
    };
    // Only what changed since the store was read can refer to an object it never held.
    for (const ObjectSet* set : {&inserted_, &updated_, &deleted_}) {
        for (const ObjectPtr& object : set->items()) {
            for (Object::Relation& relation : object->relations_) {
                follow(relation.toOne);
                if (relation.many) {
                    followAll(relation.many->current);
                    followAll(relation.many->added);
                    followAll(relation.many->removed);
                }
            }
            // The snapshot has its own copy of the to-one IDs, which would go on naming the
            // temporary key if only the live relations were followed.
            if (object->committed_) {
                for (ObjectID& id : object->committed_->toOne)
                    follow(id);
            }
        }
    }
}

const QString& Context::storeIdentifier() const
{
    // The identifier is fetched on first need and cached, hence the const_cast. Without a store
    // nothing is cached, so a later call asks again.
    if (storeId_.isEmpty() && coordinator_ && coordinator_->hasPersistentStore())
        const_cast<Context*>(this)->storeId_ = coordinator_->storeIdentifier();
    return storeId_;
}

const std::shared_ptr<const ObjectIDSpace>& Context::idSpace() const
{
    // Once the store is known the space never changes.
    if (idSpace_ && (!idSpace_->storeIdentifier.isEmpty() || !coordinator_ || !coordinator_->hasPersistentStore()))
        return idSpace_;
    // A new space is created instead of altering the old one, which happens when there is none yet
    // or when a store has appeared since the cached one was made without an identifier.
    idSpace_ = std::make_shared<const ObjectIDSpace>(ObjectIDSpace{model_, storeIdentifier()});
    return idSpace_;
}

ObjectID Context::makeID(const Entity* entity, qint64 pk) const
{
    return ObjectID(entity, idSpace(), pk);
}

const Entity* Context::entityForId(qint64 ent) const
{
    // Entity numbers start at 1: with five entities, 1 to 5 map to indexes 0 to 4, while 0 and 6
    // give null. Callers use this on numbers read from rows, so null has to be expected.
    if (!model_ || ent < 1 || ent > qint64(model_->entities().size()))
        return nullptr;
    return model_->entities()[std::size_t(ent - 1)];
}

// Builds the object but neither registers it nor sets its flags or values; that is left to the
// caller. The model must be set and the entity must belong to it, because the entity number is
// used as an index into a table sized by the model.
ObjectPtr Context::createObject(const Entity* entity, const ObjectID& id)
{
    const unsigned generation = ObjectFactory::generation();
    // Cached factories are dropped when the factory generation moves or the number of entities
    // differs, as the slots would then be out of date or too few.
    if (generation != factoryGeneration_ || factories_.size() != model_->entities().size()) {
        factories_.assign(model_->entities().size(), {false, nullptr});
        factoryGeneration_ = generation;
    }
    auto& slot = factories_[std::size_t(entity->entityId() - 1)];
    // The flag tells "not looked up yet" from "looked up, and there is no factory", so an entity
    // without one is not searched for again for each object.
    if (!slot.first)
        slot = {true, ObjectFactory::factoryFor(entity)};
    ObjectPtr object = slot.second ? (*slot.second)() : nullptr;
    if (!object)
        object = std::make_shared<Object>();
    object->entity_ = entity;
    object->id_ = id;
    object->context_ = this;
    object->relations_.resize(std::size_t(entity->relationshipCount()));
    return object;
}

// Keys use the root entity, so an ID that names a parent entity and one that names the concrete
// entity find the same object. An ID from another model is matched by the root's name; if there is
// no such name, its own root stays in the key. The ID must not be null.
Context::RegistryKey Context::keyFor(const ObjectID& id) const
{
    const Entity* root = id.entity()->rootEntity();
    if (root->model() != model_.get() && model_) {
        const Entity* local = model_->entityNamed(root->name());
        root = local ? local : root;
    }
    return RegistryKey{root, id.primaryKey()};
}

void Context::registerObject(const ObjectPtr& object)
{
    registry_[keyFor(object->id_)] = object;
    // Inserted objects are held by the context anyway; only the others can have gone away.
    if (std::size_t(registry_.size()) > sweepAt_ + inserted_.size())
        sweepRegistry();
}

void Context::unregisterObject(const Object& object)
{
    auto found = registry_.find(keyFor(object.id_));
    // The key may by now belong to another object, whose entry must stay. An expired entry locks
    // to null, does not match either, and is left for sweepRegistry().
    if (found != registry_.end() && found->lock().get() == &object)
        registry_.erase(found);
}

void Context::sweepRegistry()
{
    registry_.removeIf([](const auto& entry) { return entry.value().expired(); });
    // The next sweep waits until the registry has about doubled, which keeps the cost per
    // registration low: 3000 survivors give a limit of 6000, while 500 give the minimum of 4096.
    sweepAt_ = std::max<std::size_t>(4096, std::size_t(registry_.size()) * 2);
}

void Context::detach(Object& object)
{
    object.context_ = nullptr;
}

ObjectPtr Context::insertNewObjectForEntityForName(const QString& entityName)
{
    const Entity* entity = model_ ? model_->entityNamed(entityName) : nullptr;
    if (!entity || entity->isAbstract()) {
        qCWarning(lcQXStore).noquote() << "Cannot insert an object of entity" << entityName;
        return nullptr;
    }
    // The key is allocated at insertion, not at saving, so the object can be registered and
    // referred to by relationships at once.
    const qint64 pk = coordinator_ ? coordinator_->allocatePrimaryKey(entity) : --unboundTemporaryKey;
    ObjectPtr object = createObject(entity, makeID(entity, pk));
    object->values_.resize(std::size_t(entity->attributeCount()));
    for (int i = 0; i < entity->attributeCount(); ++i) {
        const Attribute& a = entity->attributeAt(i);
        // An attribute without a default stays an invalid QVariant, which is what resize() put
        // there.
        if (a.defaultValue.isValid())
            object->values_[std::size_t(i)] = ValueCodec::normalized(a.defaultValue, a.type);
    }
    object->flags_ = Object::Inserted;
    registerObject(object);
    inserted_.insert(object);
    // Comes last, so that an override finds the object registered, marked as inserted and filled
    // with its defaults.
    object->awakeFromInsert();
    return object;
}

ObjectPtr Context::objectRegisteredForID(const ObjectID& id) const
{
    if (id.isNull())
        return nullptr;
    auto found = registry_.constFind(keyFor(id));
    // An entry whose object has gone gives null just as a missing entry does, so callers create
    // the object anew in both cases.
    return found == registry_.cend() ? nullptr : found->lock();
}

// Returns the registered object or a new fault. A result does not prove that the row exists;
// existingObjectWithID() and materialize() load the object to find out.
ObjectPtr Context::objectWithID(const ObjectID& id)
{
    if (id.isNull() || !model_)
        return nullptr;
    if (auto registered = objectRegisteredForID(id))
        return registered;
    if (id.storeIdentifier() != storeIdentifier())
        return nullptr;
    ObjectID local = id;
    // An ID from another model is rebuilt on the entity of the same name here, since the factory
    // table and column layouts belong to this context's model.
    if (id.entity()->model() != model_.get()) {
        const Entity* entity = model_->entityNamed(id.entity()->name());
        if (!entity)
            return nullptr;
        local = makeID(entity, id.primaryKey());
    }
    // The concrete entity has to be known before the object is created, because it decides the
    // factory and the number of relations, and neither is changed afterwards.
    if (!local.entity()->subentities().empty())
        local = resolveToOne(local);
    ObjectPtr object = createObject(local.entity(), local);
    object->flags_ = Object::Fault;
    registerObject(object);
    return object;
}

Result<ObjectPtr> Context::existingObjectWithID(const ObjectID& id)
{
    ObjectPtr object = objectWithID(id);
    if (object) {
        object->ensureLoaded();
        if (!(object->flags_ & Object::Missing))
            return object;
    }
    return makeError(ErrorCode::PersistentStoreOperation, QStringLiteral("There is no object with the ID %1.")
                                                             .arg(id.URIRepresentation()));
}

ObjectID Context::managedObjectIDForURIRepresentation(const QString& uri) const
{
    auto coordinator = persistentStoreCoordinator();
    return coordinator ? coordinator->managedObjectIDForURIRepresentation(uri) : ObjectID();
}

// Gives null for an object whose row turned out to be missing, so the relationship code can skip
// dangling references without handling an error.
ObjectPtr Context::materialize(const ObjectID& id)
{
    ObjectPtr object = objectWithID(id);
    if (!object)
        return nullptr;
    object->ensureLoaded();
    if (object->flags_ & Object::Missing)
        return nullptr;
    return object;
}

// Finds the concrete entity behind an ID that may name a parent entity. When there is no
// connection, no row or an unknown entity number, the ID comes back unchanged, so the caller still
// gets a fault that will show as missing on loading.
ObjectID Context::resolveToOne(const ObjectID& id)
{
    if (auto registered = objectRegisteredForID(id))
        return registered->id_;
    SqliteDatabase* db = database();
    if (!db)
        return id;
    SqliteStatement* s = db->prepare("SELECT qx_ent FROM " + id.entity()->tableName() + " WHERE qx_pk = ?");
    if (!s)
        return id;
    s->bindInt64(1, id.primaryKey());
    ObjectID resolved = id;
    if (s->step() == SQLITE_ROW) {
        if (const Entity* entity = entityForId(s->columnInt64(0)))
            resolved = ObjectID(entity, id.space(), id.primaryKey());
    }
    s->reset();
    return resolved;
}

// ---- Loading ----

void Context::loadRowInto(Object& object, const SqliteStatement& row, int firstColumn)
{
    // Column indexes of the entity count from the first data column, and firstColumn shifts them
    // past the key and entity columns: with firstColumn 2, an attribute at column 3 is read from
    // result column 5.
    const Entity* e = object.entity_;
    object.values_.assign(std::size_t(e->attributeCount()), QVariant());
    for (int i = 0; i < e->attributeCount(); ++i) {
        const int column = e->attributeColumn(i);
        const Attribute& a = e->attributeAt(i);
        // An attribute that has no column in the table takes its default value, or stays invalid
        // if it has none.
        if (column >= 0)
            object.values_[std::size_t(i)] = ValueCodec::read(row, firstColumn + column, a.type);
        else if (a.defaultValue.isValid())
            object.values_[std::size_t(i)] = ValueCodec::normalized(a.defaultValue, a.type);
    }
    for (int i = 0; i < e->relationshipCount(); ++i) {
        const int column = e->relationshipColumn(i);
        // Relationships without a column here are skipped, so a to-many set that is already loaded
        // is not disturbed by reading the row.
        if (column < 0)
            continue;
        if (row.columnIsNull(firstColumn + column))
            object.relations_[std::size_t(i)].toOne = ObjectID();
        else
            object.relations_[std::size_t(i)].toOne = makeID(e->relationshipAt(i).destination, row.columnInt64(firstColumn + column));
    }
}

void Context::fulfillFault(Object& object)
{
    if (!(object.flags_ & Object::Fault))
        return;
    const Entity* e = object.entity_;
    SqliteDatabase* db = database();
    SqliteStatement* s = db ? db->prepare(e->selectByKeySql()) : nullptr;
    bool found = false;
    if (s) {
        s->bindInt64(1, object.id_.primaryKey());
        if (s->step() == SQLITE_ROW) {
            loadRowInto(object, *s, 2);
            found = true;
        }
        // The statement is reset before awakeFromFetch() runs, so the hook can query the store
        // without this read still being open.
        s->reset();
    }
    // The flag goes before the hook below, which may read the object's own values and would
    // otherwise start the load again. It also goes when nothing was found: the object then counts
    // as loaded, with empty values and the Missing flag. Having no connection or statement ends
    // the same way as having no row.
    object.flags_ &= ~Object::Fault;
    if (!found) {
        object.values_.assign(std::size_t(e->attributeCount()), QVariant());
        for (auto& relation : object.relations_)
            relation.toOne = ObjectID();
        object.flags_ |= Object::Missing;
        qCWarning(lcQXStore).noquote() << "The row of" << object.id_.URIRepresentation() << "is gone.";
        return;
    }
    object.awakeFromFetch();
}

// Expects the key in column 0, the entity number in column 1 and, if withValues is set, the data
// from column 2 on. In that case awoken must not be null: it collects the newly filled objects,
// because awakeFromFetch() is not called here.
ObjectPtr Context::objectForRow(const SqliteStatement& row, bool withValues, std::vector<ObjectPtr>* awoken)
{
    const Entity* entity = entityForId(row.columnInt64(1));
    if (!entity)
        return nullptr;
    const qint64 pk = row.columnInt64(0);
    auto found = registry_.constFind(RegistryKey{entity->rootEntity(), pk});
    if (found != registry_.cend()) {
        if (ObjectPtr object = found->lock()) {
            // The row fills a fault but leaves a loaded object alone, so unsaved changes are not
            // overwritten by stored values.
            if (withValues && (object->flags_ & Object::Fault)) {
                loadRowInto(*object, row, 2);
                object->flags_ &= ~Object::Fault;
                awoken->push_back(object);
            }
            return object;
        }
    }
    ObjectPtr object = createObject(entity, makeID(entity, pk));
    if (withValues) {
        loadRowInto(*object, row, 2);
        awoken->push_back(object);
    } else {
        object->flags_ = Object::Fault;
    }
    registerObject(object);
    return object;
}

// Reads the members as the store has them, without unsaved changes. An inserted object has no row
// yet, so its set starts empty without a query.
ObjectIDSet Context::queryToMany(const Object& object, int relationship)
{
    ObjectIDSet members;
    if (object.flags_ & Object::Inserted)
        return members;
    SqliteDatabase* db = database();
    if (!db)
        return members;
    const Entity* e = object.entity_;
    const Entity* destination = e->relationshipAt(relationship).destination;
    std::string sql;
    // The members are found either by a column in the destination's table that points back at this
    // object, or through a join table. The second form joins the destination table as well,
    // because the entity number of each member is stored there.
    if (e->relationshipStorage(relationship) == RelationshipStorage::InverseColumn) {
        const int inverse = e->inverseRelationshipIndex(relationship);
        const std::string& column = destination->tableColumns()[std::size_t(destination->relationshipColumn(inverse))].name;
        sql = "SELECT qx_pk, qx_ent FROM " + destination->tableName() + " WHERE " + column + " = ? ORDER BY qx_pk";
    } else {
        const std::string& source = e->joinSourceColumn(relationship);
        const std::string& target = e->joinDestinationColumn(relationship);
        sql = "SELECT j." + target + ", d.qx_ent FROM " + e->joinTable(relationship) + " j JOIN "
            + destination->tableName() + " d ON d.qx_pk = j." + target + " WHERE j." + source + " = ? ORDER BY j." + target;
    }
    SqliteStatement* s = db->prepare(sql);
    if (!s) {
        qCWarning(lcQXStore) << "Could not load a relationship:" << db->lastError(QString()).description;
        return members;
    }
    s->bindInt64(1, object.id_.primaryKey());
    while (s->step() == SQLITE_ROW) {
        if (const Entity* kind = entityForId(s->columnInt64(1)))
            members.insert(makeID(kind, s->columnInt64(0)));
    }
    s->reset();
    return members;
}

void Context::ensureToManyLoaded(Object& object, int relationship)
{
    auto& slot = object.relations_[std::size_t(relationship)].many;
    // A loaded set may carry unsaved links, so it is not read again. The functions that link and
    // unlink members call this first, so their change is applied on top of the stored members.
    if (slot)
        return;
    slot = std::make_unique<Object::ToMany>();
    slot->current = queryToMany(object, relationship);
}

qsizetype Context::countToMany(Object& object, int relationship)
{
    // A loaded set already includes unsaved changes: with five stored members and one added since,
    // this gives 6 where the store would still say 5.
    if (const Object::ToMany* many = object.relations_[std::size_t(relationship)].many.get())
        return many->current.size();
    if (object.flags_ & Object::Inserted)
        return 0;
    // A relationship that was never loaded has no unsaved changes: count it in the store.
    SqliteDatabase* db = database();
    if (!db)
        return 0;
    const Entity* e = object.entity_;
    std::string sql;
    if (e->relationshipStorage(relationship) == RelationshipStorage::InverseColumn) {
        const Entity* destination = e->relationshipAt(relationship).destination;
        const int inverse = e->inverseRelationshipIndex(relationship);
        sql = "SELECT COUNT(*) FROM " + destination->tableName() + " WHERE "
            + destination->tableColumns()[std::size_t(destination->relationshipColumn(inverse))].name + " = ?";
    } else {
        sql = "SELECT COUNT(*) FROM " + e->joinTable(relationship) + " WHERE " + e->joinSourceColumn(relationship) + " = ?";
    }
    SqliteStatement* s = db->prepare(sql);
    if (!s)
        return 0;
    s->bindInt64(1, object.id_.primaryKey());
    const qsizetype count = s->step() == SQLITE_ROW ? qsizetype(s->columnInt64(0)) : 0;
    s->reset();
    return count;
}

// Destinations whose row is gone are left out, so the result can be shorter than what
// countToMany() reports.
std::vector<ObjectPtr> Context::destinations(Object& object, int relationship)
{
    std::vector<ObjectPtr> out;
    object.ensureLoaded();
    if (!object.entity_->relationshipAt(relationship).toMany) {
        const ObjectID& id = object.relations_[std::size_t(relationship)].toOne;
        if (!id.isNull()) {
            if (auto destination = materialize(id))
                out.push_back(std::move(destination));
        }
        return out;
    }
    ensureToManyLoaded(object, relationship);
    // The loop runs over a vector of the IDs, not the set, because materialize() can call
    // awakeFromFetch(), and an override may change the relationship.
    for (const ObjectID& id : object.relations_[std::size_t(relationship)].many->current.toVector()) {
        if (auto destination = materialize(id))
            out.push_back(std::move(destination));
    }
    return out;
}

// ---- Changing ----

void Context::prepareChange(Object& object)
{
    // Has to run before the new value is written, since the snapshot copies what the object holds
    // now. Inserted and deleted objects need no snapshot and are already held by their own sets.
    object.ensureLoaded();
    if (object.flags_ & (Object::Inserted | Object::Deleted))
        return;
    // The first change takes the snapshot and later ones keep it: for a value that goes from 1 to
    // 2 to 3, it still says 1.
    if (!object.committed_)
        object.committed_.reset(new Object::Snapshot{object.values_, object.toOneValues()});
    if (!(object.flags_ & Object::Updated)) {
        object.flags_ |= Object::Updated;
        // The set's strong reference keeps the changed object alive when the caller lets go of it;
        // the registry alone would not.
        updated_.insert(object.shared_from_this());
    }
}


void Context::setAttribute(Object& object, int attribute, const QVariant& value, bool notify)
{
    const Attribute& a = object.entity_->attributeAt(attribute);
    bool ok = true;
    QVariant normalized = ValueCodec::normalized(value, a.type, &ok);
    if (!ok) {
        qCWarning(lcQXStore).noquote() << "A value of the wrong kind for" << object.entity_->name() + QLatin1Char('.') + a.name;
        return;
    }
    // Loading reassigns values_, so it must be done before a reference into the vector is taken.
    object.ensureLoaded();
    QVariant& slot = object.values_[std::size_t(attribute)];
    // Null is compared apart from the value, so a step between null and a value that compares
    // equal to it still counts as a change. An equal value causes no notification and does not
    // mark the object as updated.
    if (slot.isNull() == normalized.isNull() && slot == normalized)
        return;
    if (notify)
        object.announceWillChange(a.name);
    prepareChange(object);
    slot = std::move(normalized);
    if (notify)
        object.announceDidChange(a.name);
}

// Changes one end only and never calls back to the source, so the two ends cannot trigger each
// other endlessly. The caller writes the source's own side and first releases a previous partner
// of a to-one inverse, which is simply overwritten here.
void Context::linkInverse(Object& destination, int inverse, Object& source, bool notify)
{
    const Relationship& r = destination.entity_->relationshipAt(inverse);
    if (r.toMany) {
        ensureToManyLoaded(destination, inverse);
        if (destination.relations_[std::size_t(inverse)].many->current.contains(source.id_))
            return;
        if (notify && destination.announces())
            destination.announceWillChangeSet(r.name, fnd::KeyValueChange::Insertion, {source.id_});
        prepareChange(destination);
        destination.relations_[std::size_t(inverse)].many->link(source.id_, !destination.isInserted());
        if (notify && destination.announces())
            destination.announceDidChangeSet(r.name, fnd::KeyValueChange::Insertion, {source.id_});
        return;
    }
    destination.ensureLoaded();
    if (destination.relations_[std::size_t(inverse)].toOne == source.id_)
        return;
    if (notify)
        destination.announceWillChange(r.name);
    prepareChange(destination);
    destination.relations_[std::size_t(inverse)].toOne = source.id_;
    if (notify)
        destination.announceDidChange(r.name);
}

// The counterpart of linkInverse(), likewise for one end only. If the link is not there, it
// returns without a notification or a change mark.
void Context::unlinkInverse(Object& destination, int inverse, Object& source, bool notify)
{
    const Relationship& r = destination.entity_->relationshipAt(inverse);
    if (r.toMany) {
        ensureToManyLoaded(destination, inverse);
        if (!destination.relations_[std::size_t(inverse)].many->current.contains(source.id_))
            return;
        if (notify && destination.announces())
            destination.announceWillChangeSet(r.name, fnd::KeyValueChange::Removal, {source.id_});
        prepareChange(destination);
        destination.relations_[std::size_t(inverse)].many->unlink(source.id_, !destination.isInserted());
        if (notify && destination.announces())
            destination.announceDidChangeSet(r.name, fnd::KeyValueChange::Removal, {source.id_});
        return;
    }
    destination.ensureLoaded();
    // The reference is cleared only if it still names the source, so a destination that points at
    // another object keeps that link.
    if (destination.relations_[std::size_t(inverse)].toOne != source.id_)
        return;
    if (notify)
        destination.announceWillChange(r.name);
    prepareChange(destination);
    destination.relations_[std::size_t(inverse)].toOne = ObjectID();
    if (notify)
        destination.announceDidChange(r.name);
}

// A null destination clears the relationship. In a one-to-one case with A-X and B-Y, setting A to
// Y points A at Y, makes X let go of A, makes B let go of Y, and last points Y back at A.
void Context::setToOne(Object& source, int relationship, Object* destination, bool notify)
{
    const Relationship& r = source.entity_->relationshipAt(relationship);
    source.ensureLoaded();
    const ObjectID newId = destination ? destination->id_ : ObjectID();
    const ObjectID oldId = source.relations_[std::size_t(relationship)].toOne;
    if (oldId == newId)
        return;
    const int inverse = source.entity_->inverseRelationshipIndex(relationship);
    // The old partner is loaded only if there is an inverse to update. It is null when its row is
    // gone, and then there is nothing to unlink.
    ObjectPtr old = (!oldId.isNull() && inverse >= 0) ? materialize(oldId) : nullptr;
    if (notify)
        source.announceWillChange(r.name);
    // The source points at its new destination before the inverse sides hear of the change, so
    // whatever they recompute then (a count in the store) sees the relationship as it will be.
    prepareChange(source);
    source.relations_[std::size_t(relationship)].toOne = newId;
    if (inverse >= 0) {
        if (old)
            unlinkInverse(*old, inverse, source, notify);
        if (destination) {
            if (!r.inverse->toMany) {
                // One-to-one: whatever pointed at the destination before lets go of it.
                destination->ensureLoaded();
                const ObjectID previousId = destination->relations_[std::size_t(inverse)].toOne;
                if (!previousId.isNull() && previousId != source.id_) {
                    if (ObjectPtr previous = materialize(previousId)) {
                        // Looked up by name, because the previous partner can be of a different
                        // entity than the source, where the same relationship may have another
                        // index.
                        const int back = previous->entity_->indexOfRelationship(r.name);
                        if (back >= 0)
                            unlinkInverse(*previous, back, *destination, notify);
                    }
                }
            }
            linkInverse(*destination, inverse, source, notify);
        }
    }
    if (notify)
        source.announceDidChange(r.name);
}

// Adding a member twice does nothing. If the inverse is to-one, the destination can have one
// owner: adding M to B while A holds it removes M from A's set, points M at B, and then puts M
// into B's set.
void Context::addToMany(Object& source, int relationship, Object& destination, bool notify)
{
    const Relationship& r = source.entity_->relationshipAt(relationship);
    ensureToManyLoaded(source, relationship);
    if (source.relations_[std::size_t(relationship)].many->current.contains(destination.id_))
        return;
    const int inverse = source.entity_->inverseRelationshipIndex(relationship);
    if (notify && source.announces())
        source.announceWillChangeSet(r.name, fnd::KeyValueChange::Insertion, {destination.id_});
    if (inverse >= 0) {
        if (!r.inverse->toMany) {
            // The destination leaves the relationship of its previous owner.
            destination.ensureLoaded();
            const ObjectID ownerId = destination.relations_[std::size_t(inverse)].toOne;
            if (!ownerId.isNull() && ownerId != source.id_) {
                if (ObjectPtr owner = materialize(ownerId)) {
                    const int back = owner->entity_->indexOfRelationship(r.name);
                    if (back >= 0)
                        unlinkInverse(*owner, back, destination, notify);
                }
            }
        }
        linkInverse(destination, inverse, source, notify);
    }
    prepareChange(source);
    source.relations_[std::size_t(relationship)].many->link(destination.id_, !source.isInserted());
    if (notify && source.announces())
        source.announceDidChangeSet(r.name, fnd::KeyValueChange::Insertion, {destination.id_});
}

void Context::removeFromToMany(Object& source, int relationship, Object& destination, bool notify)
{
    const Relationship& r = source.entity_->relationshipAt(relationship);
    ensureToManyLoaded(source, relationship);
    if (!source.relations_[std::size_t(relationship)].many->current.contains(destination.id_))
        return;
    const int inverse = source.entity_->inverseRelationshipIndex(relationship);
    if (notify && source.announces())
        source.announceWillChangeSet(r.name, fnd::KeyValueChange::Removal, {destination.id_});
    // With a to-one inverse this clears the destination's reference; with a to-many inverse it
    // takes the source out of the destination's set. The destination itself is not deleted.
    if (inverse >= 0)
        unlinkInverse(destination, inverse, source, notify);
    prepareChange(source);
    source.relations_[std::size_t(relationship)].many->unlink(destination.id_, !source.isInserted());
    if (notify && source.announces())
        source.announceDidChangeSet(r.name, fnd::KeyValueChange::Removal, {destination.id_});
}

void Context::deleteObject(const ObjectPtr& object)
{
    // The context check also turns away objects whose context has gone, since their pointer is
    // null then.
    if (!object || object->context_ != this || object->isDeleted())
        return;
    object->ensureLoaded();
    // Called before the Deleted flag is set, so an override still sees the object undeleted and
    // with its relationships intact.
    object->prepareForDeletion();
    // Set before the relationships are followed, which ends cycles: if A cascades to B and B back
    // to A, the inner call finds A deleted and returns.
    object->flags_ |= Object::Deleted;
    // An updated object moves from one set to the other. An inserted one is not taken out of
    // inserted_, so it is in both sets from here on.
    if (updated_.remove(object.get()))
        object->flags_ &= ~Object::Updated;
    deleted_.insert(object);
    const Entity* e = object->entity_;
    for (int i = 0; i < e->relationshipCount(); ++i) {
        const Relationship& r = e->relationshipAt(i);
        if (r.deleteRule == DeleteRule::Cascade) {
            // A chat's thousands of messages are loaded a chunk at a time, not a row each.
            std::vector<ObjectPtr> held;
            if (r.toMany && !object->isInserted()) {
                // The first swap sets aside what prefetched_ held, and the second puts it back and
                // leaves the new batch in held. The registry's references are weak, so held is
                // what keeps the batch alive until the loop below has gone through it, nested
                // deletions included.
                held.swap(prefetched_);
                prefetch({object}, {r.name});
                held.swap(prefetched_);
            }
            for (const ObjectPtr& d : destinations(*object, i))
                deleteObject(d);
        } else if (r.deleteRule == DeleteRule::Nullify) {
            const int inverse = e->inverseRelationshipIndex(i);
            if (inverse < 0)
                continue;
            // Just the destination's side is unlinked; the deleted object keeps its own
            // references. Destinations already deleted are skipped, so they get no notification.
            // Under a rule other than these two, the destinations are left as they are.
            for (const ObjectPtr& d : destinations(*object, i)) {
                if (!d->isDeleted())
                    unlinkInverse(*d, inverse, *object, true);
            }
        }
    }
}

} // namespace store
