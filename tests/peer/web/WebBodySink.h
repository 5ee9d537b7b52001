#pragma once

#include <QByteArray>

#include <functional>

namespace peer {

// Where a request's body goes as it comes, in place of memory: a large upload is never held
// whole. The connection reads no more while the sink is full, and goes on once told `ready`.
// A sink dropped before finish() got a body cut short: it keeps nothing of it.
class WebBodySink {
public:
    virtual ~WebBodySink() = default;

    virtual void write(const QByteArray& piece) = 0;
    // Whether it holds so much not yet put away that the connection should wait.
    virtual bool full() const = 0;
    // The whole body came.
    virtual void finish() = 0;
    // Whether the request is answered from its head alone, its route called at once with this
    // sink as its body: what the client still sends is never read, and the connection closes
    // after the answer (a refusal the client need not upload its whole body to hear).
    virtual bool answeredAtHead() const { return false; }

    // Set by the connection: told (on the main thread) once a full sink takes more again.
    std::function<void()> ready;
};

} // namespace peer
