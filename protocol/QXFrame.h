#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

#include <cstdint>
#include <cstring>

// One IM packet on the wire: an 8-byte header (u32 packet type, u32 body length, both
// little-endian) and the body.
struct QXFrame {
    static constexpr qsizetype kHeaderLength = 8;
    // The longest body the client accepts. The protocol sets none; a length above this ends
    // the connection before anything is allocated for it.
    static constexpr std::uint32_t kMaxBodyLength = 16u * 1024 * 1024;

    std::uint32_t type = 0;
    std::uint32_t length = 0;

    // Reads a header from exactly kHeaderLength bytes.
    static QXFrame headerFromBytes(const char* header)
    {
        return {qFromLittleEndian<std::uint32_t>(header), qFromLittleEndian<std::uint32_t>(header + 4)};
    }

    // Header and body in one buffer, ready for one write.
    static QByteArray dataWithTypeBody(std::uint32_t type, QByteArrayView body)
    {
        QByteArray frame(kHeaderLength + body.size(), Qt::Uninitialized);
        qToLittleEndian<std::uint32_t>(type, frame.data());
        qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(body.size()), frame.data() + 4);
        if (!body.isEmpty())
            std::memcpy(frame.data() + kHeaderLength, body.data(), static_cast<std::size_t>(body.size()));
        return frame;
    }
};
