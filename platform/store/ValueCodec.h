#pragma once

#include "platform/store/Attribute.h"

#include <QDateTime>
#include <QVariant>

namespace store {

class SqliteStatement;

// Attribute values between memory (QVariant) and the file (SQLite values).
class ValueCodec {
public:
    // The value in the attribute's in-memory form: Integer16/32 → int, Integer64 → qlonglong,
    // Boolean → bool, Double → double, String → QString, Date → QDateTime (UTC), Binary →
    // QByteArray, Array → QVariantList, Dictionary → QVariantMap. A null or unconvertible value
    // gives a null QVariant; `ok` tells the two apart.
    static QVariant normalized(const QVariant& value, AttributeType type, bool* ok = nullptr);

    // The value as it is written to the file: qlonglong, double, QString, QByteArray or null.
    static QVariant storageValue(const QVariant& normalizedValue, AttributeType type);
    static void bind(SqliteStatement& statement, int index, const QVariant& normalizedValue, AttributeType type);
    // Binds a storage value (the result of storageValue).
    static void bindStorageValue(SqliteStatement& statement, int index, const QVariant& storage);
    static QVariant read(const SqliteStatement& statement, int column, AttributeType type);

    // Seconds since 2001-01-01 00:00:00 UTC.
    static double secondsSinceReferenceDate(const QDateTime& date);
    static QDateTime dateFromSecondsSinceReferenceDate(double seconds);
};

} // namespace store
