#pragma once

#include <QByteArray>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace peer {

// Writes bytes exactly as given onto a connection the HTTP server library serves, past the
// library (through its TLS session when it has one): for the answers no sound server gives
// (a broken head, a body short of its length) that tests of clients need, which a library built
// to give sound answers only has no way to send.
class RawAnswerWriter {
public:
    // `tlsSession` is the connection's GnuTLS session, or null for plain TCP.
    RawAnswerWriter(int descriptor, void* tlsSession, QByteArray bytes);
    RawAnswerWriter(const RawAnswerWriter&) = delete;
    RawAnswerWriter& operator=(const RawAnswerWriter&) = delete;

    // Writes what the connection takes now: true once everything went (or the connection
    // failed). Otherwise the rest goes as the connection takes it, and `done` is told after.
    bool write(std::function<void()> done);

private:
    bool push();

    int descriptor_;
    void* tlsSession_;
    QByteArray left_;
    std::function<void()> done_;
    std::unique_ptr<QSocketNotifier> writable_;
};

} // namespace peer
