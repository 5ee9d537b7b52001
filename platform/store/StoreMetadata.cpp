/*
 * Creates a store's tables and keeps its descriptive metadata, with each value stored as a CBOR
 * blob under a text key. createStore builds the schema and ends by writing what metadataForModel
 * assembles; later, the map from read can be given to hashesMatchModel to see whether the file
 * fits a model. The functions hold no state and work on the connection they are given. None of
 * them begins or commits a transaction, so grouping the steps is up to the caller.
 */
#include "platform/store/StoreMetadata.h"

#include "platform/store/Errors.h"
#include "platform/store/Model.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/SqliteDatabase.h"

#include <QCborMap>
#include <QCborValue>

#include <sqlite3.h>

namespace store {

// False means either that the table is absent or that the query failed. `error` must not be null
// and is written only on failure, so the caller should pass it in empty to tell the two apart.
bool StoreMetadata::hasMetadataTable(SqliteDatabase& db, std::optional<fnd::Error>* error)
{
    SqliteStatement* s = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'qx_metadata'");
    if (!s) {
        *error = db.lastError(QStringLiteral("Could not read the store's schema"));
        return false;
    }
    const int rc = s->step();
    // COUNT(*) yields one row even when nothing matches, so any other result is an error.
    if (rc != SQLITE_ROW) {
        *error = db.lastError(QStringLiteral("Could not read the store's schema"));
        s->reset();
        return false;
    }
    const bool found = s->columnInt64(0) > 0;
    // The count is read before this, since reset ends the row. Without the reset the cached
    // statement would stay active and keep its read open.
    s->reset();
    return found;
}

Result<QVariantMap> StoreMetadata::read(SqliteDatabase& db)
{
    SqliteStatement* s = db.prepare("SELECT key, value FROM qx_metadata");
    if (!s)
        return db.lastError(QStringLiteral("Could not read the store's metadata"));
    QVariantMap metadata;
    int rc;
    while ((rc = s->step()) == SQLITE_ROW)
        metadata.insert(s->columnText(0), QCborValue::fromCbor(s->columnBlob(1)).toVariant());
    if (rc != SQLITE_DONE) {
        // The error is taken before the reset, as later calls on the connection can replace its
        // error state.
        fnd::Error error = db.lastError(QStringLiteral("Could not read the store's metadata"));
        s->reset();
        return error;
    }
    s->reset();
    return metadata;
}

// Replaces the whole table: keys absent from `metadata` are gone afterwards. Delete and inserts
// are separate statements, so only a surrounding transaction makes the change all or nothing.
std::optional<fnd::Error> StoreMetadata::write(SqliteDatabase& db, const QVariantMap& metadata)
{
    if (auto error = db.exec("DELETE FROM qx_metadata"))
        return error;
    SqliteStatement* s = db.prepare("INSERT INTO qx_metadata (key, value) VALUES (?, ?)");
    if (!s)
        return db.lastError(QStringLiteral("Could not write the store's metadata"));
    for (auto it = metadata.constBegin(); it != metadata.constEnd(); ++it) {
        s->bindTextCopy(1, it.key());
        // The CBOR bytes are a temporary, which works because bindBlob copies them.
        s->bindBlob(2, QCborValue::fromVariant(it.value()).toCbor());
        if (auto error = db.run(*s))
            return error;
    }
    return std::nullopt;
}

QVariantMap StoreMetadata::metadataForModel(const Model& model, const QString& uuid)
{
    return QVariantMap{{kStoreUUIDKey, uuid},
                       {kStoreTypeKey, QStringLiteral("SQLite")},
                       {kStoreModelVersionHashesKey, model.entityVersionHashesByName()},
                       {kStoreModelDescriptionKey, model.descriptionData()}};
}

bool StoreMetadata::hashesMatchModel(const QVariantMap& metadata, const Model& model)
{
    // Metadata without the hashes key gives an empty map, which matches only a model without
    // entities.
    const QVariantMap stored = metadata.value(kStoreModelVersionHashesKey).toMap();
    // The loop below only proves that the model's entities are stored. With A, B and C stored and
    // a model of A and B it would pass; comparing the sizes, 3 against 2, rejects that.
    if (stored.size() != qsizetype(model.entities().size()))
        return false;
    for (const Entity* e : model.entities()) {
        auto found = stored.constFind(e->name());
        if (found == stored.constEnd() || found->toByteArray() != e->versionHash())
            return false;
    }
    return true;
}

std::optional<fnd::Error> StoreMetadata::createStore(SqliteDatabase& db, const Model& model, const QString& uuid)
{
    // The order matters: the indexes need the entity tables, and the final write needs
    // qx_metadata. The first error ends the work and leaves earlier tables in place until the
    // caller rolls back.
    if (auto error = db.exec("CREATE TABLE IF NOT EXISTS qx_metadata (key TEXT PRIMARY KEY, value BLOB);"
                             "CREATE TABLE IF NOT EXISTS qx_primary_keys (root TEXT PRIMARY KEY, last INTEGER NOT NULL);"))
        return error;
    for (const std::string& sql : ModelSchema::createTableStatements(model)) {
        if (auto error = db.exec(sql))
            return error;
    }
    if (auto error = createIndexes(db, model))
        return error;
    return write(db, metadataForModel(model, uuid));
}

// Stops at the first failing statement; indexes made before it stay unless the caller's
// transaction is rolled back.
std::optional<fnd::Error> StoreMetadata::createIndexes(SqliteDatabase& db, const Model& model)
{
    for (const std::string& sql : ModelSchema::createIndexStatements(model)) {
        if (auto error = db.exec(sql))
            return error;
    }
    return std::nullopt;
}

} // namespace store
