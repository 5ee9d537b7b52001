#pragma once

#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"

#include <QtEndian>

#include <cstdint>
#include <utility>
#include <vector>

namespace peer {

// The (number, contact type) pairs of the notify-list packets of that type the server heard, in
// the order they came over all sessions.
inline std::vector<std::pair<std::uint32_t, std::uint8_t>> notifyNotices(const IMServer& server, std::uint32_t packet)
{
    std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
    for (const auto* session : server.sessions())
        for (const IMFrame& frame : session->receivedOfType(packet))
            if (frame.body.size() >= 5)
                out.emplace_back(qFromLittleEndian<std::uint32_t>(frame.body.constData()), std::uint8_t(frame.body.at(4)));
    return out;
}

} // namespace peer
