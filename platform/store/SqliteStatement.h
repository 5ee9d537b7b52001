#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// One prepared statement. Owned by the SqliteDatabase that prepared it (cached) or by the
// caller (prepareUncached). Binding indexes start at 1, column indexes at 0, as in SQLite.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    bool isValid() const { return statement_ != nullptr; }

    void bindNull(int index);
    void bindInt64(int index, std::int64_t value);
    void bindDouble(int index, double value);
    // The text must stay alive until the statement is reset (no copy is made).
    void bindText(int index, const QString& text);
    void bindTextCopy(int index, const QString& text);
    void bindUtf8(int index, const QByteArray& utf8); // copied
    void bindBlob(int index, const QByteArray& bytes); // copied
    int parameterCount() const;

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Resets and clears bindings; the statement can then be run again.
    void reset();

    int columnCount() const;
    int columnType(int column) const; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    bool columnIsNull(int column) const;
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;

    sqlite3_stmt* handle() const { return statement_; }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
};

} // namespace store
