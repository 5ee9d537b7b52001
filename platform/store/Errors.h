#pragma once

#include "platform/foundation/Error.h"

#include <QString>

#include <optional>
#include <vector>

namespace store {

// Errors of the object store. Codes follow the numbers the phone's object store used, so that
// code written against them (validation errors 1550/1560, incompatible version hash) reads the same.
inline const QString kErrorDomain = QStringLiteral("QXStoreErrorDomain");

namespace ErrorCode {
constexpr int FileReadCorruptFile = 259;
constexpr int FileReadNoSuchFile = 260;
constexpr int ValidationMultipleErrors = 1560;
constexpr int ValidationMissingMandatoryProperty = 1570;
constexpr int ValidationRelationshipDeniedDelete = 1600;
constexpr int PersistentStoreInvalidType = 134000; // the file is a database but not a store
constexpr int InvalidModel = 134001;               // a model that does not finalise
constexpr int PersistentStoreSave = 134030;
constexpr int NoPersistentStore = 134060; // the coordinator has no store (not added or failed)
constexpr int PersistentStoreOperation = 134070;
constexpr int PersistentStoreOpen = 134080;
constexpr int PersistentStoreIncompatibleVersionHash = 134100;
constexpr int Migration = 134110;
constexpr int MigrationMissingSourceModel = 134130;
constexpr int InferredMappingModel = 134190;
constexpr int InvalidFetchRequest = 134200; // unknown key path, wrong operand kinds
} // namespace ErrorCode

// User-info keys.
inline const QString kDetailedErrorsKey = QStringLiteral("DetailedErrors"); // QVariantList of error maps
inline const QString kMetadataKey = QStringLiteral("metadata");             // the store's metadata map
inline const QString kFilePathKey = QStringLiteral("FilePath");
inline const QString kMovedToPathKey = QStringLiteral("MovedToPath");       // where a corrupt file went
inline const QString kSqliteCodeKey = QStringLiteral("SqliteCode");
inline const QString kValidationObjectKey = QStringLiteral("ValidationObject"); // object ID text
inline const QString kValidationKeyKey = QStringLiteral("ValidationKey");

fnd::Error makeError(int code, const QString& description, QVariantMap userInfo = {});

// Whether `error` says that the store's files could not be read or written just now (a full disk,
// a file-size limit, an input/output error, a lock another process holds) rather than that they
// are no store: such a store is whole, and stays where it is for a start that can use it.
bool isPassingFailure(const fnd::Error& error);

// Adds a validation error to the one already pending, as the object store joins them: with none
// pending the new error is taken as it is; otherwise the result has code 1560 in this domain and
// its detailed errors are the new error followed by the earlier one (or by the earlier one's own
// detailed errors when it already was a 1560 error, keeping its other user info).
void appendValidationError(std::optional<fnd::Error>& pending, const fnd::Error& added);

// The detailed errors of a 1560 error (empty for any other).
std::vector<fnd::Error> detailedErrors(const fnd::Error& error);

QVariantMap errorToMap(const fnd::Error& error);
fnd::Error errorFromMap(const QVariantMap& map);

} // namespace store
