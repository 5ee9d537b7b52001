#pragma once

#include <QtGlobal>

#include <chrono>

namespace peer {

// What one loopback web service gives its clients at most: each bound lies far beyond what a
// real client needs, so that only a client that stopped or misbehaves meets it. A test makes
// them small to see them kept without waiting.
struct WebServiceLimits {
    // A request's head comes whole within this from the connection's start or its last answer:
    // a head sent a byte at a time and an idle kept-alive connection are closed after it.
    std::chrono::milliseconds head{std::chrono::seconds(30)};
    // A connection on which nothing moves for this long is closed: a body that stopped coming,
    // a client that waits for "100 Continue" and then sends nothing, a client that reads no more.
    std::chrono::seconds idle{60};
    // Connections open at once: a flood of idle ones leaves the process's other ports serving.
    int connections = 64;
    // A body read whole into memory for its route (one no sink takes) has at most this many
    // bytes; a longer one is refused (413) before it comes.
    qint64 mostBodyInMemory = qint64(32) << 20;
};

} // namespace peer
