/*
 * Prints Qt values through PrintTo overloads, which GoogleTest finds by argument-dependent lookup;
 * they stand in the global namespace because the Qt types do.
 */
#pragma once

// Readable gtest failure messages for Qt values (force-included into every test executable).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

// The hex part shows bytes the text hides: a newline appears as 0a.
inline void PrintTo(const QByteArray& value, std::ostream* os)
{
    *os << "QByteArray(\"" << value.toStdString() << "\", hex " << value.toHex(' ').toStdString() << ')';
}

inline void PrintTo(const QStringList& value, std::ostream* os)
{
    *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QUrl& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}

// typeName() is null for an invalid variant and must not reach the stream.
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << "QVariant(" << (value.isValid() ? value.typeName() : "invalid") << ", " << value.toString().toStdString() << ')';
}
