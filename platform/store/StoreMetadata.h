#pragma once

#include "platform/store/Result.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace store {

class Model;
class SqliteDatabase;

// Metadata keys of a store.
inline const QString kStoreUUIDKey = QStringLiteral("StoreUUID");
inline const QString kStoreTypeKey = QStringLiteral("StoreType"); // "SQLite"
inline const QString kStoreModelVersionHashesKey = QStringLiteral("StoreModelVersionHashes"); // name → hash
inline const QString kStoreModelDescriptionKey = QStringLiteral("StoreModelDescription");     // Model::descriptionData

// The store's own tables: qx_metadata (key → CBOR value) and qx_primary_keys (the last key
// handed out per entity hierarchy).
class StoreMetadata {
public:
    static bool hasMetadataTable(SqliteDatabase& db, std::optional<fnd::Error>* error);
    static Result<QVariantMap> read(SqliteDatabase& db);
    static std::optional<fnd::Error> write(SqliteDatabase& db, const QVariantMap& metadata);
    static QVariantMap metadataForModel(const Model& model, const QString& uuid);
    // Whether the stored hashes are exactly the model's (same entities, same hashes).
    static bool hashesMatchModel(const QVariantMap& metadata, const Model& model);
    // Creates the store's tables for a model in an empty database, in the open transaction.
    static std::optional<fnd::Error> createStore(SqliteDatabase& db, const Model& model, const QString& uuid);
    static std::optional<fnd::Error> createIndexes(SqliteDatabase& db, const Model& model);
};

} // namespace store
