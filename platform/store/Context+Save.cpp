// Context: changes, validation and saving.
#include "platform/store/Context.h"

#include "platform/store/Coordinator.h"
#include "platform/store/Errors.h"
#include "platform/store/Model.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/ValueCodec.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace store {

namespace {

// What the save's caller reads, with the cause (and whether room can cure it) kept.
fnd::Error wrappedSaveError(int code, const fnd::Error& cause)
{
    QVariantMap userInfo{{kDetailedErrorsKey, QVariantList{errorToMap(cause)}}};
    // saveFailed judges the wrapped error, so the SQLite code has to be on it and not only inside
    // the detailed errors.
    if (cause.userInfo.contains(kSqliteCodeKey))
        userInfo.insert(kSqliteCodeKey, cause.userInfo.value(kSqliteCodeKey));
    return makeError(code, QStringLiteral("Could not save: ") + cause.description, userInfo);
}

} // namespace

// Goes by membership in the sets, so an object inserted and then deleted counts as a change
// although a save writes no row for it.
bool Context::hasChanges() const
{
    return !inserted_.isEmpty() || !updated_.isEmpty() || !deleted_.isEmpty();
}

// An object inserted and deleted between two saves appears neither here nor in deletedObjects(),
// as the store never had it.
std::vector<ObjectPtr> Context::insertedObjects() const
{
    std::vector<ObjectPtr> out;
    for (const ObjectPtr& o : inserted_.toVector()) {
        if (!o->isDeleted())
            out.push_back(o);
    }
    return out;
}

std::vector<ObjectPtr> Context::updatedObjects() const
{
    return updated_.toVector();
}

std::vector<ObjectPtr> Context::deletedObjects() const
{
    std::vector<ObjectPtr> out;
    for (const ObjectPtr& o : deleted_.toVector()) {
        if (!o->isInserted())
            out.push_back(o);
    }
    return out;
}

// The registry holds weak references: entries whose object is gone are skipped, so its size is
// only an upper bound for the result.
std::vector<ObjectPtr> Context::registeredObjects() const
{
    std::vector<ObjectPtr> out;
    out.reserve(registry_.size());
    for (const std::weak_ptr<Object>& weak : registry_) {
        if (auto o = weak.lock())
            out.push_back(std::move(o));
    }
    return out;
}

// One error is passed through all the validators, so checking goes on after the first failure. The
// sets are copied because a validator may change objects.
std::optional<fnd::Error> Context::validateChanges()
{
    std::optional<fnd::Error> error;
    for (const ObjectPtr& o : inserted_.toVector()) {
        if (!o->isDeleted())
            o->validateForInsert(error);
    }
    for (const ObjectPtr& o : updated_.toVector())
        o->validateForUpdate(error);
    for (const ObjectPtr& o : deleted_.toVector()) {
        if (!o->isInserted())
            o->validateForDelete(error);
    }
    return error;
}

// Writes the pending changes through an open transaction and stops at the first error; beginning,
// committing and rolling back are up to the caller. Sets, flags and snapshots are untouched, which
// lets fetches and counts use it for a write they undo.
std::optional<fnd::Error> Context::writeChanges(SqliteDatabase& db)
{
    // Binds one parameter for each column of the table, starting at first: 3 for an insert, 1 for
    // an update.
    auto bindRow = [this](SqliteStatement& s, const Object& o, int first) {
        const Entity* e = o.entity_;
        const auto& columns = e->tableColumns();
        for (int c = 0; c < int(columns.size()); ++c) {
            const int attribute = e->columnAttribute(c);
            if (attribute >= 0) {
                ValueCodec::bind(s, first + c, o.values_[std::size_t(attribute)], columns[std::size_t(c)].type);
                continue;
            }
            // A column that is neither an attribute nor a relationship of this object's entity is
            // bound as null.
            const int relationship = e->columnRelationship(c);
            const ObjectID* destination = relationship >= 0 ? &o.relations_[std::size_t(relationship)].toOne : nullptr;
            // A key is written only when the destination belongs to this context's id space or
            // store; from elsewhere the same number could mean another row.
            if (destination && !destination->isNull()
                && (destination->space() == idSpace_ || destination->storeIdentifier() == storeId_))
                s.bindInt64(first + c, destination->primaryKey());
            else
                s.bindNull(first + c);
        }
    };

    // Consecutive objects are mostly of one hierarchy: keep its statement at hand.
    const Entity* statementRoot = nullptr;
    SqliteStatement* s = nullptr;
    for (const ObjectPtr& o : inserted_.items()) {
        // Deleted before it was ever saved, so it gets no row.
        if (o->isDeleted())
            continue;
        const Entity* e = o->entity_;
        // Entities of one hierarchy share the statement, so it is prepared again only when the
        // root changes.
        if (e->rootEntity() != statementRoot) {
            statementRoot = e->rootEntity();
            s = db.prepare(e->insertSql());
        }
        if (!s)
            return db.lastError(QStringLiteral("Could not prepare an insert"));
        s->bindInt64(1, o->id_.primaryKey());
        // The entity id is stored beside the key so that a fetch can tell which entity of the
        // hierarchy the row is.
        s->bindInt64(2, e->entityId());
        bindRow(*s, *o, 3);
        if (auto error = db.run(*s))
            return error;
    }
    // Forgotten on purpose: s still points to an insert, and an updated object of the same
    // hierarchy would otherwise reuse it.
    statementRoot = nullptr;
    for (const ObjectPtr& o : updated_.items()) {
        const Entity* e = o->entity_;
        // Some entities have nothing to update, and a fault has no loaded values, so writing it
        // would overwrite the saved row.
        if (e->updateSql().empty() || o->isFault())
            continue;
        if (e->rootEntity() != statementRoot) {
            statementRoot = e->rootEntity();
            s = db.prepare(e->updateSql());
        }
        if (!s)
            return db.lastError(QStringLiteral("Could not prepare an update"));
        bindRow(*s, *o, 1);
        // The key comes after the columns: with 5 columns it is parameter 6.
        s->bindInt64(int(e->tableColumns().size()) + 1, o->id_.primaryKey());
        if (auto error = db.run(*s))
            return error;
    }
    // Writes the links kept in join tables. Only the side that owns the table does so, which keeps
    // a link from being written from both ends.
    auto writeJoins = [&](const ObjectPtr& o) -> std::optional<fnd::Error> {
        const Entity* e = o->entity_;
        for (int j = 0; j < e->relationshipCount(); ++j) {
            if (e->relationshipStorage(j) != RelationshipStorage::JoinTable || !e->ownsJoinTable(j))
                continue;
            const Object::ToMany* many = o->relations_[std::size_t(j)].many.get();
            // A relationship that was never loaded cannot have changed, and a saved owner without
            // added or removed links has nothing to write.
            if (!many || (!o->isInserted() && !many->hasChanges()))
                continue;
            std::optional<fnd::Error> failure;
            // A new owner's links are all new; a saved owner writes only what changed since.
            (o->isInserted() ? many->current : many->added).forEach([&](const ObjectID& id) {
                // The callback cannot end forEach, so after a failure the remaining ids are passed
                // over.
                if (failure)
                    return;
                // No link is written to an object that this same save deletes.
                if (auto d = objectRegisteredForID(id); d && d->isDeleted())
                    return;
                SqliteStatement* s = db.prepare("INSERT OR IGNORE INTO " + e->joinTable(j) + " (src, dst) VALUES (?, ?)");
                if (!s) {
                    failure = db.lastError(QStringLiteral("Could not prepare a link"));
                    return;
                }
                s->bindInt64(1, o->id_.primaryKey());
                s->bindInt64(2, id.primaryKey());
                failure = db.run(*s);
            });
            // A new owner has no saved links to take away.
            if (!o->isInserted()) {
                many->removed.forEach([&](const ObjectID& id) {
                    if (failure)
                        return;
                    SqliteStatement* s = db.prepare("DELETE FROM " + e->joinTable(j) + " WHERE src = ? AND dst = ?");
                    if (!s) {
                        failure = db.lastError(QStringLiteral("Could not prepare an unlink"));
                        return;
                    }
                    s->bindInt64(1, o->id_.primaryKey());
                    s->bindInt64(2, id.primaryKey());
                    failure = db.run(*s);
                });
            }
            if (failure)
                return failure;
        }
        return std::nullopt;
    };
    // Links are written after the rows, so both ends exist even when the destination comes later
    // in the inserted set.
    for (const ObjectSet* set : {&inserted_, &updated_}) {
        for (const ObjectPtr& o : set->items()) {
            if (o->isDeleted())
                continue;
            if (auto error = writeJoins(o))
                return error;
        }
    }
    for (const ObjectPtr& o : deleted_.items()) {
        // Inserted and deleted without a save in between: there is no row to delete.
        if (o->isInserted())
            continue;
        SqliteStatement* d = db.prepare(o->entity_->deleteSql());
        if (!d)
            return db.lastError(QStringLiteral("Could not prepare a delete"));
        d->bindInt64(1, o->id_.primaryKey());
        if (auto error = db.run(*d))
            return error;
    }
    return std::nullopt;
}

// Makes the current state the saved one: the marks, the snapshot and the lists of added and
// removed links go, while values and current links stay.
void Context::commitObjectState(Object& object)
{
    object.flags_ &= ~(Object::Inserted | Object::Updated);
    object.committed_.reset();
    for (auto& relation : object.relations_) {
        if (relation.many)
            relation.many->forgetChanges();
    }
}

// Hands back the error it was given, so that each failing step of save() can return through it.
fnd::Error Context::saveFailed(fnd::Error error)
{
    // The changes stay. A write that room can cure (a full disk) is tried again until it
    // succeeds: nothing the user sent or changed waits for a next save that may never come. A
    // context lent to a worker is its borrower's to save; only the main thread's contexts are
    // tried again, and only those whose owner keeps them (setSavesAgainByItself). Any other
    // failure never heals by waiting: a context that had promised to write leaves the spell
    // saying so.
    if (isPassingFailure(error)) {
        if (fnd::isMainThread() && savesAgainByItself_) {
            writeRetry_.failed([weak = weak_from_this()] {
                // The retry holds only a weak reference, so waiting for room does not keep the
                // context alive. If it is gone by then, nothing happens.
                if (const auto self = weak.lock())
                    self->save();
            });
        }
    } else {
        writeRetry_.notKept();
    }
    return error;
}

// Runs in a fixed order: notify, check the store and keys, let objects prepare, validate, write in
// one transaction, then settle the objects and tell the others. Until the commit succeeds the
// change sets are not emptied.
std::optional<fnd::Error> Context::save()
{
    if (!hasChanges()) {
        writeRetry_.settled();
        return std::nullopt;
    }
    fnd::Notification willSave;
    willSave.name = kContextWillSaveNotification;
    willSave.object = this;
    fnd::NotificationCenter::defaultCenter().post(willSave);
    // An observer of the notification may have undone the changes, so the check is repeated.
    if (!hasChanges()) {
        writeRetry_.settled();
        return std::nullopt;
    }

    // A store that could not be written when it was added is tried again first; while it still
    // cannot be, the save waits for it as for room.
    if (coordinator_ && coordinator_->isWaitingForWrites()) {
        // The error code tells a store that is attached but cannot be written from one that is not
        // there.
        if (auto error = coordinator_->openForWriting())
            return saveFailed(wrappedSaveError(
                coordinator_->hasPersistentStore() ? ErrorCode::PersistentStoreSave : ErrorCode::NoPersistentStore, *error));
    }
    SqliteDatabase* db = database();
    if (!db)
        return saveFailed(makeError(ErrorCode::NoPersistentStore, QStringLiteral("The context has no store to save to.")));
    // The largest key of each hierarchy the save writes, for the reservation that covers them.
    QHash<const Entity*, qint64> largestKeys;
    for (const ObjectPtr& o : inserted_.items()) {
        if (o->isDeleted())
            continue;
        // A temporary id, or one from another id space and another store, gives no key that this
        // store could hold. The save stops before any object is asked to prepare.
        if (o->id_.isTemporaryID() || (o->id_.space() != idSpace_ && o->id_.storeIdentifier() != storeId_))
            return saveFailed(makeError(ErrorCode::PersistentStoreSave,
                                        QStringLiteral("An object inserted before the store was added cannot be saved.")));
        // Keys are counted per hierarchy because it shares one table. Inserts with keys 12 and 15
        // under one root leave 15; a new entry starts at 0.
        qint64& largest = largestKeys[o->entity_->rootEntity()];
        largest = std::max<qint64>(largest, o->id_.primaryKey());
    }
    // Called on copies of the sets, since willSave may change objects. It comes before validation,
    // so the values checked include what it set.
    for (const ObjectSet* set : {&inserted_, &updated_, &deleted_}) {
        for (const ObjectPtr& o : set->toVector()) {
            if (!(o->isInserted() && o->isDeleted()))
                o->willSave();
        }
    }
    // Validation fails before the transaction is opened, so there is nothing to undo.
    if (auto error = validateChanges())
        return saveFailed(*error);

    std::vector<Coordinator::KeyReservation> reserved;
    // Each step runs only if the ones before it worked, and a single check below handles whichever
    // failed.
    std::optional<fnd::Error> failure = db->begin();
    // The key reservation is written in the same transaction as the rows, so both are kept or
    // undone together.
    if (!failure)
        failure = coordinator_->reserveKeysForSave(*db, largestKeys, reserved);
    if (!failure)
        failure = writeChanges(*db);
    if (!failure)
        failure = db->commit();
    if (failure) {
        // Also covers a failed commit. The sets and marks are untouched, so the next save sends
        // the same changes again.
        db->rollback();
        qCWarning(lcQXStore) << "Saving a context failed:" << failure->description;
        return saveFailed(wrappedSaveError(ErrorCode::PersistentStoreSave, *failure));
    }
    // Told only after the commit, because a reservation that was rolled back must not count.
    coordinator_->keysReserved(reserved);
    writeRetry_.settled();

    auto info = std::make_shared<ContextSaveInfo>();
    info->storeIdentifier = storeId_;
    // take() empties the sets before hooks and observers run, so changes they make belong to the
    // next save.
    std::vector<ObjectPtr> vanished = deleted_.take();
    for (ObjectPtr& o : inserted_.take()) {
        // An object both inserted and deleted is not reported, but it stays in vanished and is
        // detached with the rest.
        if (!o->isDeleted())
            info->inserted.push_back(std::move(o));
    }
    info->updated = updated_.take();
    for (const ObjectPtr& o : vanished) {
        if (!o->isInserted())
            info->deleted.push_back(o);
    }
    // Other contexts merge by id, as they have their own objects for the same rows.
    for (const auto& [objects, ids] : {std::pair{&info->inserted, &info->insertedIDs},
                                       std::pair{&info->updated, &info->updatedIDs},
                                       std::pair{&info->deleted, &info->deletedIDs}}) {
        ids->reserve(objects->size());
        for (const ObjectPtr& o : *objects)
            ids->push_back(o->id_);
    }
    for (const ObjectPtr& o : info->inserted)
        commitObjectState(*o);
    for (const ObjectPtr& o : info->updated)
        commitObjectState(*o);
    // Includes objects that were inserted and deleted without a save; after this none of them
    // belongs to the context.
    for (const ObjectPtr& o : vanished) {
        unregisterObject(*o);
        o->flags_ &= ~(Object::Inserted | Object::Updated | Object::Deleted);
        o->committed_.reset();
        detach(*o);
    }
    // Runs after the state of the whole save is settled, so a didSave hook does not see some
    // objects saved and others still marked.
    for (const auto* list : {&info->inserted, &info->updated, &info->deleted}) {
        for (const ObjectPtr& o : *list)
            o->didSave();
    }
    fnd::Notification didSave;
    didSave.name = kContextDidSaveNotification;
    didSave.object = this;
    // Moved out only now, since the loops above still needed the lists.
    // mergeChangesFromContextDidSaveNotification looks for exactly this type in the payload.
    didSave.payload = std::move(*info);
    fnd::NotificationCenter::defaultCenter().post(didSave);
    return std::nullopt;
}

} // namespace store
