#pragma once

#include "platform/foundation/Error.h"
#include "platform/store/SqliteStatement.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

struct sqlite3;

namespace store {

// One SQLite connection, used by one thread at a time. Opening sets up what every connection of
// the store needs: foreign keys on, WAL journal, a busy timeout, and the text-folding function
// the predicates use. Statements are prepared once and cached by their SQL text.
class SqliteDatabase {
public:
    // ReadOnlyUnchanging reads a file that nothing writes while the connection lives, with what
    // its journal holds (a kill leaves it there), and writes nothing beside it: the journal's
    // index is kept in memory instead of its shared-memory file, which a full disk cannot give.
    // Memory opens the in-memory database of that name (made empty by the first connection, gone
    // with the last), shared by every connection of the process that opens the name.
    enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnlyUnchanging, Memory };

    SqliteDatabase() = default;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    ~SqliteDatabase();

    std::optional<fnd::Error> open(const QString& path, OpenMode mode = OpenMode::ReadWriteCreate);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }

    // Copies the whole database into the empty in-memory database `memoryName` (which a
    // connection keeps open meanwhile).
    std::optional<fnd::Error> copyInto(const QString& memoryName);

    // Runs one or more statements without results.
    std::optional<fnd::Error> exec(const std::string& sql);

    // A cached statement, reset and ready for binding; null (with lastError set) when the SQL
    // does not compile. Valid until clearStatementCache or close.
    SqliteStatement* prepare(const std::string& sql);
    std::unique_ptr<SqliteStatement> prepareUncached(const std::string& sql);
    void clearStatementCache();

    // Runs a statement to its end; an error for anything but SQLITE_DONE / SQLITE_ROW.
    std::optional<fnd::Error> run(SqliteStatement& statement);

    std::optional<fnd::Error> begin(bool immediate = true);
    std::optional<fnd::Error> commit();
    void rollback();
    bool inTransaction() const;
    // Whether a statement of the connection is stepping (its rows still being read).
    bool isStepping() const;

    // The error of the last failed call on this connection, as a store error.
    fnd::Error lastError(const QString& what) const;
    int lastErrorCode() const;          // primary SQLite result code
    static bool isCorruptionCode(int code); // SQLITE_CORRUPT / SQLITE_NOTADB

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    QString path_;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> cache_;
};

} // namespace store
