// Context: refreshing, rolling back, resetting and merging other contexts' saves.
#include "platform/store/Context.h"

#include "platform/store/Coordinator.h"
#include "platform/store/Model.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/ValueCodec.h"

#include "platform/foundation/KeyValueChange.h"
#include "platform/foundation/Log.h"

#include <sqlite3.h>

namespace store {

namespace {

// Brings registered objects back in line with the store: one object can be refreshed, the whole
// context rolled back or reset, or another context's save merged in. A merged save sends its
// deleted ids to forgetStoreDeletion and its updated ids to refreshWithMerge. The latter compares
// three states: the last saved one in committed_, the current one, and the row as it is now. Local
// changes win, and what was not changed here follows the store. Observers are told before and
// after such a change. The helper below keeps the ids of a that b lacks: {1, 2, 3} and {2} give 1
// and 3.
std::vector<ObjectID> difference(const ObjectIDSet& a, const ObjectIDSet& b)
{
    std::vector<ObjectID> out;
    a.forEach([&](const ObjectID& id) {
        if (!b.contains(id))
            out.push_back(id);
    });
    return out;
}

} // namespace

// Without mergeChanges the unsaved values are thrown away and the object becomes a fault. A null
// object or one of another context is ignored.
void Context::refreshObjectMergeChanges(const ObjectPtr& object, bool mergeChanges)
{
    if (!object || object->context_ != this)
        return;
    if (mergeChanges) {
        refreshWithMerge(*object);
        return;
    }
    // An inserted object has no saved row to load again from, and a fault has nothing to discard.
    if (object->isInserted() || object->isFault())
        return;
    Object& o = *object;
    QStringList changed;
    // The changed keys must be collected while the values and the snapshot still exist; an object
    // nobody observes skips the work.
    if (o.observed_) {
        const QVariantMap values = o.changedValues();
        changed = values.keys();
    }
    for (const QString& key : changed)
        o.announceWillChange(key);
    o.willTurnIntoFault();
    // The sets may give up their references here, so the caller's pointer has to keep the object
    // alive. In rollback the changed list does that.
    updated_.remove(&o);
    deleted_.remove(&o);
    // Assigned rather than added, so the Updated and Deleted marks go at the same time.
    o.flags_ = Object::Fault;
    o.values_.clear();
    o.clearRelations();
    o.committed_.reset();
    o.didTurnIntoFault();
    // Sent only when the object is completely a fault, to match each announcement made above.
    for (const QString& key : changed)
        o.announceDidChange(key);
}

// With a last saved value of 1 and 5 now in the store, an untouched 1 becomes 5, while a local 2
// stays 2 and is from then on a change against 5.
void Context::refreshWithMerge(Object& object)
{
    if (object.isFault() || object.isInserted())
        return;
    SqliteDatabase* db = database();
    if (!db)
        return;
    const Entity* e = object.entity_;
    SqliteStatement* s = db->prepare(e->selectByKeySql());
    if (!s)
        return;
    s->bindInt64(1, object.id_.primaryKey());
    if (s->step() != SQLITE_ROW) {
        // The row is gone, so there is nothing to merge: the object is dropped here as well.
        s->reset();
        forgetStoreDeletion(object);
        return;
    }
    // Read the saved row aside, then keep every value that has an unsaved change on top of it.
    Object scratch;
    // The scratch object belongs to no context. Its relations are sized beforehand to match the
    // object's, and the row's values start at column 2, after the key and the entity id.
    scratch.entity_ = e;
    scratch.context_ = nullptr;
    scratch.relations_.resize(object.relations_.size());
    loadRowInto(scratch, *s, 2);
    s->reset();

    // Without a snapshot nothing has changed since the load, so the current values are the base.
    // They are copied because the loop below overwrites the originals.
    const std::vector<QVariant> oldValues = object.committed_ ? object.committed_->values : object.values_;
    const std::vector<ObjectID> oldToOne = object.committed_ ? object.committed_->toOne : object.toOneValues();
    bool localChanges = false;
    for (int i = 0; i < e->attributeCount(); ++i) {
        const std::size_t k = std::size_t(i);
        if (e->attributeColumn(i) < 0)
            continue; // transient values stay as they are
        const bool changedHere = object.values_[k] != oldValues[k];
        if (changedHere) {
            localChanges = true;
            continue;
        }
        // Observers hear only of values that really differ.
        if (object.values_[k] != scratch.values_[k]) {
            const QString& key = e->attributeAt(i).name;
            object.announceWillChange(key);
            object.values_[k] = scratch.values_[k];
            object.announceDidChange(key);
        }
    }
    for (int i = 0; i < e->relationshipCount(); ++i) {
        const std::size_t k = std::size_t(i);
        if (e->relationshipAt(i).toMany) {
            // A relationship that is not loaded has no links to merge.
            Object::ToMany* many = object.relations_[k].many.get();
            if (!many)
                continue;
            const ObjectIDSet saved = queryToMany(object, i);
            // With {1, 2, 3} saved, {3, 4} added here and {2} removed here, the result is {1, 3,
            // 4}. Only 4 stays an addition, since 3 is saved already, and 2 stays a removal.
            ObjectIDSet merged = saved;
            if (many->hasChanges()) {
                // The local links and unlinks go on top of what was saved; what the save already
                // holds stops being a change of ours.
                ObjectIDSet stillAdded;
                ObjectIDSet stillRemoved;
                many->added.forEach([&](const ObjectID& id) {
                    merged.insert(id);
                    if (!saved.contains(id))
                        stillAdded.insert(id);
                });
                many->removed.forEach([&](const ObjectID& id) {
                    merged.remove(id);
                    if (saved.contains(id))
                        stillRemoved.insert(id);
                });
                many->added = std::move(stillAdded);
                many->removed = std::move(stillRemoved);
                if (many->hasChanges())
                    localChanges = true;
            }
            // Compared with what the object shows now, not with the saved set, so each
            // announcement carries exactly the ids that come or go.
            const std::vector<ObjectID> added = difference(merged, many->current);
            const std::vector<ObjectID> removed = difference(many->current, merged);
            const QString& key = e->relationshipAt(i).name;
            if (!removed.empty()) {
                if (object.announces())
                    object.announceWillChangeSet(key, fnd::KeyValueChange::Removal, removed);
                for (const ObjectID& id : removed)
                    many->current.remove(id);
                if (object.announces())
                    object.announceDidChangeSet(key, fnd::KeyValueChange::Removal, removed);
            }
            if (!added.empty()) {
                if (object.announces())
                    object.announceWillChangeSet(key, fnd::KeyValueChange::Insertion, added);
                for (const ObjectID& id : added)
                    many->current.insert(id);
                if (object.announces())
                    object.announceDidChangeSet(key, fnd::KeyValueChange::Insertion, added);
            }
            continue;
        }
        // Same rule as for attributes: a destination changed here is kept, otherwise the saved one
        // is taken over.
        if (object.relations_[k].toOne != oldToOne[k]) {
            localChanges = true;
            continue;
        }
        if (object.relations_[k].toOne != scratch.relations_[k].toOne) {
            const QString& key = e->relationshipAt(i).name;
            object.announceWillChange(key);
            object.relations_[k].toOne = scratch.relations_[k].toOne;
            object.announceDidChange(key);
        }
    }
    if (localChanges) {
        // The fresh row becomes the new base, so later comparisons count only what still differs
        // from the store.
        object.committed_.reset(new Object::Snapshot{scratch.values_, scratch.toOneValues()});
    } else if (!object.isDeleted()) {
        // Nothing local is left, so the object leaves the updated set and the next save does not
        // write it. An object awaiting deletion keeps its snapshot and marks.
        object.committed_.reset();
        if (updated_.remove(&object))
            object.flags_ &= ~Object::Updated;
    }
}

// Drops an object whose row another save removed: loaded objects lose their links to it, then it
// leaves the change sets and the registry and is detached.
void Context::forgetStoreDeletion(Object& object)
{
    // The change sets may hold the last references, and the object is used until the final line.
    ObjectPtr keep = object.shared_from_this();
    const Entity* e = object.entity_;
    if (!object.isFault()) {
        for (int i = 0; i < e->relationshipCount(); ++i) {
            // Without an inverse the other side has no link to take back.
            const int inverse = e->inverseRelationshipIndex(i);
            if (inverse < 0)
                continue;
            // The ids are copied out first, so the loop does not depend on the relationship
            // staying unchanged while observers are told.
            std::vector<ObjectID> linked;
            if (!e->relationshipAt(i).toMany) {
                if (!object.relations_[std::size_t(i)].toOne.isNull())
                    linked.push_back(object.relations_[std::size_t(i)].toOne);
            } else if (object.relations_[std::size_t(i)].many) {
                linked = object.relations_[std::size_t(i)].many->current.toVector();
            }
            for (const ObjectID& id : linked) {
                ObjectPtr d = objectRegisteredForID(id);
                // Only loaded objects can show the stale link.
                if (!d || d->isFault())
                    continue;
                const Relationship& back = d->entity_->relationshipAt(inverse);
                if (back.toMany) {
                    Object::ToMany* many = d->relations_[std::size_t(inverse)].many.get();
                    if (!many || !many->current.contains(object.id_))
                        continue;
                    if (d->announces())
                        d->announceWillChangeSet(back.name, fnd::KeyValueChange::Removal, {object.id_});
                    // The id leaves the added and removed lists too, so a later save writes no
                    // link or unlink for a row that no longer exists.
                    many->current.remove(object.id_);
                    many->added.remove(object.id_);
                    many->removed.remove(object.id_);
                    if (d->announces())
                        d->announceDidChangeSet(back.name, fnd::KeyValueChange::Removal, {object.id_});
                } else if (d->relations_[std::size_t(inverse)].toOne == object.id_) {
                    d->announceWillChange(back.name);
                    d->relations_[std::size_t(inverse)].toOne = ObjectID();
                    // The snapshot is cleared with the value; otherwise refreshWithMerge would
                    // take the null for a local change.
                    if (d->committed_)
                        d->committed_->toOne[std::size_t(inverse)] = ObjectID();
                    d->announceDidChange(back.name);
                }
            }
        }
    }
    updated_.remove(&object);
    deleted_.remove(&object);
    inserted_.remove(&object);
    object.flags_ = 0;
    unregisterObject(object);
    detach(object);
}

// Drops inserted objects entirely and turns updated and deleted ones into faults, which read their
// saved values again.
void Context::rollback()
{
    for (const ObjectPtr& o : inserted_.toVector()) {
        unregisterObject(*o);
        // An object inserted and then deleted is in both sets; removing it here keeps it out of
        // the refresh below.
        deleted_.remove(o.get());
        o->flags_ = 0;
        detach(*o);
    }
    inserted_.clear();
    // With the changes given up, no write is left to try again.
    writeRetry_.settled();
    // Copied because each refresh removes its object from the sets. Should an object be listed
    // twice, the second refresh finds a fault and returns.
    std::vector<ObjectPtr> changed = updated_.toVector();
    for (const ObjectPtr& o : deleted_.toVector())
        changed.push_back(o);
    for (const ObjectPtr& o : changed)
        refreshObjectMergeChanges(o, false);
    updated_.clear();
    deleted_.clear();
    // Relationships loaded by objects without changes may still hold links to the objects
    // dropped above; they load again from the store.
    for (const std::weak_ptr<Object>& weak : std::as_const(registry_)) {
        if (auto o = weak.lock()) {
            for (auto& relation : o->relations_)
                relation.many.reset();
        }
    }
}

// Empties the context without announcements or faulting: objects still held elsewhere are
// detached, and unsaved changes are lost.
void Context::reset()
{
    for (const std::weak_ptr<Object>& weak : std::as_const(registry_)) {
        if (auto o = weak.lock())
            detach(*o);
    }
    // The change sets hold strong references of their own, so their objects are detached before
    // the sets are cleared.
    for (const ObjectSet* set : {&inserted_, &updated_, &deleted_}) {
        for (const ObjectPtr& o : set->toVector())
            detach(*o);
    }
    registry_.clear();
    prefetched_.clear();
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    // Unsaved changes are dropped unwritten, so this is reported like a failure that waiting
    // cannot cure, as in saveFailed.
    writeRetry_.notKept();
    sweepAt_ = 4096;
}

void Context::mergeChangesFromContextDidSaveNotification(const fnd::Notification& notification)
{
    // A context's own save is already reflected in its objects.
    if (notification.object == this)
        return;
    // The pointer form of any_cast gives null for another payload type, so a notification without
    // a ContextSaveInfo is ignored.
    if (const auto* info = std::any_cast<ContextSaveInfo>(&notification.payload))
        mergeChangesFromSaveInfo(*info);
}

// Acts only on objects registered here, since others are read from the store when they are
// fetched. Keys mean something only within one store, hence the identifier check. Inserted ids are
// not used.
void Context::mergeChangesFromSaveInfo(const ContextSaveInfo& info)
{
    if (info.storeIdentifier != storeIdentifier())
        return;
    for (const ObjectID& id : info.deletedIDs) {
        if (ObjectPtr o = objectRegisteredForID(id))
            forgetStoreDeletion(*o);
    }
    for (const ObjectID& id : info.updatedIDs) {
        if (ObjectPtr o = objectRegisteredForID(id))
            refreshWithMerge(*o);
    }
}

} // namespace store
