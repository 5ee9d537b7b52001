#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstdint>

// Writes protocol-buffer fields by hand, so that tests state the exact bytes they expect
// without going through the codec under test.
namespace wirebytes {

inline QByteArray varint(std::uint64_t v)
{
    QByteArray out;
    do {
        char byte = static_cast<char>(v & 0x7F);
        v >>= 7;
        if (v)
            byte = static_cast<char>(byte | 0x80);
        out.append(byte);
    } while (v);
    return out;
}

inline QByteArray tag(int field, int wireType)
{
    return varint(static_cast<std::uint64_t>(field) << 3 | static_cast<std::uint64_t>(wireType));
}

inline QByteArray vint(int field, std::uint64_t v) { return tag(field, 0) + varint(v); }

inline QByteArray fixed32(int field, std::uint32_t v)
{
    QByteArray out = tag(field, 5);
    char le[4];
    qToLittleEndian(v, le);
    return out + QByteArray(le, 4);
}

inline QByteArray fixed64(int field, std::uint64_t v)
{
    QByteArray out = tag(field, 1);
    char le[8];
    qToLittleEndian(v, le);
    return out + QByteArray(le, 8);
}

inline QByteArray bytes(int field, const QByteArray& value)
{
    return tag(field, 2) + varint(static_cast<std::uint64_t>(value.size())) + value;
}

} // namespace wirebytes
