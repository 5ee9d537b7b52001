/*
 * Wraps one sqlite3_stmt: values go in through the bind methods, step() advances the run, the
 * column getters read the row that step() stopped on, and reset() ends the run. Each call works
 * directly on the handle, so what SQLite remembers between calls (bindings, current row) is the
 * state the methods share. Column values are copied into Qt types and outlive the row.
 */
#include "platform/store/SqliteStatement.h"

#include <sqlite3.h>

namespace store {

SqliteStatement::~SqliteStatement()
{
    // sqlite3_close reports SQLITE_BUSY while a statement is unfinalized, so statements must go
    // before their connection is closed.
    if (statement_)
        sqlite3_finalize(statement_);
}

void SqliteStatement::bindNull(int index)
{
    sqlite3_bind_null(statement_, index);
}

void SqliteStatement::bindInt64(int index, std::int64_t value)
{
    sqlite3_bind_int64(statement_, index, value);
}

void SqliteStatement::bindDouble(int index, double value)
{
    sqlite3_bind_double(statement_, index, value);
}

// SQLITE_STATIC makes SQLite keep the pointer into the string's buffer, so modifying the string
// before the reset breaks the binding just as destroying it does. The length is in bytes: 5 UTF-16
// units give 10.
void SqliteStatement::bindText(int index, const QString& text)
{
    // constData, not utf16: the latter copies strings that are not stored with a terminator.
    sqlite3_bind_text16(statement_, index, text.constData(), int(text.size() * sizeof(char16_t)), SQLITE_STATIC);
}

void SqliteStatement::bindTextCopy(int index, const QString& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text before the call returns, so a temporary may be
    // passed.
    sqlite3_bind_text16(statement_, index, text.constData(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

void SqliteStatement::bindUtf8(int index, const QByteArray& utf8)
{
    sqlite3_bind_text(statement_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindBlob(int index, const QByteArray& bytes)
{
    // A zero-length blob must still be a blob, not NULL: SQLite takes a null pointer as NULL.
    static const char empty = 0;
    sqlite3_bind_blob(statement_, index, bytes.isEmpty() ? &empty : bytes.constData(), int(bytes.size()),
                      SQLITE_TRANSIENT);
}

int SqliteStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(statement_);
}

int SqliteStatement::step()
{
    return sqlite3_step(statement_);
}

void SqliteStatement::reset()
{
    sqlite3_reset(statement_);
    // sqlite3_reset keeps the bindings. Clearing them makes a parameter that the next run leaves
    // unbound NULL instead of its old value, and drops pointers set by bindText.
    sqlite3_clear_bindings(statement_);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(statement_);
}

int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(statement_, column);
}

bool SqliteStatement::columnIsNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(statement_, column);
}

QString SqliteStatement::columnText(int column) const
{
    // The text is fetched before its size: this call converts the value to UTF-8, and the byte
    // count then refers to that form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int bytes = sqlite3_column_bytes(statement_, column);
    return QString::fromUtf8(text, bytes);
}

QByteArray SqliteStatement::columnBlob(int column) const
{
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both come out as
    // a null QByteArray; columnIsNull tells them apart.
    const void* data = sqlite3_column_blob(statement_, column);
    const int bytes = sqlite3_column_bytes(statement_, column);
    return QByteArray(static_cast<const char*>(data), bytes);
}

} // namespace store
