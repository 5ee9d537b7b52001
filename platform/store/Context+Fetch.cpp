// Context: fetching, counting and prefetching.
#include "platform/store/Context.h"

#include "platform/store/Coordinator.h"
#include "platform/store/Errors.h"
#include "platform/store/FetchCompiler.h"
#include "platform/store/Model.h"
#include "platform/store/SqliteDatabase.h"

#include "platform/foundation/Log.h"

#include <unordered_map>
#include <unordered_set>

#include <sqlite3.h>

namespace store {

namespace {

// Runs fetches, counts and relationship prefetches against the SQLite store. A fetch or count
// first gets its SQL and parameters through compileFetch, then writes the unsaved changes into a
// transaction, queries, and rolls that transaction back, so the context's change sets stay as they
// were. Rows become objects through objectForRow, and awakeFromFetch runs only after the statement
// is reset and the transaction undone. A fetch that found objects ends with prefetch, which loads
// the requested relationships level by level. The loaded objects are then held by prefetched_
// until a later prefetch replaces them.
constexpr std::size_t kPrefetchChunk = 400;
// Upper bound on the SQL texts kept in compiledFetches_; on reaching it compileFetch empties the
// whole cache instead of choosing an entry to drop.
constexpr std::size_t kCompiledFetchLimit = 256;

// Builds the inside of an IN list: 3 gives "?, ?, ?" and 0 gives an empty string.
std::string placeholders(std::size_t count)
{
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += i ? ", ?" : "?";
    return list;
}

} // namespace

// On success by either path the compiler holds both the SQL and the parameters, so callers go on
// with compiler.sql() and compiler.bind(). The mode travels as an int and is cast back to
// FetchCompiler::Mode here.
std::optional<fnd::Error> Context::compileFetch(FetchCompiler& compiler, const FetchRequest& request, int mode)
{
    // Requests of one shape compile to one SQL text: keep it, and only work out the parameters.
    const auto m = FetchCompiler::Mode(mode);
    std::string shape = compiler.shape(request, m);
    auto found = compiledFetches_.find(shape);
    if (found != compiledFetches_.end())
        return compiler.compileFromPlan(found->second.first, found->second.second);
    if (auto error = compiler.compile(request, m))
        return error;
    // With 256 shapes stored, the next new one empties the map and becomes its only entry.
    // Requests that fail to compile returned above, so they take no room.
    if (compiledFetches_.size() >= kCompiledFetchLimit)
        compiledFetches_.clear();
    compiledFetches_.emplace(std::move(shape), std::make_pair(compiler.sql(), compiler.plan()));
    return std::nullopt;
}

// Reports failures in result.error. A missing model or an unknown entity is an error, while a
// missing store gives an empty result without one.
FetchResult Context::executeFetchRequest(const FetchRequest& request)
{
    FetchResult result;
    if (!model_) {
        result.error = makeError(ErrorCode::NoPersistentStore, QStringLiteral("The context has no coordinator."));
        return result;
    }
    const Entity* entity = model_->entityNamed(request.entityName());
    if (!entity) {
        result.error = makeError(ErrorCode::InvalidFetchRequest,
                                 QStringLiteral("There is no entity %1.").arg(request.entityName()));
        return result;
    }
    SqliteDatabase* db = database();
    if (!db)
        return result; // without a store a fetch finds nothing

    // An ids-only fetch reads just the key and the entity id of a row, so it creates no objects
    // and awakens none.
    const bool idsOnly = request.resultType() == FetchRequest::ResultType::ManagedObjectID;
    FetchCompiler compiler(entity, storeIdentifier());
    if (auto error = compileFetch(compiler, request, int(idsOnly ? FetchCompiler::Mode::IDs : FetchCompiler::Mode::Rows))) {
        qCWarning(lcQXStore).noquote() << "Invalid fetch of" << request.entityName() << ":" << error->description;
        result.error = error;
        return result;
    }

    // Unsaved changes are written inside a transaction that is rolled back after the query, so
    // the store itself answers as if they were saved.
    const bool pending = hasChanges();
    // writeChanges neither empties the change sets nor clears flags, so after the rollback the
    // changes are still pending for the next save.
    if (pending) {
        std::optional<fnd::Error> error = db->begin();
        if (!error)
            error = writeChanges(*db);
        // One exit serves a failed begin and a failed write; the query must not run over
        // half-written changes.
        if (error) {
            db->rollback();
            result.error = error;
            return result;
        }
    }
    SqliteStatement* s = db->prepare(compiler.sql());
    if (!s) {
        // The error is read before the rollback, because SQLite's error state describes the most
        // recent call on the connection.
        result.error = db->lastError(QStringLiteral("Could not prepare a fetch"));
        if (pending)
            db->rollback();
        return result;
    }
    compiler.bind(*s);
    std::vector<ObjectPtr> awoken;
    awoken.swap(awokenBuffer_); // reuses its room; a fetch started by awakeFromFetch makes its own
    // Declared outside the loop so that the normal end, SQLITE_DONE, can be told from an error
    // afterwards.
    int rc;
    while ((rc = s->step()) == SQLITE_ROW) {
        if (idsOnly) {
            // Column 0 is the primary key and column 1 the entity id, which tells the actual kind
            // within a hierarchy. A row with an id the model does not know is skipped.
            if (const Entity* kind = entityForId(s->columnInt64(1)))
                result.objectIDs.push_back(makeID(kind, s->columnInt64(0)));
            continue;
        }
        if (ObjectPtr object = objectForRow(*s, true, &awoken))
            result.objects.push_back(std::move(object));
    }
    // A query that breaks off midway returns nothing rather than a partial list. Objects already
    // read are still awakened below.
    if (rc != SQLITE_DONE) {
        result.error = db->lastError(QStringLiteral("Fetch failed"));
        result.objects.clear();
        result.objectIDs.clear();
    }
    // Ends the read before the transaction is undone and leaves the statement ready for its next
    // use.
    s->reset();
    if (pending)
        db->rollback();
    // awakeFromFetch may start a fetch of its own, which needs this statement and this transaction
    // to be finished.
    for (const ObjectPtr& o : awoken)
        o->awakeFromFetch();
    // Clearing lets go of the objects but keeps the vector's room, which the swap hands back for
    // the next fetch.
    awoken.clear();
    awoken.swap(awokenBuffer_);
    // An ids-only fetch leaves objects empty and so never prefetches.
    if (result.ok() && !result.objects.empty() && !request.relationshipKeyPathsForPrefetching().isEmpty())
        prefetch(result.objects, request.relationshipKeyPathsForPrefetching());
    return result;
}

// Counts with the same steps as a fetch, unsaved changes included. Without a store the count is 0,
// not an error.
Result<qint64> Context::countForFetchRequest(const FetchRequest& request)
{
    if (!model_)
        return makeError(ErrorCode::NoPersistentStore, QStringLiteral("The context has no coordinator."));
    const Entity* entity = model_->entityNamed(request.entityName());
    if (!entity)
        return makeError(ErrorCode::InvalidFetchRequest, QStringLiteral("There is no entity %1.").arg(request.entityName()));
    SqliteDatabase* db = database();
    if (!db)
        return qint64(0);
    FetchCompiler compiler(entity, storeIdentifier());
    if (auto error = compileFetch(compiler, request, int(FetchCompiler::Mode::Count)))
        return *error;
    const bool pending = hasChanges();
    if (pending) {
        std::optional<fnd::Error> error = db->begin();
        if (!error)
            error = writeChanges(*db);
        if (error) {
            db->rollback();
            return *error;
        }
    }
    // Both outcomes are stored here instead of returned, so that the rollback below is reached
    // whether or not the query worked.
    Result<qint64> result;
    SqliteStatement* s = db->prepare(compiler.sql());
    if (!s) {
        result = db->lastError(QStringLiteral("Could not prepare a count"));
    } else {
        compiler.bind(*s);
        // A count query yields exactly one row, so anything other than a row is a failure.
        if (s->step() == SQLITE_ROW)
            result = qint64(s->columnInt64(0));
        else
            result = db->lastError(QStringLiteral("Count failed"));
        s->reset();
    }
    if (pending)
        db->rollback();
    return result;
}

// Walks each key path one name at a time. For "a.b" the first round loads a for the given objects,
// and the second loads b for the objects found in the first.
void Context::prefetch(const std::vector<ObjectPtr>& objects, const QStringList& keyPaths)
{
    SqliteDatabase* db = database();
    if (!db)
        return;
    // Nothing else may hold the related objects yet: keep them until the next prefetch so
    // that reading the relationships finds them loaded.
    std::vector<ObjectPtr> hold;
    for (const QString& keyPath : keyPaths) {
        std::vector<ObjectPtr> level = objects;
        for (const QString& name : keyPath.split(QLatin1Char('.'))) {
            std::vector<ObjectPtr> next;
            std::vector<ObjectPtr> awoken;
            // To-one: load the destinations that are not loaded yet, a chunk of keys at a time.
            std::unordered_map<const Entity*, std::vector<qint64>> wanted;
            // Many objects often share a destination (the messages of a chat their few authors):
            // each key is asked for once.
            std::unordered_map<const Entity*, std::unordered_set<qint64>> asked;
            // To-many: the owners whose relationship is not loaded yet.
            std::unordered_map<const Entity*, std::vector<Object*>> owners; // by owner entity
            for (const ObjectPtr& o : level) {
                // A fault has no loaded relationships to follow, and the objects of another
                // context are not ours to fill.
                if (o->isFault() || o->context_ != this)
                    continue;
                // Looked up per object, since one level can mix entities; an object without this
                // relationship is passed over.
                const int j = o->entity_->indexOfRelationship(name);
                if (j < 0)
                    continue;
                const Relationship& r = o->entity_->relationshipAt(j);
                if (!r.toMany) {
                    const ObjectID& id = o->relations_[std::size_t(j)].toOne;
                    if (id.isNull())
                        continue;
                    // A loaded destination goes straight to the next level. Otherwise
                    // insert(...).second is true only the first time a key is seen, so three
                    // messages by author 7 ask for key 7 once.
                    ObjectPtr registered = objectRegisteredForID(id);
                    if (registered && !registered->isFault())
                        next.push_back(registered);
                    else if (asked[r.destination->rootEntity()].insert(id.primaryKey()).second)
                        wanted[r.destination->rootEntity()].push_back(id.primaryKey());
                } else if (o->relations_[std::size_t(j)].many) {
                    // The members are already known by id, so only those not loaded are asked for.
                    o->relations_[std::size_t(j)].many->current.forEach([&](const ObjectID& id) {
                        if (ObjectPtr m = objectRegisteredForID(id); m && !m->isFault())
                            next.push_back(m);
                        else
                            wanted[r.destination->rootEntity()].push_back(id.primaryKey());
                    });
                } else if (!o->isInserted()) {
                    // An inserted owner is left out because the store has no saved links for it.
                    // The raw pointers stay valid because level holds the objects until the end of
                    // the round.
                    owners[o->entity_].push_back(o.get());
                }
            }
            // Keys are grouped by root entity because a hierarchy shares one table, so one SELECT
            // covers its sub-entities.
            for (auto& [root, keys] : wanted) {
                // 900 keys go out as chunks of 400, 400 and 100.
                for (std::size_t at = 0; at < keys.size(); at += kPrefetchChunk) {
                    const std::size_t n = std::min(kPrefetchChunk, keys.size() - at);
                    SqliteStatement* s = db->prepare("SELECT " + root->selectColumnsSql() + " FROM " + root->tableName()
                                                     + " t0 WHERE t0.qx_pk IN (" + placeholders(n) + ")");
                    if (!s)
                        break;
                    // SQLite numbers parameters from 1.
                    for (std::size_t i = 0; i < n; ++i)
                        s->bindInt64(int(i) + 1, keys[at + i]);
                    while (s->step() == SQLITE_ROW) {
                        if (ObjectPtr o = objectForRow(*s, true, &awoken))
                            next.push_back(std::move(o));
                    }
                    s->reset();
                }
            }
            for (auto& [entity, list] : owners) {
                const int j = entity->indexOfRelationship(name);
                const Entity* destination = entity->relationshipAt(j).destination;
                // The owner's key is selected after the key, the entity id and the table's
                // columns. With 5 table columns it is at index 7.
                const int keyColumn = 2 + int(destination->tableColumns().size());
                std::string from;
                // Either the member's row carries its owner's key in the inverse column, or the
                // pairs are in a join table. Both forms append the owner's key as the last column,
                // so the rows are read alike.
                if (entity->relationshipStorage(j) == RelationshipStorage::InverseColumn) {
                    const int inverse = entity->inverseRelationshipIndex(j);
                    const std::string column = "t0." + destination->tableColumns()[std::size_t(destination->relationshipColumn(inverse))].name;
                    from = ", " + column + " FROM " + destination->tableName() + " t0 WHERE " + column + " IN (";
                } else {
                    const std::string source = "j." + entity->joinSourceColumn(j);
                    from = ", " + source + " FROM " + entity->joinTable(j) + " j JOIN " + destination->tableName()
                        + " t0 ON t0.qx_pk = j." + entity->joinDestinationColumn(j) + " WHERE " + source + " IN (";
                }
                for (std::size_t at = 0; at < list.size(); at += kPrefetchChunk) {
                    const std::size_t n = std::min(kPrefetchChunk, list.size() - at);
                    std::unordered_map<qint64, Object*> byKey;
                    for (std::size_t i = 0; i < n; ++i) {
                        Object* owner = list[at + i];
                        byKey[owner->id_.primaryKey()] = owner;
                        // Made before the query, so an owner for which no row comes back counts as
                        // loaded and empty and is not queried again.
                        if (!owner->relations_[std::size_t(j)].many)
                            owner->relations_[std::size_t(j)].many = std::make_unique<Object::ToMany>();
                    }
                    SqliteStatement* s = db->prepare("SELECT " + destination->selectColumnsSql() + from + placeholders(n)
                                                     + ") ORDER BY t0.qx_pk");
                    if (!s)
                        break;
                    for (std::size_t i = 0; i < n; ++i)
                        s->bindInt64(int(i) + 1, list[at + i]->id_.primaryKey());
                    while (s->step() == SQLITE_ROW) {
                        ObjectPtr member = objectForRow(*s, true, &awoken);
                        auto owner = byKey.find(s->columnInt64(keyColumn));
                        if (member && owner != byKey.end()) {
                            // Only current is filled, not added: a link read from the store must
                            // not look like an unsaved change.
                            owner->second->relations_[std::size_t(j)].many->current.insert(member->id_);
                            next.push_back(std::move(member));
                        }
                    }
                    s->reset();
                }
            }
            // Awakened once the statements of this round are reset, and before the next name is
            // followed.
            for (const ObjectPtr& o : awoken)
                o->awakeFromFetch();
            hold.insert(hold.end(), next.begin(), next.end());
            // What was found becomes the level for the next name; a path ends early when nothing
            // was found.
            level.swap(next);
            if (level.empty())
                break;
        }
    }
    // The previous prefetch is released only now, so objects wanted by both stay loaded
    // throughout.
    prefetched_.swap(hold);
}

} // namespace store
