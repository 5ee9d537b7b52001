#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>

// Appends the fields of a fixed-layout record: little-endian integers back to back, and texts
// as a u32 byte count followed by their UTF-8 bytes, without terminator.
class QXRecordBuilder {
public:
    explicit QXRecordBuilder(QByteArray& data) : data_(data) {}

    QXRecordBuilder& appendU8(std::uint8_t value)
    {
        data_.append(static_cast<char>(value));
        return *this;
    }
    QXRecordBuilder& appendU32(std::uint32_t value) { return appendLittleEndian(value); }
    QXRecordBuilder& appendU64(std::uint64_t value) { return appendLittleEndian(value); }
    QXRecordBuilder& appendText(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        appendU32(static_cast<std::uint32_t>(utf8.size()));
        data_.append(utf8);
        return *this;
    }

private:
    template <class T>
    QXRecordBuilder& appendLittleEndian(T value)
    {
        char le[sizeof(T)];
        qToLittleEndian(value, le);
        data_.append(le, qsizetype(sizeof(T)));
        return *this;
    }

    QByteArray& data_;
};
