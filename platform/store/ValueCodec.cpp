/*
 * Converts attribute values between arbitrary QVariants, the in-memory form of each attribute
 * type, and SQLite column values. Input passes through normalized first; the result is written
 * either directly by bind, or in two steps by storageValue and bindStorageValue, and read turns a
 * column back into the in-memory form. Both writing paths must encode a type the same way, because
 * read knows a single encoding for each. Dates travel as seconds in a double, lists and maps as
 * CBOR blobs, and a null value as SQL NULL.
 */
#include "platform/store/ValueCodec.h"

#include "platform/store/SqliteStatement.h"

#include <QCborValue>
#include <QTimeZone>

#include <cmath>
#include <sqlite3.h>

namespace store {

namespace {

constexpr qint64 kReferenceDateMSecs = 978307200000LL; // 2001-01-01T00:00:00Z

QByteArray encodeCbor(const QVariant& value)
{
    return QCborValue::fromVariant(value).toCbor();
}

// The attribute type decides the result, not the bytes: if they hold the other kind of container,
// the answer is an empty list or map.
QVariant decodeCbor(const QByteArray& bytes, AttributeType type)
{
    const QVariant v = QCborValue::fromCbor(bytes).toVariant();
    if (type == AttributeType::Array)
        return v.toList();
    return v.toMap();
}

} // namespace

double ValueCodec::secondsSinceReferenceDate(const QDateTime& date)
{
    // The subtraction is done in whole milliseconds, so only the division can round.
    // 2001-01-01T00:00:01.500Z gives 1500 / 1000.0 = 1.5, and earlier dates give negative numbers.
    return double(date.toMSecsSinceEpoch() - kReferenceDateMSecs) / 1000.0;
}

QDateTime ValueCodec::dateFromSecondsSinceReferenceDate(double seconds)
{
    // Rounding recovers the exact millisecond: 1.005 * 1000.0 falls just below 1005 in a double,
    // and truncation would give 1004.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + kReferenceDateMSecs, Qt::UTC);
}

// Works in two passes: the first switch returns values that already have the right type, the
// second converts the rest. A break in the first switch therefore means "needs conversion", not
// "done".
QVariant ValueCodec::normalized(const QVariant& value, AttributeType type, bool* ok)
{
    // Set before the null test, so a null input counts as success with no value; `ok` turns false
    // only when a conversion fails.
    if (ok)
        *ok = true;
    if (!value.isValid() || value.isNull())
        return {};
    const int id = value.typeId();
    // Values already in their in-memory form are taken as they are (the common case).
    switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
        if (id == QMetaType::Int)
            return value;
        break;
    case AttributeType::Integer64:
        if (id == QMetaType::LongLong)
            return value;
        // Widened here so that the result holds a qlonglong, as the in-memory form of this type
        // requires.
        if (id == QMetaType::Int)
            return qlonglong(*static_cast<const int*>(value.constData()));
        break;
    case AttributeType::Boolean:
        if (id == QMetaType::Bool)
            return value;
        break;
    case AttributeType::Double:
        if (id == QMetaType::Double)
            return value;
        break;
    // In Qt 6 QVariant::isNull does not look into the contained string, so a null QString passes
    // the test at the top and is caught here. An empty string that is not null remains a value.
    case AttributeType::String:
        // A null text (or data, or date) is no value, as nil is.
        if (id == QMetaType::QString)
            return static_cast<const QString*>(value.constData())->isNull() ? QVariant() : value;
        break;
    case AttributeType::Date:
        // The date keeps its own time zone here. The file stores only the instant, so the same
        // date reads back in UTC.
        if (id == QMetaType::QDateTime)
            return static_cast<const QDateTime*>(value.constData())->isValid() ? value : QVariant();
        break;
    case AttributeType::Binary:
        if (id == QMetaType::QByteArray)
            return static_cast<const QByteArray*>(value.constData())->isNull() ? QVariant() : value;
        break;
    case AttributeType::Array:
        if (id == QMetaType::QVariantList)
            return value;
        break;
    case AttributeType::Dictionary:
        if (id == QMetaType::QVariantMap)
            return value;
        break;
    }

    bool converted = true;
    QVariant out;
    switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
        out = int(value.toLongLong(&converted));
        break;
    case AttributeType::Integer64:
        out = value.toLongLong(&converted);
        break;
    case AttributeType::Boolean:
        // The conversion goes through a number: 2 or the text "1" gives true, while the text
        // "true" does not parse and counts as a failure.
        out = value.toLongLong(&converted) != 0;
        break;
    case AttributeType::Double:
        out = value.toDouble(&converted);
        break;
    case AttributeType::String:
        // toString has no success flag, so convertibility is checked by type; the binary, list and
        // map cases do the same.
        converted = value.canConvert<QString>();
        out = value.toString();
        break;
    // Date text such as "2024-01-01" does not parse as a double and fails, whereas 86400 gives
    // 2001-01-02T00:00:00Z.
    case AttributeType::Date:
        // A number is taken as seconds since the reference date.
        out = dateFromSecondsSinceReferenceDate(value.toDouble(&converted));
        break;
    case AttributeType::Binary:
        converted = value.canConvert<QByteArray>();
        out = value.toByteArray();
        break;
    case AttributeType::Array:
        converted = value.canConvert<QVariantList>();
        out = value.toList();
        break;
    case AttributeType::Dictionary:
        converted = value.canConvert<QVariantMap>();
        out = value.toMap();
        break;
    }
    // After a failure `out` may still hold a default such as 0, false or the reference date, which
    // must not pass for a real value.
    if (!converted) {
        if (ok)
            *ok = false;
        return {};
    }
    return out;
}

// Expects a value in its in-memory form. The result's own type tells bindStorageValue how to bind
// it, so the attribute type is not needed again.
QVariant ValueCodec::storageValue(const QVariant& v, AttributeType type)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64: return v.toLongLong();
    // SQLite has no boolean type, so truth is stored as the integer 1 or 0.
    case AttributeType::Boolean: return qlonglong(v.toBool() ? 1 : 0);
    case AttributeType::Double: return v.toDouble();
    case AttributeType::String: return v.toString();
    case AttributeType::Date: return secondsSinceReferenceDate(v.toDateTime());
    case AttributeType::Binary: return v.toByteArray();
    case AttributeType::Array:
    case AttributeType::Dictionary: return encodeCbor(v);
    }
    return {};
}

void ValueCodec::bindStorageValue(SqliteStatement& statement, int index, const QVariant& storage)
{
    switch (storage.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool: statement.bindInt64(index, storage.toLongLong()); break;
    case QMetaType::Double: statement.bindDouble(index, storage.toDouble()); break;
    // toString returns a temporary, so SQLite has to copy the text.
    case QMetaType::QString: statement.bindTextCopy(index, storage.toString()); break;
    case QMetaType::QByteArray: statement.bindBlob(index, storage.toByteArray()); break;
    // A null storage value has no type id of its own and ends up here as SQL NULL.
    default: statement.bindNull(index); break;
    }
}

// Writes the same encoding as storageValue followed by bindStorageValue, but without a QVariant in
// between. A change to one path has to be made in the other too.
void ValueCodec::bind(SqliteStatement& statement, int index, const QVariant& v, AttributeType type)
{
    if (!v.isValid() || v.isNull()) {
        statement.bindNull(index);
        return;
    }
    switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64: statement.bindInt64(index, v.toLongLong()); break;
    case AttributeType::Boolean: statement.bindInt64(index, v.toBool() ? 1 : 0); break;
    case AttributeType::Double: statement.bindDouble(index, v.toDouble()); break;
    // The first branch binds the string inside `v` without copying, so the caller must keep that
    // QVariant alive and unchanged until the reset. The converted text in the other branch is a
    // temporary and is copied.
    case AttributeType::String:
        // The QString lives in the object's value until the statement is reset.
        if (v.typeId() == QMetaType::QString)
            statement.bindText(index, *static_cast<const QString*>(v.constData()));
        else
            statement.bindTextCopy(index, v.toString());
        break;
    case AttributeType::Date: statement.bindDouble(index, secondsSinceReferenceDate(v.toDateTime())); break;
    case AttributeType::Binary: statement.bindBlob(index, v.toByteArray()); break;
    case AttributeType::Array:
    // bindBlob copies the encoded bytes, which exist only for this call.
    case AttributeType::Dictionary: statement.bindBlob(index, encodeCbor(v)); break;
    }
}

// The statement must be on a row, that is, the last step() returned SQLITE_ROW.
QVariant ValueCodec::read(const SqliteStatement& statement, int column, AttributeType type)
{
    // Tested first because SQLite's getters turn NULL into 0 or an empty value, which would look
    // like real data.
    if (statement.columnIsNull(column))
        return {};
    switch (type) {
    case AttributeType::Integer16:
    // SQLite returns 64-bit integers; the cast restores the int that normalized uses for these two
    // types.
    case AttributeType::Integer32: return int(statement.columnInt64(column));
    case AttributeType::Integer64: return qlonglong(statement.columnInt64(column));
    case AttributeType::Boolean: return statement.columnInt64(column) != 0;
    case AttributeType::Double: return statement.columnDouble(column);
    case AttributeType::String: return statement.columnText(column);
    case AttributeType::Date: return dateFromSecondsSinceReferenceDate(statement.columnDouble(column));
    case AttributeType::Binary: return statement.columnBlob(column);
    case AttributeType::Array:
    case AttributeType::Dictionary: return decodeCbor(statement.columnBlob(column), type);
    }
    return {};
}

} // namespace store
