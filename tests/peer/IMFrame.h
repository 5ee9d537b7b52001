#pragma once

#include "platform/foundation/Clock.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <optional>

namespace peer {

// The IM frame as the server writes and reads it, written apart from the client's code so
// that the two check each other: u32 type, u32 body length (little-endian), body.
struct IMFrame {
    std::uint32_t type = 0;
    QByteArray body;
    fnd::Duration receivedAt{0}; // the shared clock's monotonic time when it arrived

    static QByteArray encode(std::uint32_t type, const QByteArray& body = {})
    {
        QByteArray out(8, '\0');
        qToLittleEndian<std::uint32_t>(type, out.data());
        qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(body.size()), out.data() + 4);
        return out + body;
    }

    // Takes the first whole frame off the front of `buffer`, if there is one.
    static std::optional<IMFrame> take(QByteArray& buffer)
    {
        if (buffer.size() < 8)
            return std::nullopt;
        const auto length = qFromLittleEndian<std::uint32_t>(buffer.constData() + 4);
        if (static_cast<std::uint64_t>(buffer.size()) < 8u + length)
            return std::nullopt;
        IMFrame frame;
        frame.type = qFromLittleEndian<std::uint32_t>(buffer.constData());
        frame.body = buffer.mid(8, length);
        buffer.remove(0, 8 + static_cast<qsizetype>(length));
        return frame;
    }
};

} // namespace peer
