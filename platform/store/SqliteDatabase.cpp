/*
 * Wraps one SQLite connection: opens it in one of several modes, runs SQL, caches compiled
 * statements and turns SQLite failures into errors that carry the primary result code and the file
 * path. open() has to succeed before statements are prepared or run. Statements from prepare()
 * belong to the cache and end when it is cleared or the connection closes.
 */
#include "platform/store/SqliteDatabase.h"

#include "platform/store/Errors.h"
#include "platform/store/TextFolding.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace store {

namespace {

// qx_fold(text, flags): flags 1 = case-insensitive, 2 = diacritic-insensitive.
void sqlFoldFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const int flags = argc > 1 ? sqlite3_value_int(argv[1]) : 3;
    // The text must be fetched before its length: this call may convert the value to UTF-8, and
    // the byte count then refers to the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    const QByteArray folded =
        TextFolding::fold(QString::fromUtf8(text, bytes), ComparisonOptions::fromInt(flags)).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because folded dies when this
    // function returns.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

constexpr std::size_t kStatementCacheLimit = 256;

// The names are the process's own ("/" makes the database shared by every connection to it).
QByteArray memoryUri(const QString& name)
{
    // Percent-encoding keeps characters such as "?" or "#" from ending the name early. It also
    // encodes single quotes, on which the quoted SQL in copyInto depends.
    return "file:/" + QUrl::toPercentEncoding(name) + "?vfs=memdb";
}

} // namespace

SqliteDatabase::~SqliteDatabase()
{
    close();
}

std::optional<fnd::Error> SqliteDatabase::open(const QString& path, OpenMode mode)
{
    close();
    path_ = path;
    // A journal with content (a kill leaves it) is read with its index in this connection's memory,
    // which the exclusive locking mode gives; the file is opened for writing only so that it can
    // be locked, and nothing is written (no checkpoint at the close either).
    const bool journalled = mode == OpenMode::ReadOnlyUnchanging && QFileInfo(path + QStringLiteral("-wal")).size() > 0;
    // NOMUTEX leaves out SQLite's own lock on the connection, so callers must not use one
    // connection from two threads at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    QByteArray name = path.toUtf8();
    // With a write-ahead log, NORMAL syncs at checkpoints rather than at each commit: a power loss
    // may undo the latest commits but does not corrupt the file.
    const char* setup = "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;";
    switch (mode) {
    case OpenMode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ReadOnlyUnchanging:
        flags |= SQLITE_OPEN_URI | (journalled ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
        // An immutable file is read without locks and without looking at its journal, so this is
        // used only when the journal is missing or empty.
        if (!journalled)
            name = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
        // The locking mode must be set before the first read for the journal index to stay out of
        // shared memory. Asking for schema_version is that first read.
        setup = journalled ? "PRAGMA locking_mode=EXCLUSIVE; PRAGMA schema_version; PRAGMA foreign_keys=ON;"
                           : "PRAGMA schema_version; PRAGMA foreign_keys=ON;";
        break;
    case OpenMode::Memory:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
        name = memoryUri(path);
        setup = "PRAGMA foreign_keys=ON;";
        break;
    }
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        fnd::Error error = lastError(QStringLiteral("Could not open the store file"));
        // Without a handle lastErrorCode() can only answer SQLITE_CANTOPEN, while rc holds what
        // the call really returned, such as SQLITE_NOMEM.
        if (!db_)
            error.userInfo.insert(kSqliteCodeKey, rc);
        close();
        return error;
    }
    sqlite3_extended_result_codes(db_, 0);
    // Waits up to 10 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 10000);
    if (journalled)
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_create_function_v2(db_, "qx_fold", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               sqlFoldFunction, nullptr, nullptr, nullptr);
    // The first statement is the first read of the file: a file that is not a database fails
    // here rather than later.
    if (auto error = exec(setup)) {
        close();
        return error;
    }
    return std::nullopt;
}

std::optional<fnd::Error> SqliteDatabase::copyInto(const QString& memoryName)
{
    // VACUUM fails inside a transaction, and the target is read as a URI only if URIs are enabled
    // for this connection. The memory database lasts while some connection has it open, so one
    // must hold that name already for the copy to remain.
    return exec("VACUUM INTO '" + memoryUri(memoryName).toStdString() + "'");
}

void SqliteDatabase::close()
{
    // Cached statements go before the connection they were compiled on. If a caller still holds an
    // uncached one, sqlite3_close_v2 defers freeing the connection until that statement is
    // finalised.
    cache_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

// Runs every statement in the text in turn and drops any rows. It stops at the first failure, and
// the statements before it keep their effect unless a transaction is rolled back.
std::optional<fnd::Error> SqliteDatabase::exec(const std::string& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return std::nullopt;
    const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(message);
    return makeError(isCorruptionCode(rc) ? ErrorCode::FileReadCorruptFile : ErrorCode::PersistentStoreOperation,
                     text, {{kSqliteCodeKey, rc & 0xff}, {kFilePathKey, path_}});
}

// The same SQL text gives the same statement object, reset, so a caller still reading rows from it
// loses its place. Returns null when the SQL does not compile; lastError() then has the reason.
SqliteStatement* SqliteDatabase::prepare(const std::string& sql)
{
    auto found = cache_.find(sql);
    if (found != cache_.end()) {
        found->second->reset();
        return found->second.get();
    }
    auto statement = prepareUncached(sql);
    if (!statement)
        return nullptr;
    // The 257th distinct text empties the whole cache, so a pointer from an earlier prepare() must
    // not be kept across a call with new SQL.
    if (cache_.size() >= kStatementCacheLimit)
        cache_.clear();
    return cache_.emplace(sql, std::move(statement)).first->second.get();
}

std::unique_ptr<SqliteStatement> SqliteDatabase::prepareUncached(const std::string& sql)
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    // Empty or comment-only SQL compiles without an error but yields no statement, and counts as a
    // failure too.
    if (rc != SQLITE_OK || !raw) {
        if (raw)
            sqlite3_finalize(raw);
        return nullptr;
    }
    return std::make_unique<SqliteStatement>(db_, raw);
}

void SqliteDatabase::clearStatementCache()
{
    cache_.clear();
}

std::optional<fnd::Error> SqliteDatabase::run(SqliteStatement& statement)
{
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) {
        statement.reset();
        return std::nullopt;
    }
    // sqlite3_reset reports the statement's real error; read the message before resetting.
    fnd::Error error = lastError(QStringLiteral("Statement failed"));
    statement.reset();
    return error;
}

std::optional<fnd::Error> SqliteDatabase::begin(bool immediate)
{
    // IMMEDIATE takes the write lock now, so contention shows up here instead of at the first
    // write in the transaction.
    return exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

std::optional<fnd::Error> SqliteDatabase::commit()
{
    return exec("COMMIT");
}

void SqliteDatabase::rollback()
{
    // SQLite rolls back by itself after some errors, and a ROLLBACK without a transaction would
    // fail; autocommit being off shows that one is still open.
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteDatabase::inTransaction() const
{
    return db_ && !sqlite3_get_autocommit(db_);
}

bool SqliteDatabase::isStepping() const
{
    // Asks SQLite for every statement on the connection, so uncached ones are covered as well.
    // Busy means stepped at least once and neither finished nor reset.
    for (sqlite3_stmt* statement = db_ ? sqlite3_next_stmt(db_, nullptr) : nullptr; statement;
         statement = sqlite3_next_stmt(db_, statement)) {
        if (sqlite3_stmt_busy(statement))
            return true;
    }
    return false;
}

fnd::Error SqliteDatabase::lastError(const QString& what) const
{
    const int code = lastErrorCode();
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
    return makeError(isCorruptionCode(code) ? ErrorCode::FileReadCorruptFile : ErrorCode::PersistentStoreOperation,
                     what + QStringLiteral(": ") + message, {{kSqliteCodeKey, code}, {kFilePathKey, path_}});
}

int SqliteDatabase::lastErrorCode() const
{
    return db_ ? (sqlite3_errcode(db_) & 0xff) : SQLITE_CANTOPEN;
}

bool SqliteDatabase::isCorruptionCode(int code)
{
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB, 267, becomes 11,
    // which is SQLITE_CORRUPT.
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

} // namespace store
