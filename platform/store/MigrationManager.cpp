/*
 * Moves the rows of a store from one model's tables to another's with INSERT ... SELECT statements
 * run inside SQLite. There are two routes: migrateInPlace renames the old tables and fills new
 * ones in the same file, while migrateStore attaches the old file to a newly created one. Both
 * hand copyData a function that names the source tables, and both then call
 * clearDanglingReferences, since copied links may point to rows that were dropped. All of this
 * happens in one transaction, so a failed step leaves no half-filled tables.
 */
#include "platform/store/MigrationManager.h"

#include "platform/store/Errors.h"
#include "platform/store/MappingModel.h"
#include "platform/store/Model.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/StoreFiles.h"
#include "platform/store/StoreMetadata.h"
#include "platform/store/ValueCodec.h"

#include "platform/foundation/Log.h"

#include <set>

#include <sqlite3.h>

namespace store {

namespace {

// Needed because sqlite_master holds bare names and because a prefix must go inside the quotes.
// Text that does not start with a quote comes back unchanged.
std::string unquote(const std::string& quoted)
{
    if (quoted.size() >= 2 && quoted.front() == '"')
        return quoted.substr(1, quoted.size() - 2);
    return quoted;
}

// Expects a pair the mapping accepted: equal types or two numeric ones. Double to an integer type
// cuts the fraction, so 2.9 becomes 2 and -2.9 becomes -2; NULL stays NULL.
std::string converted(const std::string& column, AttributeType from, AttributeType to)
{
    if (from == to)
        return column;
    if (to == AttributeType::Double || to == AttributeType::Date)
        return "CAST(" + column + " AS REAL)";
    return "CAST(" + column + " AS INTEGER)";
}

// The cause is kept twice: its description is appended to the text, and the whole error goes into
// the info map as a one-element list.
fnd::Error migrationError(const QString& text, const std::optional<fnd::Error>& cause = std::nullopt)
{
    QVariantMap info;
    if (cause)
        info.insert(kDetailedErrorsKey, QVariantList{errorToMap(*cause)});
    return makeError(ErrorCode::Migration, cause ? text + QStringLiteral(": ") + cause->description : text, info);
}

} // namespace

MigrationManager::MigrationManager(std::shared_ptr<const Model> sourceModel, std::shared_ptr<const Model> destinationModel)
    : source_(std::move(sourceModel)), destination_(std::move(destinationModel))
{
}

// The destination tables must exist and the caller must hold the transaction: the first error is
// returned without undoing earlier inserts.
std::optional<fnd::Error> MigrationManager::copyData(SqliteDatabase& db, const MappingModel& mapping,
                                                     const TableNamer& sourceTable)
{
    for (const MappingModel::EntityMapping& m : mapping.entityMappings()) {
        const Entity* s = m.source;
        const Entity* d = m.destination;
        if (!s)
            continue;
        // The two lists grow in step, as SQL matches them by position. Keys are copied unchanged,
        // so relationship columns and join rows need no translation. The entity number is
        // replaced: with 3 in the source and 5 in the destination, rows WHERE qx_ent = 3 are
        // written with qx_ent 5.
        std::string columns = "qx_pk, qx_ent";
        std::string values = "qx_pk, " + std::to_string(d->entityId());
        std::vector<QVariant> parameters;
        for (int i = 0; i < d->attributeCount(); ++i) {
            const int column = d->attributeColumn(i);
            if (column < 0)
                continue;
            columns += ", " + d->tableColumns()[std::size_t(column)].name;
            const int si = m.attributeSources[std::size_t(i)];
            const Attribute& a = d->attributeAt(i);
            if (si >= 0) {
                values += ", " + converted(s->tableColumns()[std::size_t(s->attributeColumn(si))].name,
                                           s->attributeAt(si).type, a.type);
            } else if (a.defaultValue.isValid() && !a.defaultValue.isNull()) {
                // The list's size after the push is the parameter's number, counted from 1: the
                // first default becomes ?1. Each copied row gets the same value.
                parameters.push_back(ValueCodec::storageValue(ValueCodec::normalized(a.defaultValue, a.type), a.type));
                values += ", ?" + std::to_string(parameters.size());
            } else {
                // Reached for optional attributes; the inference refuses a stored required one
                // without source or default.
                values += ", NULL";
            }
        }
        for (int i = 0; i < d->relationshipCount(); ++i) {
            const int column = d->relationshipColumn(i);
            // Relationships kept in join tables have no column here; the second loop copies them.
            if (column < 0)
                continue;
            columns += ", " + d->tableColumns()[std::size_t(column)].name;
            const int si = m.relationshipSources[std::size_t(i)];
            values += si >= 0 ? ", " + s->tableColumns()[std::size_t(s->relationshipColumn(si))].name : std::string(", NULL");
        }
        // Only rows with this entity's own number are taken, so those of a subentity come through
        // that subentity's mapping.
        const std::string sql = "INSERT INTO main." + d->tableName() + " (" + columns + ") SELECT " + values + " FROM "
            + sourceTable(s->tableName()) + " WHERE qx_ent = " + std::to_string(s->entityId());
        auto statement = db.prepareUncached(sql);
        if (!statement)
            return db.lastError(QStringLiteral("Could not copy %1").arg(d->name()));
        for (std::size_t p = 0; p < parameters.size(); ++p)
            ValueCodec::bindStorageValue(*statement, int(p) + 1, parameters[p]);
        if (auto error = db.run(*statement))
            return error;
    }

    std::set<std::string> copiedJoins;
    for (const MappingModel::EntityMapping& m : mapping.entityMappings()) {
        const Entity* s = m.source;
        const Entity* d = m.destination;
        if (!s)
            continue;
        for (int i = 0; i < d->relationshipCount(); ++i) {
            const int si = m.relationshipSources[std::size_t(i)];
            // This test comes before the table is noted as copied, so an entity without a source
            // for the relationship does not stop another one from copying the same table.
            if (si < 0 || d->relationshipStorage(i) != RelationshipStorage::JoinTable || !d->ownsJoinTable(i))
                continue;
            if (!copiedJoins.insert(d->joinTable(i)).second)
                continue;
            // The column names are asked of the source relationship, not assumed. If they come
            // back as dst and src, the old row (4, 9) is written as (9, 4). OR IGNORE skips a pair
            // that would break a uniqueness rule instead of ending the copy.
            const std::string sql = "INSERT OR IGNORE INTO main." + d->joinTable(i) + " (src, dst) SELECT "
                + s->joinSourceColumn(si) + ", " + s->joinDestinationColumn(si) + " FROM " + sourceTable(s->joinTable(si));
            if (auto error = db.exec(sql))
                return error;
        }
    }
    return std::nullopt;
}

std::optional<fnd::Error> MigrationManager::clearDanglingReferences(SqliteDatabase& db, const Model& model)
{
    for (const Entity* root : model.entities()) {
        // Each hierarchy is handled once, through its root.
        if (root->superentity())
            continue;
        for (const TableColumn& c : root->tableColumns()) {
            if (!c.isRelationship)
                continue;
            // A column holding 7 becomes NULL when the destination's table has no row with key 7;
            // the row itself stays.
            if (auto error = db.exec("UPDATE main." + root->tableName() + " SET " + c.name + " = NULL WHERE " + c.name
                                     + " IS NOT NULL AND " + c.name + " NOT IN (SELECT qx_pk FROM main."
                                     + c.destination->tableName() + ")"))
                return error;
        }
    }
    std::set<std::string> done;
    for (const Entity* e : model.entities()) {
        for (int i = 0; i < e->relationshipCount(); ++i) {
            if (e->relationshipStorage(i) != RelationshipStorage::JoinTable || !e->ownsJoinTable(i)
                || !done.insert(e->joinTable(i)).second)
                continue;
            // A link needs both ends, so here the whole row goes: (4, 9) is deleted if 9 is
            // missing, even when 4 exists.
            if (auto error = db.exec("DELETE FROM main." + e->joinTable(i) + " WHERE src NOT IN (SELECT qx_pk FROM main."
                                     + e->tableName() + ") OR dst NOT IN (SELECT qx_pk FROM main."
                                     + e->relationshipAt(i).destination->tableName() + ")"))
                return error;
        }
    }
    return std::nullopt;
}

// The open database must hold the tables of the mapping's source model. The uuid given is written
// to the new metadata.
std::optional<fnd::Error> MigrationManager::migrateInPlace(SqliteDatabase& db, const MappingModel& mapping, const QString& uuid)
{
    const Model& source = *mapping.sourceModel();
    const Model& destination = *mapping.destinationModel();
    db.clearStatementCache();
    // Set before the transaction, because SQLite ignores a change of foreign_keys inside one. With
    // enforcement off, rows can be copied before the rows they refer to, and old tables can be
    // dropped in any order. The legacy setting keeps a rename from rewriting references in other
    // tables.
    if (auto error = db.exec("PRAGMA foreign_keys=OFF; PRAGMA legacy_alter_table=ON;"))
        return error;
    auto restore = [&db] { db.exec("PRAGMA legacy_alter_table=OFF; PRAGMA foreign_keys=ON;"); };
    if (auto error = db.begin()) {
        restore();
        return error;
    }
    // The rollback must come first, as foreign_keys can be switched on again only outside the
    // transaction. It also undoes the renames, since SQLite's schema changes are transactional.
    auto failed = [&](const fnd::Error& error) {
        db.rollback();
        restore();
        return migrationError(QStringLiteral("Could not migrate the store"), error);
    };

    std::vector<std::string> renamed;
    for (const std::string& table : ModelSchema::tableNames(source)) {
        SqliteStatement* exists = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
        if (!exists)
            return failed(db.lastError(QStringLiteral("Could not read the schema")));
        exists->bindUtf8(1, QByteArray::fromStdString(unquote(table)));
        const bool present = exists->step() == SQLITE_ROW && exists->columnInt64(0) > 0;
        // The statement is reused for the next table, and SQLite refuses to bind to one that has
        // been stepped but not reset.
        exists->reset();
        if (!present)
            continue;
        const std::string old = ModelSchema::quote("qx_old_" + unquote(table));
        // Renaming frees the old names, which the destination's tables may use again.
        if (auto error = db.exec("ALTER TABLE " + table + " RENAME TO " + old))
            return failed(*error);
        renamed.push_back(old);
    }
    for (const std::string& sql : ModelSchema::createTableStatements(destination)) {
        if (auto error = db.exec(sql))
            return failed(*error);
    }
    // Must build the same name as the renaming loop above: "chat" becomes main."qx_old_chat".
    const TableNamer oldTable = [](const std::string& table) {
        return "main." + ModelSchema::quote("qx_old_" + unquote(table));
    };
    if (auto error = copyData(db, mapping, oldTable))
        return failed(*error);
    for (const std::string& old : renamed) {
        if (auto error = db.exec("DROP TABLE " + old))
            return failed(*error);
    }
    if (auto error = clearDanglingReferences(db, destination))
        return failed(*error);
    // Indexes wait until the old tables are gone: an index stays with its renamed table and keeps
    // its name, which must be unique in the database.
    if (auto error = StoreMetadata::createIndexes(db, destination))
        return failed(*error);
    // Written in the same transaction as the tables, so the metadata and the layout change
    // together or not at all.
    if (auto error = StoreMetadata::write(db, StoreMetadata::metadataForModel(destination, uuid)))
        return failed(*error);
    if (auto error = db.exec("DELETE FROM qx_primary_keys"))
        return failed(*error);
    if (auto error = db.commit())
        return failed(*error);
    restore();
    db.clearStatementCache();
    return std::nullopt;
}

// Writes a new store at the destination path and copies into it; the source tables are only read.
std::optional<fnd::Error> MigrationManager::migrateStore(const QString& sourcePath, const QString& destinationPath)
{
    if (!source_ || !destination_ || !source_->isFinalized() || !destination_->isFinalized())
        return migrationError(QStringLiteral("A migration needs two finalised models."));
    if (!StoreFiles::exists(sourcePath))
        return makeError(ErrorCode::FileReadNoSuchFile, QStringLiteral("There is no store to migrate."),
                         {{kFilePathKey, sourcePath}});
    // An existing file must be refused here, because the failure path below removes whatever is at
    // this path.
    if (StoreFiles::exists(destinationPath))
        return migrationError(QStringLiteral("The destination of the migration exists."));

    QVariantMap metadata;
    {
        // This connection lives only in this block, so it is gone before the same file is attached
        // to another one.
        SqliteDatabase sourceDb;
        if (auto error = sourceDb.open(sourcePath, SqliteDatabase::OpenMode::ReadWrite))
            return migrationError(QStringLiteral("Could not open the store to migrate"), error);
        auto read = StoreMetadata::read(sourceDb);
        if (!read)
            return migrationError(QStringLiteral("Could not read the store to migrate"), read.error);
        metadata = read.value;
    }
    const QVariantMap stored = metadata.value(kStoreModelVersionHashesKey).toMap();
    QStringList names;
    for (const Entity* e : source_->entities()) {
        // Only entities of the given source model are compared; further ones in the store do not
        // count as a mismatch.
        if (stored.value(e->name()).toByteArray() != e->versionHash())
            return makeError(ErrorCode::MigrationMissingSourceModel,
                             QStringLiteral("The source model does not match the store (%1).").arg(e->name()));
        names << e->name();
    }
    // The file's tables are laid out for the model that wrote it, which may hold more entities
    // than the source model given; read it with that model, keeping the source model's entities.
    std::shared_ptr<const Model> layout = source_;
    // Without a stored description, or with one that cannot be read, the given source model serves
    // as the layout.
    if (metadata.contains(kStoreModelDescriptionKey)) {
        auto described = Model::modelFromDescriptionData(metadata.value(kStoreModelDescriptionKey).toByteArray());
        if (described)
            layout = described.value;
    }
    // The names keep out entities known only to the layout. If the file holds A, B and C but the
    // source model has A and B, the rows of C are not copied, even if the destination has a C.
    auto mapping = MappingModel::inferredMappingModelForSourceModelDestinationModel(layout, destination_, names);
    if (!mapping)
        return mapping.error;

    const QString uuid = metadata.value(kStoreUUIDKey).toString();
    // Each step runs only while this is empty, so the first error is the one reported and the
    // cleanup below is shared.
    std::optional<fnd::Error> failure;
    {
        SqliteDatabase db;
        failure = db.open(destinationPath);
        if (!failure) {
            // Attached before begin, since SQLite refuses ATTACH inside a transaction. Binding the
            // path means quotes in it need no escaping.
            SqliteStatement* attach = db.prepare("ATTACH DATABASE ? AS src");
            if (!attach) {
                failure = db.lastError(QStringLiteral("Could not attach the store to migrate"));
            } else {
                attach->bindUtf8(1, sourcePath.toUtf8());
                failure = db.run(*attach);
            }
        }
        if (!failure)
            failure = db.begin();
        if (!failure)
            failure = StoreMetadata::createStore(db, *destination_, uuid);
        if (!failure)
            failure = copyData(db, *mapping.value, [](const std::string& table) { return "src." + table; });
        if (!failure)
            failure = clearDanglingReferences(db, *destination_);
        if (!failure)
            failure = db.commit();
        if (failure)
            db.rollback();
        // The order matters: DETACH fails inside a transaction or while a statement still uses the
        // attached database.
        db.clearStatementCache();
        db.exec("DETACH DATABASE src");
    }
    if (failure) {
        // The block above has ended, so its connection is gone before the unfinished store is
        // removed.
        StoreFiles::remove(destinationPath);
        qCWarning(lcQXStore) << "Store migration failed:" << failure->description;
        return migrationError(QStringLiteral("Could not migrate the store"), failure);
    }
    return std::nullopt;
}

} // namespace store
