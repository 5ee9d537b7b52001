#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace net {

class Socket;

// Events of a Socket, all delivered on the main thread. Optional operations do nothing.
class SocketDelegate {
public:
    virtual ~SocketDelegate() = default;
    virtual void socketDidConnectToHostPort(Socket&, const QString& /*host*/, quint16 /*port*/) {}
    // One call per queued read, in queue order, with exactly the requested number of bytes.
    virtual void socketDidReadDataWithTag(Socket&, const QByteArray& /*data*/, long /*tag*/) {}
    virtual void socketDidWriteDataWithTag(Socket&, long /*tag*/) {}
    // The connection is over (closed by either side, failed to connect, or TLS refused).
    // `error` is empty for a close asked for with `disconnect` and for an orderly close by
    // the peer once connected (data that arrived before it still answers queued reads);
    // otherwise its domain is SocketErrorDomain (SocketError.h).
    virtual void socketDidDisconnectWithError(Socket&, const std::optional<fnd::Error>& /*error*/) {}
};

// A TCP client with TLS (1.2 or later), the peer's chain and host name always verified against
// the system's CAs plus the extra CA files named in the "net/extraCAFiles" setting (see
// TrustStore). Reads are queued requests for an exact number of bytes, each answered once
// with its tag; writes may come from any thread and reach the wire whole and in the order
// they were given. Callbacks run on the main thread; the socket itself lives there too.
class Socket : public std::enable_shared_from_this<Socket> {
public:
    static constexpr std::int64_t kMaxReadLength = 64 * 1024 * 1024;

    explicit Socket(std::weak_ptr<SocketDelegate> delegate);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Starts connecting; the result arrives as socketDidConnectToHostPort or
    // socketDidDisconnectWithError. `useTLS` false is for tests of plain framing only.
    void connectToHostOnPort(const QString& host, quint16 port, bool useTLS = true);
    // A peer that vanished without a word (a machine asleep, a router that forgot the
    // connection) is noticed by the connection itself, which then fails with an error: after
    // `idle` without traffic the system probes the peer, and what was written but left
    // unacknowledged by the peer for `timeout` ends the connection. Applies to the connections
    // made after it is set; without it the system's defaults hold (hours).
    void setDeadPeerDetection(std::chrono::seconds idle, std::chrono::seconds timeout);
    // Closes at once; pending reads are dropped; reports socketDidDisconnectWithError with
    // no error (once), unless already disconnected.
    void disconnect();
    // Closes once what was written so far has gone out, the TLS session ended in order (the
    // last word to a server before leaving it); reads still queued, and whatever arrives from
    // now on, are dropped, and later writes are lost. Reports socketDidDisconnectWithError with
    // no error once closed. The socket keeps itself alive until then.
    void disconnectAfterWriting();
    bool isConnected() const;

    // Queues a read of exactly `length` bytes (0 gives an empty read at once, in order).
    // A length above kMaxReadLength fails the connection with an error instead.
    void readDataToLengthWithTag(std::int64_t length, long tag);
    // Queues a read of whatever has arrived, at least 1 and at most `maxLength` bytes (for
    // streams whose messages carry their own ends). A maxLength below 1 or above
    // kMaxReadLength fails the connection as above.
    void readAvailableDataWithTag(std::int64_t maxLength, long tag);
    // Thread-safe; the bytes go out whole, in call order across threads.
    void writeDataWithTag(const QByteArray& data, long tag);

    void setDelegate(std::weak_ptr<SocketDelegate> delegate);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace net
