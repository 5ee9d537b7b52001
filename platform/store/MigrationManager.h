#pragma once

#include "platform/foundation/Error.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace store {

class MappingModel;
class Model;
class SqliteDatabase;

// Moves a store's data from one model to another with an inferred mapping (MappingModel).
//
// migrateStore reads a store written with the source model (for example a file the caller has
// just renamed to keep it as the backup) and writes a new store with the destination model at
// another path. The source file is never changed; when the migration fails no destination file
// is left behind. Object keys (and so object IDs) and the store's UUID survive the migration.
class MigrationManager {
public:
    MigrationManager(std::shared_ptr<const Model> sourceModel, std::shared_ptr<const Model> destinationModel);

    // The store's entity hashes must match the source model's (the store may hold more
    // entities; their rows are dropped).
    std::optional<fnd::Error> migrateStore(const QString& sourcePath, const QString& destinationPath);

    // Migrates the store open on `db` in place, in one transaction (automatic migration).
    static std::optional<fnd::Error> migrateInPlace(SqliteDatabase& db, const MappingModel& mapping, const QString& uuid);

private:
    using TableNamer = std::function<std::string(const std::string& quotedTable)>;
    static std::optional<fnd::Error> copyData(SqliteDatabase& db, const MappingModel& mapping, const TableNamer& sourceTable);
    static std::optional<fnd::Error> clearDanglingReferences(SqliteDatabase& db, const Model& model);

    std::shared_ptr<const Model> source_;
    std::shared_ptr<const Model> destination_;
};

} // namespace store
